// The news: the daily check, what a received list does, the picture loader against a stand-in
// image server, the list and its links.

#include <gtest/gtest.h>

#include "SocialFixture.h"
#include "framework/ui/Scroll.h"
#include "support/SolidPng.h"
#include "support/StandIn.h"

namespace {

using kv_test::SocialFixture;

constexpr int64_t DAY = social_News::CHECK_INTERVAL_MS;
constexpr int64_t NOW = 1'700'000'000'000;

std::string png(int w, int h) { return kvtest::hexOf(kvtest::solidPng(w, h, 0xC0, 0xC0, 0xC0, 0xC0)); }

class NewsTest : public SocialFixture {
 protected:
  void SetUp() override {
    SocialFixture::SetUp();
    if (HasFatalFailure()) return;
    startService();
    holdClock(NOW);
  }
  social_News* news() { return social_News::getInstance(); }
  void data(const std::string& news) { server->ok("{\"cmd\": \"data\", \"news\": " + news + "}"); }
  // The news' requests once its exchanges are over (bounded).
  std::vector<std::string> settledRequests(size_t expected) {
    until([&] { return requests().size() >= expected && !news()->listening; });
    pumpUntil([] { return false; }, std::chrono::milliseconds(50));
    return requests();
  }
  // Delivers a list to the news as the service would: unseen news makes it wait for the screen.
  void receive(const std::string& json) {
    data(json);
    news()->lastCheck = 0;
    service()->newsSeenTime = 0;
    social_News::refresh();
    ASSERT_TRUE(until([&] { return !news()->listening; }));
  }
  std::vector<std::string> titles() {
    std::vector<std::string> out;
    auto* scroll = dynamic_cast<kivo_ui_Scroll*>(news()->content->getChildCount() ? news()->content->childAt(0) : nullptr);
    for (int32_t i = 0; scroll && i < scroll->getChildCount(); ++i) {
      if (auto* row = dynamic_cast<kivo_ui_Item*>(scroll->childAt(i))) out.push_back(texts(row).at(0));
    }
    return out;
  }
};

TEST_F(NewsTest, TheDailyCheckAsksAtMostOnceADay) {
  struct Case {
    const char* what;
    int64_t lastCheck, seen;
    bool online, signedIn;
    std::vector<std::string> sent;
  };
  const Case cases[] = {
      {"never checked, signed out", 0, 0, true, false, {"GET /ws/login", "GET /ws/news"}},
      {"never checked, signed in", 0, 0, true, true, {"GET /ws/news"}},
      {"offline", 0, 0, false, true, {}},
      {"checked an hour ago", NOW - 3600000, 0, true, true, {}},
      {"seen an hour ago", 0, NOW - 3600000, true, true, {}},
      {"checked a day ago", NOW - DAY, NOW - DAY - 1, true, true, {"GET /ws/news"}},
      {"seen a day less a millisecond ago", 0, NOW - DAY + 1, true, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    social_News::instance = nullptr;
    service()->resetSession();
    if (c.signedIn) signIn();
    data("[]");
    news()->lastCheck = c.lastCheck;
    service()->newsSeenTime = c.seen;
    kvplat::netAvailableOverride(c.online ? 1 : 0);
    social_News::refresh();
    EXPECT_EQ(settledRequests(c.sent.size()), c.sent);
    EXPECT_EQ(news()->lastCheck, c.sent.empty() ? c.lastCheck : NOW);
    // A second check the same day asks nothing.
    server->reset();
    social_News::refresh();
    EXPECT_EQ(settledRequests(0), std::vector<std::string>{});
    kvplat::netAvailableOverride(1);
  }
}

TEST_F(NewsTest, SeenNewsIsMarkedAndUnseenNewsWaitsNewestFirst) {
  Ref<EventRecorder> updates = new EventRecorder();
  news()->addListener(updates.get());
  signIn();
  // Everything older than the seen time: marked seen at once, nothing announced.
  data(R"([{"headline": "Old", "age": 172800}])");
  service()->newsSeenTime = NOW - 3 * DAY / 2;
  social_News::refresh();
  ASSERT_TRUE(until([&] { return !news()->listening; }));
  EXPECT_EQ(news()->state, social_News::IDLE);
  EXPECT_EQ(service()->getStoredTime(), NOW);
  EXPECT_TRUE(updates->heard.empty());
  // Unseen news: kept newest first and announced.
  receive(R"([{"headline": "Older", "age": 600}, {"headline": "Newest", "age": 60}])");
  EXPECT_EQ(news()->state, social_News::WAITING);
  ASSERT_EQ(updates->types(), std::vector<int32_t>{social_News::EVENT_UPDATED});
  auto* list = dynamic_cast<Array<social_NewsEntry__ref>*>(updates->heard[0].data.get());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->length, 2);
  EXPECT_EQ((*news()->entries)[0]->title->toUtf8(), "Newest");
}

// Only the newest entry decides whether a list is news; the others' flags do not count.
TEST_F(NewsTest, TheNewestEntrysFlagDecidesWhetherTheListWaits) {
  struct Case {
    const char* what;
    bool newestSeen, olderSeen;
    int32_t state;
  };
  const Case cases[] = {
      {"newest seen, an older one not", true, false, social_News::IDLE},
      {"newest not seen, an older one seen", false, true, social_News::WAITING},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    social_News::instance = nullptr;
    service()->newsSeenTime = 0;
    ArrayRef<social_NewsEntry__ref> list = Array<social_NewsEntry__ref>::make(2);
    for (int32_t i = 0; i < 2; ++i) {
      (*list)[i] = new social_NewsEntry();
      (*list)[i]->time = NOW - (i + 1) * 1000;
      (*list)[i]->seen = i == 0 ? c.newestSeen : c.olderSeen;
    }
    // Received oldest first: the newest is found by its time.
    std::swap((*list)[0], (*list)[1]);
    news()->handleEvent(social_SocialService::EVENT_NEWS_LOADED, service(), list.get());
    EXPECT_EQ(news()->state, c.state);
    EXPECT_EQ(service()->getStoredTime(), c.state == social_News::IDLE ? NOW : 0) << "a list that is not news is marked seen";
  }
}

// A list that comes while the screen is open leaves the rows shown and the picture loader with
// the list they were made for; the next entry shows the new one.
TEST_F(NewsTest, AListArrivingWhileTheScreenIsOpenWaitsForTheNextEntry) {
  StandIn images;
  images.script(R"({"path": "/a.png", "status": 200, "type": "image/png", "body_hex": ")" + png(8, 6) + "\"}");
  auto quoted = [](const std::string& json) {
    std::string out;
    for (char ch : json) {
      if (ch == '"' || ch == '\\') out += '\\';
      out += ch;
    }
    return out;
  };
  auto row = [&](int index) { return find(shown(news()), index * 256 + social_News::KIND_LINK); };
  signIn();
  receive("[{\"headline\": \"old title 0\", \"age\": 10, \"link\": \"https://a.test/old0\", \"picture\": \"" +
          images.url("/a.png") + "\"}, {\"headline\": \"old title 1\", \"age\": 20, \"link\": \"https://a.test/old1\"}]");
  ASSERT_EQ(news()->state, social_News::WAITING);
  // The next daily check is on its way (its answer held) when the screen opens and asks for the
  // picture, which waits behind it.
  holdClock(NOW + 2 * DAY);
  server->ok(R"({"cmd": "script", "path": "/ws/news", "status": 200, "delay": 0.4, "body": ")" +
             quoted(R"([{"headline": "new title 0", "age": 5, "link": "https://a.test/new0"}])") + "\"}");
  social_News::refresh();
  ASSERT_TRUE(news()->listening);
  push(news());
  EXPECT_EQ(busyText(news()), "Loading the news...");
  ASSERT_TRUE(until([&] { return !news()->listening; }));
  EXPECT_TRUE(until([&] { return news()->state == social_News::SHOWN; })) << "the loader still hears its picture";
  EXPECT_EQ(busyText(news()), "");
  EXPECT_EQ(titles(), (std::vector<std::string>{"old title 0", "old title 1"}));
  tap(row(0));
  EXPECT_EQ(kvplat_invoked_links(), std::vector<std::string>{"https://a.test/old0"});
  back();

  // The next entry shows the list that came meanwhile.
  push(news());
  ASSERT_TRUE(until([&] { return news()->state == social_News::SHOWN; }));
  EXPECT_EQ(titles(), std::vector<std::string>{"new title 0"});
  // Another list while the rows are shown: they keep their links.
  holdClock(NOW + 4 * DAY);
  receive(R"([{"headline": "newer title 0", "age": 1, "link": "https://a.test/newer0"}])");
  EXPECT_EQ(titles(), std::vector<std::string>{"new title 0"});
  tap(row(0));
  EXPECT_EQ(kvplat_invoked_links(), (std::vector<std::string>{"https://a.test/old0", "https://a.test/new0"}));
  back();
  push(news());
  ASSERT_TRUE(until([&] { return news()->state == social_News::SHOWN; }));
  EXPECT_EQ(titles(), std::vector<std::string>{"newer title 0"});
}

TEST_F(NewsTest, PicturesLoadOneByOneABrokenOneIsLeftOutAndTheListShows) {
  StandIn images;
  images.script(R"({"path": "/a.png", "status": 200, "type": "image/png", "body_hex": ")" + png(8, 6) + "\"}");
  images.script(R"({"path": "/held.png", "status": 200, "type": "image/png", "body_hex": ")" + png(4, 4) + "\"}");
  images.script(R"({"path": "/gone.png", "status": 404})");
  // One picture already held: its answer comes inside the request.
  kivo_net_ImageCache__ref cache = kivo_net_ImageCache::getInstance();
  cache->request(S(images.url("/held.png").c_str()).get());
  ASSERT_TRUE(until([&] { return cache->get(S(images.url("/held.png").c_str()).get()) != nullptr; }));
  signIn();
  receive("[{\"headline\": \"A\", \"age\": 10, \"picture\": \"" + images.url("/a.png") +
          "\"}, {\"headline\": \"B\", \"age\": 20}, {\"headline\": \"C\", \"age\": 30, \"picture\": \"" +
          images.url("/gone.png") + "\"}, {\"headline\": \"D\", \"age\": 40, \"picture\": \"" + images.url("/held.png") +
          "\", \"link\": \"https://a.test/d\"}]");
  ASSERT_EQ(news()->state, social_News::WAITING);
  push(news());
  EXPECT_TRUE(until([&] { return news()->state == social_News::SHOWN; }));
  EXPECT_EQ(busyText(news()), "");
  auto image = [&](int i) { return (*news()->entries)[i]->image.get(); };
  EXPECT_NE(image(0), nullptr);
  EXPECT_EQ(image(1), nullptr);
  EXPECT_EQ(image(2), nullptr) << "the broken picture is left out";
  EXPECT_NE(image(3), nullptr);
  EXPECT_EQ(titles(), (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(service()->getStoredTime(), NOW) << "shown news is marked seen";
  // Only the row with a link opens, and it opens its own link.
  tap(find(shown(news()), 3 * 256 + social_News::KIND_LINK));
  EXPECT_EQ(find(shown(news()), 0 * 256 + social_News::KIND_LINK), nullptr);
  EXPECT_EQ(kvplat_invoked_links(), std::vector<std::string>{"https://a.test/d"});
  back();

  // A second list, shorter and arriving after the first was shown, loads from its first entry.
  images.script(R"({"path": "/b.png", "status": 200, "type": "image/png", "body_hex": ")" + png(2, 2) + "\"}");
  holdClock(NOW + 2 * DAY);
  receive("[{\"headline\": \"New\", \"age\": 5, \"picture\": \"" + images.url("/b.png") + "\"}]");
  push(news());
  EXPECT_TRUE(until([&] { return news()->state == social_News::SHOWN; }));
  EXPECT_NE(image(0), nullptr);
  EXPECT_EQ(titles(), std::vector<std::string>{"New"});
}

TEST_F(NewsTest, OpeningWithoutNewsOrNetworkShowsAMessageThatLeavesOnATap) {
  for (bool online : {true, false}) {
    SCOPED_TRACE(online);
    app->setCurrentActivity(home.get());
    kvplat::netAvailableOverride(online ? 1 : 0);
    push(news());
    EXPECT_NE(busyText(news()), "");
    EXPECT_FALSE(busyBlocks(news()));
    news()->busyScreen->touchUp(5, 5);
    settle();
    EXPECT_EQ(current(), home.get());
  }
}

TEST_F(NewsTest, OnlyRowsOfTheListWithWebLinksOpen) {
  signIn();
  receive(R"([{"headline": "A", "age": 1, "link": "https://a.test/a"}])");
  push(news());
  ASSERT_TRUE(until([&] { return news()->state == social_News::SHOWN; }));
  (*news()->entries)[0]->link = S("javascript:alert(1)");
  for (int32_t id : {0 * 256 + 2, 1 * 256 + 2, -1 * 256 + 2, 5 * 256 + 7}) news()->openLink(id);
  EXPECT_TRUE(kvplat_invoked_links().empty());
  news()->openLink(social_News::KIND_BACK);
  settle();
  EXPECT_EQ(current(), home.get());
}

}  // namespace
