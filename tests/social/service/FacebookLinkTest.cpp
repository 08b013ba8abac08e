/*
 * Drives the service's Facebook link from browser login to posting and disconnecting, with a test
 * server playing both Facebook and the social service. A test calls the service or injects an
 * event, pumps until the events arrive, then compares three things: what the recorder heard, the
 * service's fields and the server's request log. The link moves from state 0 through 1 (profile
 * awaited) and 2 (account id known, link request out) to 3 (linked). Log and recorder keep
 * growing, so a test clears them before each step it wants to count on its own.
 */
#include "ServiceFixture.h"
#include "native/platform/host.h"

namespace {

using namespace social_test;
using Service = social_SocialService;
using Fb = kivo_fb_GenericService;

// Every test here starts with a session, because connectFacebook() without one answers
// EVENT_FACEBOOK_FAILED at once and would never reach the link states.
class FacebookLinkTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    loggedIn();
    ASSERT_TRUE(service->facebookService);
  }
  // The pointer is borrowed: the service holds the reference, so use it only while the service
  // lives.
  Fb* fb() { return service->facebookService.get(); }
  // Fetches the log afresh on each call and matches whole strings, so "/graph/me/feed" does not
  // count as "/graph/me".
  int count(const std::string& method, const std::string& path) {
    kivo_util_ObjectList__ref log = server->log();
    int n = 0;
    for (int32_t i = 0; i < log->size(); ++i) {
      if (text(at(log.get(), i), "method") == method && text(at(log.get(), i), "path") == path) ++n;
    }
    return n;
  }
  // An empty log gives "" instead of reading index -1.
  std::string lastBody() {
    kivo_util_ObjectList__ref log = server->log();
    return log->size() ? text(at(log.get(), log->size() - 1), "body") : "";
  }
};

TEST_F(FacebookLinkTest, BrowserLoginProfileAndLinkThenPosts) {
  // With the clock held, time passes only when the test adds to fakeNow, as it does once the token
  // is granted.
  holdClock(1800000000000);
  service->connectFacebook();
  EXPECT_TRUE(recorder->heard.empty());
  const std::string page = kvplat_invoked_links().back();
  // The state sits in a URL that is itself a parameter of the page's URL, so its "?state=" appears
  // percent-encoded. The 32 characters after the marker are the state, and the grant must name the
  // same one.
  const std::string marker = "%3fstate%3d";
  ASSERT_NE(page.find(marker), std::string::npos) << page;
  const std::string state = page.substr(page.find(marker) + marker.size(), 32);
  server->ok("{\"cmd\": \"grant\", \"state\": \"" + state + "\", \"token\": \"FBTOK\", \"expiry\": 0}");
  fakeNow += 4000;
  ASSERT_EQ(next(), Service::EVENT_FACEBOOK_LINKED);
  EXPECT_EQ(service->facebookState, 3);
  EXPECT_EQ(str(service->facebookId), "1001");
  EXPECT_EQ(str(service->getFacebookName()), "Ann Example");
  EXPECT_EQ(str(service->getFacebookAltName()), "Ann");
  EXPECT_TRUE(service->isFacebookReady());
  EXPECT_EQ(count("GET", "/graph/me"), 1);
  EXPECT_EQ(count("POST", "/ws/profile"), 1);

  recorder->heard.clear();
  service->connectFacebook();
  // Already linked, so the answer comes within the call; nothing is pumped before this check.
  EXPECT_EQ(recorder->types(), std::vector<int32_t>{Service::EVENT_FACEBOOK_LINKED});

  recorder->heard.clear();
  server->reset();
  service->postToFacebook(S("me").get(), S("Hello").get(), nullptr, S("Velmarch").get(), nullptr, nullptr,
                          S("https://example.com/p.png").get(), nullptr);
  ASSERT_EQ(next(), Service::EVENT_FACEBOOK_POSTED);
  EXPECT_EQ(count("POST", "/graph/me/feed"), 1);
  // Arguments passed as null leave no field behind, not even an empty one, and values are
  // form-encoded with lower-case hex digits.
  EXPECT_EQ(lastBody(), "format=json&access_token=FBTOK&message=Hello&name=Velmarch&picture=https%3a%2f%2fexample.com%2fp.png");

  // A target that is neither "me" nor an id never reaches the Graph path.
  recorder->heard.clear();
  server->reset();
  for (const char* target : {"../me", "me/feed?x=1", "", "12a"}) {
    service->postToFacebook(S(target).get(), S("x").get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  // The refusals are reported inside the calls, so four events are present without pumping.
  EXPECT_EQ(recorder->types(), std::vector<int32_t>(4, Service::EVENT_FACEBOOK_POST_FAILED));
  EXPECT_EQ(server->log()->size(), 0);

  // The Graph refuses the token: the post fails and the link is no longer ready.
  recorder->heard.clear();
  server->ok(R"({"cmd": "revoke", "token": "FBTOK"})");
  service->postToFacebook(S("1001").get(), S("x").get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(next(), Service::EVENT_FACEBOOK_POST_FAILED);
  EXPECT_FALSE(service->isFacebookReady());

  service->disconnectFacebook();
  EXPECT_EQ(service->facebookState, 0);
  EXPECT_FALSE(service->facebookId);
  EXPECT_FALSE(fb()->getAccessToken());
}

// Each row plants token, id and state by hand and injects one event into handleEvent(), so no
// browser login is needed. In the first row login done arrives in state 0 with no id: the state
// becomes 1, one profile GET and one link POST follow, and it ends at 3.
TEST_F(FacebookLinkTest, StateMachine) {
  struct Case {
    const char* name;
    int32_t start;
    int32_t code;      // Facebook event injected
    const char* data;  // its text, or null
    bool idKnown;
    std::vector<int32_t> events;  // after pumping
    int32_t end;
    // Expected GETs of /graph/me and POSTs to /ws/profile while the row runs; a known id saves the
    // GET.
    int profileRequests;
    int linkRequests;
  } cases[] = {
      {"login done, id unknown", 0, Fb::EVENT_LOGIN_DONE, nullptr, false, {Service::EVENT_FACEBOOK_LINKED}, 3, 1, 1},
      {"good profile", 1, Fb::EVENT_REQUEST_DONE, R"({"id": "7", "name": "N", "first_name": "F"})", false,
       {Service::EVENT_FACEBOOK_LINKED}, 3, 0, 1},
      {"profile without a field", 1, Fb::EVENT_REQUEST_DONE, R"({"id": "7", "name": "N"})", false,
       {Service::EVENT_FACEBOOK_FAILED}, 1, 0, 0},
      {"unparsable profile", 1, Fb::EVENT_REQUEST_DONE, "<html>", false, {Service::EVENT_FACEBOOK_FAILED}, 1, 0, 0},
      {"linked, login done, same token", 3, Fb::EVENT_LOGIN_DONE, nullptr, true, {Service::EVENT_FACEBOOK_LINKED}, 3,
       0, 1},
      {"linked, Graph reply", 3, Fb::EVENT_REQUEST_DONE, R"({"id": "p1"})", true, {Service::EVENT_FACEBOOK_POSTED}, 3,
       0, 0},
      {"linked, unparsable Graph reply", 3, Fb::EVENT_REQUEST_DONE, "oops", true,
       {Service::EVENT_FACEBOOK_POST_FAILED}, 3, 0, 0},
      {"linked, Graph failure", 3, Fb::EVENT_REQUEST_FAILED, "x", true, {Service::EVENT_FACEBOOK_POST_FAILED}, 3, 0, 0},
      {"login failed", 0, Fb::EVENT_LOGIN_FAILED, nullptr, false, {Service::EVENT_FACEBOOK_FAILED}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder->heard.clear();
    server->reset();
    // Both tokens are set alike so that login done counts as the same account: a known id is kept
    // and the state goes straight to 2.
    fb()->accessToken = S("FBTOK2");
    service->facebookToken = S("FBTOK2");
    service->facebookId = c.idKnown ? S("7") : nullptr;
    service->facebookState = c.start;
    service->handleEvent(c.code, fb(), c.data ? S(c.data).get() : nullptr);
    // This has to be checked before pumping, since the replies then move the state on to 3.
    if (c.code == Fb::EVENT_LOGIN_DONE) {
      EXPECT_EQ(service->facebookState, c.idKnown ? 2 : 1);
    }
    ASSERT_TRUE(settle(c.events.size()));
    EXPECT_EQ(recorder->types(), c.events);
    EXPECT_EQ(service->facebookState, c.end);
    EXPECT_EQ(count("GET", "/graph/me"), c.profileRequests);
    EXPECT_EQ(count("POST", "/ws/profile"), c.linkRequests);
  }
  // The last row is the failed login. Its data is compared by pointer, so it must be the shared
  // message object itself and not merely an equal text.
  EXPECT_EQ(recorder->heard.back().data.get(), Service::FACEBOOK_FAILED_MESSAGE.get());
}

// Login done sends the profile request, and the disconnect comes before its reply is handled. The
// late reply must neither report an event nor lift the state from 0.
TEST_F(FacebookLinkTest, AProfileArrivingAfterADisconnectAnswersNothing) {
  fb()->accessToken = S("FBTOK3");
  service->handleEvent(Fb::EVENT_LOGIN_DONE, fb(), nullptr);
  service->disconnectFacebook();
  ASSERT_TRUE(pumpUntil([&] { return service->graphPosts.empty(); }));
  // The condition is never true, so this pumps for the full 100 ms to give a late event time to
  // show up; the result is ignored on purpose.
  pumpUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_TRUE(recorder->heard.empty());
  EXPECT_EQ(service->facebookState, 0);
  EXPECT_EQ(count("GET", "/graph/me"), 1);
}

// Changes its own copy of the server's settings, so that the service is created without a
// facebookService.
class NoFacebookTest : public ServiceTest {
 protected:
  kv_settings settings() override {
    kv_settings s = server->settings();
    s.set("facebook.appId", "");
    return s;
  }
};

TEST_F(NoFacebookTest, FacebookOperationsFailWithoutAnAppId) {
  loggedIn();
  EXPECT_FALSE(service->facebookService);
  service->connectFacebook();
  service->postToFacebook(S("me").get(), S("x").get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  // Disconnecting must cope with the null facebookService and stay silent: the list below has
  // events for the first two calls only.
  service->disconnectFacebook();
  EXPECT_FALSE(service->isFacebookReady());
  EXPECT_EQ(recorder->types(), (std::vector<int32_t>{Service::EVENT_FACEBOOK_FAILED, Service::EVENT_FACEBOOK_POST_FAILED}));
}

}  // namespace
