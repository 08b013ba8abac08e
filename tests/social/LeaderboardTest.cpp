// The leaderboard model and view, the leaderboard screen, and the global leaderboard's chain
// against the stand-in web service.

#include <gtest/gtest.h>

#include "SocialFixture.h"
#include "framework/text/FontManager.h"
#include "framework/ui/RulerWidget.h"
#include "framework/ui/Scroll.h"

namespace {

using kv_test::SocialFixture;

// The rank counts from zero: a row made with rank 4 is shown as "5". A null name stays null in the
// entry instead of becoming an empty string, so a test can hand the view an entry that has no name
// at all.
social_LeaderboardEntry__ref row(const char* name, int32_t rank, int32_t score, bool player = false) {
  social_LeaderboardEntry__ref e = new social_LeaderboardEntry();
  e->name = name ? S(name) : nullptr;
  e->rank = rank;
  e->score = score;
  e->isPlayer = player;
  return e;
}

// Keeps the rows in the order given and sorts nothing, so a caller lists them as they should
// appear. An empty list gives an array of length 0, not null, which is how an empty page differs
// from a fresh model's null entries.
ArrayRef<social_LeaderboardEntry__ref> page(std::initializer_list<social_LeaderboardEntry__ref> rows) {
  ArrayRef<social_LeaderboardEntry__ref> a = Array<social_LeaderboardEntry__ref>::make(static_cast<int32_t>(rows.size()));
  int32_t i = 0;
  for (const auto& r : rows) (*a)[i++] = r;
  return a;
}

class LeaderboardViewTest : public SocialFixture {};

TEST_F(LeaderboardViewTest, TheStandardModelHasNothingToChooseSoItsHeaderIsPlain) {
  social_LeaderboardModel__ref m = social_LeaderboardModel::standard();
  EXPECT_EQ(m->headerFont, kivo_FontManager::getFont(social_LeaderboardModel::PLAIN_HEADER_FONT));
  EXPECT_EQ(m->rowFont, kivo_FontManager::getFont(social_LeaderboardModel::ROW_FONT));
  EXPECT_NE(m->headerFont, m->rowFont);
  EXPECT_EQ(m->entries, nullptr);
  ASSERT_EQ(m->modes->length, 1);
  EXPECT_EQ((*m->scopes)[0], social_SocialActivity::LEADERBOARD_SCOPE_DEFAULT);
  // Localised copies: the shared labels keep their keys however often a model is made.
  EXPECT_NE(m->modeLabels, social_SocialActivity::LEADERBOARD_MODE_LABEL);
  EXPECT_EQ((*m->modeLabels)[0]->toUtf8(), (*social_SocialActivity::LEADERBOARD_MODE_LABEL)[0]->toUtf8());
}

// Builds the view into a bare composite and reads the widgets back. The rank is shown one higher
// than it is stored, a null name still yields an empty text so that each row keeps its three
// texts, and a negative score keeps its sign.
TEST_F(LeaderboardViewTest, PagesBecomeRowsOfRankNameAndScore) {
  struct Case {
    const char* what;
    ArrayRef<social_LeaderboardEntry__ref> entries;
    std::vector<std::string> texts;  // rank, name, score per row
    // One flag per expected row. Its size also gives the expected row count, so it must match a
    // third of the size of texts.
    std::vector<bool> player;
  };
  const Case cases[] = {
      {"empty", page({}), {}, {}},
      {"the player alone", page({row("Ann", 4, 900, true)}), {"5", "Ann", "900"}, {true}},
      {"three", page({row("Top", 0, 1200), row(nullptr, 1, 800), row("Low", 2, -5)}),
       {"1", "Top", "1200", "2", "", "800", "3", "Low", "-5"}, {false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    social_LeaderboardModel__ref m = social_LeaderboardModel::standard();
    m->entries = c.entries;
    social_LeaderboardView__ref view = new social_LeaderboardView();
    view->setModel(m);
    kivo_ui_Composite__ref content = new kivo_ui_Composite();
    view->build(content.get());
    // Child 0 is the header and child 1 the scroll, and both are there even for an empty page.
    ASSERT_EQ(content->getChildCount(), 2);
    // The header: the one mode label, selected; one scope makes no scope group.
    auto* header = dynamic_cast<kivo_ui_Composite*>(content->childAt(0));
    ASSERT_NE(header, nullptr);
    ASSERT_EQ(header->getChildCount(), 1);
    auto* modeLabel = dynamic_cast<kivo_ui_TextWidget*>(find(header, social_LeaderboardView::KIND_MODE));
    ASSERT_NE(modeLabel, nullptr);
    EXPECT_EQ(modeLabel->getColor(), m->selectedColour);
    auto* scroll = dynamic_cast<kivo_ui_Scroll*>(content->childAt(1));
    ASSERT_NE(scroll, nullptr);
    // A ruler after every row, the last one too.
    ASSERT_EQ(scroll->getChildCount(), 2 * static_cast<int32_t>(c.player.size()));
    // Rows and rulers alternate: row i is child 2i and its ruler child 2i + 1, so the third row is
    // child 4 and the last ruler child 5. The colour of the rank text, the row's first child,
    // stands for the whole row.
    for (size_t i = 0; i < c.player.size(); ++i) {
      EXPECT_NE(dynamic_cast<kivo_ui_RulerWidget*>(scroll->childAt(static_cast<int32_t>(2 * i + 1))), nullptr);
      auto* rank = dynamic_cast<kivo_ui_TextWidget*>(
          dynamic_cast<kivo_ui_Composite*>(scroll->childAt(static_cast<int32_t>(2 * i)))->childAt(0));
      EXPECT_EQ(rank->getColor(), c.player[i] ? social_LeaderboardModel::PLAYER_COLOR : social_LeaderboardModel::ROW_COLOR);
    }
    EXPECT_EQ(texts(scroll), c.texts);
  }
}

// A picker's id packs the kind in the low byte and the value above it, so scope 3 is KIND_SCOPE |
// 768. The view splits it again when tapped: the event's type is the bare kind and its data the
// value as text. The current mode is 0, so its id is simply KIND_MODE and its text "0".
TEST_F(LeaderboardViewTest, AScopeTapFiresItsKindAndValue) {
  social_LeaderboardModel__ref m = social_LeaderboardModel::standard();
  m->scopes = Array<int32_t>::of({1, 3});
  m->scopeLabels = Array<lang_String__ref>::of({S("Week"), S("Ever")});
  // Makes "Week" the current scope, so "Ever" must come out in the unselected colour.
  m->scope = 1;
  social_LeaderboardView__ref view = new social_LeaderboardView();
  view->setModel(m);
  Ref<EventRecorder> picks = new EventRecorder();
  view->addListener(picks.get());
  kivo_ui_Composite__ref content = new kivo_ui_Composite();
  // No activity owns this content, so the test sets its bounds and lays it out itself before
  // tapping.
  content->setBounds(0, 0, WIDTH, 400);
  view->build(content.get());
  content->layout();
  auto* ever = dynamic_cast<kivo_ui_TextWidget*>(find(content.get(), social_LeaderboardView::KIND_SCOPE | (3 << 8)));
  ASSERT_NE(ever, nullptr);
  EXPECT_EQ(ever->getColor(), m->unselectedColour);
  tap(ever);
  tap(find(content.get(), social_LeaderboardView::KIND_MODE));
  ASSERT_EQ(picks->types(), (std::vector<int32_t>{social_LeaderboardView::KIND_SCOPE, social_LeaderboardView::KIND_MODE}));
  EXPECT_EQ(picks->heard[0].text(), "3");
  EXPECT_EQ(picks->heard[1].text(), "0");
}

class GlobalLeaderboardTest : public SocialFixture {
 protected:
  void SetUp() override {
    SocialFixture::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so without this check
    // the service would be started on a half-built fixture.
    if (HasFatalFailure()) return;
    startService();
  }
  // Asked for afresh at each use, because several tests clear the instance between cases and a
  // kept pointer would still mean the old board.
  social_GlobalLeaderboard* board() { return social_GlobalLeaderboard::getInstance(); }
  // The busy text, up to its first line.
  std::string waiting() {
    // Without a line break find gives npos and substr takes the whole text. An empty result is
    // what the tests read as the page being shown.
    std::string t = busyText(board());
    return t.substr(0, t.find('\n'));
  }
  // Takes bare members without the outer braces, as ROWS is written, because they are spliced into
  // the command object.
  void data(const std::string& json) { server->ok("{\"cmd\": \"data\", " + json + "}"); }
  // The script names a path but no method, so a 500 on /ws/scores can refuse either the POST of a
  // score or the GET of the page, whichever the chain reaches first.
  void script(const std::string& path, int status) {
    server->ok("{\"cmd\": \"script\", \"path\": \"" + path + "\", \"status\": " + std::to_string(status) + ", \"body\": \"{}\"}");
  }
  // Pumps until the screen is past its busy indicator (content, or a message the player may tap).
  bool waitOutcome() { return until([&] { return !busyBlocks(board()); }); }
};

constexpr const char* ROWS = R"("leaderboard": [{"rank": 0, "score": 900, "name": "Ann"}, {"rank": 1, "score": 400, "name": "Me", "me": 1}])";

// The chain is sign in, send the score, load the page. Signing in is skipped when already signed
// in, and sending when the flag is off or nothing is waiting. A failed step ends the chain: with
// the score refused, the POST is sent but no GET follows it.
TEST_F(GlobalLeaderboardTest, TheChainFromEntryToPageOrFailure) {
  struct Case {
    const char* what;
    bool online, signedIn, submitFlag, pending;
    const char* loginMode;      // how the stand-in signs the login reply
    const char* failingPath;    // a path the stand-in answers with 500
    // Only the first element is compared: the text shown before waitOutcome pumps the chain
    // onwards.
    std::vector<std::string> firstBusy;
    // The exact requests in order, so a step that was wrongly skipped, repeated or continued after
    // a failure shows up here.
    std::vector<std::string> sent;
    bool showsPage;
  };
  const Case cases[] = {
      {"offline", false, false, true, true, nullptr, nullptr, {"Could not reach the server."}, {}, false},
      {"signed out with a score waiting", true, false, true, true, nullptr, nullptr, {"Signing in..."},
       {"GET /ws/login", "POST /ws/scores", "GET /ws/scores"}, true},
      {"scores not to be sent", true, true, false, true, nullptr, nullptr, {"Loading the leaderboard..."},
       {"GET /ws/scores"}, true},
      {"nothing waiting", true, true, true, false, nullptr, nullptr, {"Loading the leaderboard..."}, {"GET /ws/scores"},
       true},
      {"a login reply without a token", true, false, true, false, "no_token", nullptr, {"Signing in..."},
       {"GET /ws/login"}, false},
      {"a login reply with a bad signature", true, false, true, false, "bad_signature", nullptr, {"Signing in..."},
       {"GET /ws/login"}, false},
      {"the score refused", true, true, true, true, nullptr, "/ws/scores", {"Sending your score..."},
       {"POST /ws/scores"}, false},
      {"the page refused", true, true, false, false, nullptr, "/ws/scores", {"Loading the leaderboard..."},
       {"GET /ws/scores"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The order matters. Home becomes current before the old board is dropped, and the server is
    // reset after signIn, so that requests() holds the chain's own requests, but before this
    // case's data and scripts are given.
    app->setCurrentActivity(home.get());
    social_GlobalLeaderboard::instance = nullptr;
    service()->resetSession();
    if (c.signedIn) signIn();
    server->reset();
    data(ROWS);
    if (c.loginMode) server->ok(std::string("{\"cmd\": \"login\", \"modes\": [\"") + c.loginMode + "\"]}");
    if (c.failingPath) script(c.failingPath, 500);
    kvplat::netAvailableOverride(c.online ? 1 : 0);
    velmarch_GameShell::flags = c.submitFlag ? social_GlobalLeaderboard::SUBMIT_SCORES_FLAG : 0;
    (*service()->pendingScores)[0] = c.pending ? 700 : 0;
    (*service()->bestScores)[0] = 0;
    push(board());
    ASSERT_EQ(current(), board());
    EXPECT_EQ(waiting(), c.firstBusy[0]);
    // Offline the failure message is already up when push returns, so there is nothing to pump
    // for.
    if (c.online) {
      EXPECT_TRUE(waitOutcome());
    } else {
      EXPECT_FALSE(service()->hasListeners()) << "offline: the service is not listened to";
    }
    EXPECT_EQ(requests(), c.sent);
    if (c.showsPage) {
      EXPECT_EQ(waiting(), "");
      const std::vector<std::string> t = texts(board()->content.get());
      EXPECT_NE(std::find(t.begin(), t.end(), "Me"), t.end());
    } else {
      EXPECT_EQ(waiting(), "Could not reach the server.");
    }
    // True just for the signed-out case with a score waiting: there the POST succeeded, so the
    // score of 700 must no longer be pending. After a refused score nothing is asserted about it.
    if (c.pending && c.submitFlag && c.showsPage) {
      EXPECT_FALSE(service()->hasPendingScore(0)) << "sent once";
    }
    // A tap on a failure leaves; back leaves a page.
    if (c.showsPage) {
      back();
    } else {
      board()->busyScreen->touchUp(10, 10);
      settle();
    }
    EXPECT_EQ(current(), home.get());
    // The override outlasts the case, so the network is made available again for whatever runs
    // next.
    kvplat::netAvailableOverride(1);
  }
}

TEST_F(GlobalLeaderboardTest, ThePlayersRowIsMarkedAndTheFrameShowsIt) {
  signIn();
  data(ROWS);
  push(board());
  ASSERT_TRUE(waitOutcome());
  auto* scroll = dynamic_cast<kivo_ui_Scroll*>(board()->content->childAt(1));
  ASSERT_NE(scroll, nullptr);
  // Two rows, each followed by its ruler.
  ASSERT_EQ(scroll->getChildCount(), 4);
  auto rowColour = [&](int i) {
    return dynamic_cast<kivo_ui_TextWidget*>(dynamic_cast<kivo_ui_Composite*>(scroll->childAt(2 * i))->childAt(0))->getColor();
  };
  EXPECT_EQ(rowColour(0), social_LeaderboardModel::ROW_COLOR);
  EXPECT_EQ(rowColour(1), social_LeaderboardModel::PLAYER_COLOR);
  EXPECT_EQ(texts(scroll), (std::vector<std::string>{"1", "Ann", "900", "2", "Me", "400"}));
}

// The board keeps its page while the profile is on top. On return an accepted name replaces the
// one in the player's row, and a refused one leaves "Me" there, both without a new request.
TEST_F(GlobalLeaderboardTest, ComingBackFromTheProfileRenamesThePlayersRowsWithoutAsking) {
  struct Case {
    bool accepted;
    const char* shown;
  };
  for (const Case& c : {Case{true, "New Name"}, Case{false, "Me"}}) {
    SCOPED_TRACE(c.shown);
    app->setCurrentActivity(home.get());
    social_GlobalLeaderboard::instance = nullptr;
    service()->resetSession();
    signIn();
    data(ROWS);
    velmarch_GameShell::flags = 0;
    push(board());
    ASSERT_TRUE(waitOutcome());
    tap(find(shown(board()), social_GlobalLeaderboard::PROFILE));
    settle();
    ASSERT_EQ(current(), social_Profile::getInstance());
    // The profile renames the player; the service accepts or refuses.
    server->reset();
    if (!c.accepted) script("/ws/profile", 500);
    // The recorder is there to wait for the service's answer, since the board must not be
    // re-entered before the rename is settled. It is removed again before going back.
    Ref<EventRecorder> heard = new EventRecorder();
    service()->addListener(heard.get());
    service()->setPlayerName(S("New Name").get());
    ASSERT_TRUE(until([&] { return !heard->heard.empty(); }));
    service()->removeListener(heard.get());
    EXPECT_EQ(heard->types()[0],
              c.accepted ? social_SocialService::EVENT_NAME_CHANGED : social_SocialService::EVENT_NAME_FAILED);
    // Forgets the rename's own request, so the empty list checked below speaks for the return to
    // the board alone.
    server->reset();
    back();
    ASSERT_EQ(current(), board());
    EXPECT_EQ(waiting(), "");
    const std::vector<std::string> t = texts(board()->content.get());
    EXPECT_NE(std::find(t.begin(), t.end(), c.shown), t.end());
    EXPECT_NE(std::find(t.begin(), t.end(), "Ann"), t.end()) << "other rows keep their names";
    // The condition is never met, so this pumps for the full 100 ms and gives an unwanted request
    // time to appear.
    pumpUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_TRUE(requests().empty());
    back();
  }
}

TEST_F(GlobalLeaderboardTest, ALeftScreenHearsNoLateAnswer) {
  signIn();
  data(ROWS);
  server->ok(R"({"cmd": "script", "path": "/ws/scores", "status": 200, "delay": 0.3, "body": "[]"})");
  push(board());
  EXPECT_EQ(waiting(), "Loading the leaderboard...");
  back();
  EXPECT_EQ(current(), board()) << "back waits while the screen is busy";
  // Back is refused while the busy indicator is young. Moving the frame counter past BUSY_FRAMES
  // lets the next back through without waiting out real frames.
  kivo_Application::currentFrame += velmarch_MenuActivity::BUSY_FRAMES + 1;
  back();
  ASSERT_EQ(current(), home.get());
  // Twice the scripted delay of 0.3 s, so the answer arrives after the board was left.
  pumpUntil([] { return false; }, std::chrono::milliseconds(600));
  EXPECT_EQ(board()->content->getChildCount(), 0) << "the late page was not shown";
}

TEST_F(GlobalLeaderboardTest, TheSameModeOrScopeAsksAgainAndTwoPagesLeaveTheSecond) {
  signIn();
  data(ROWS);
  push(board());
  ASSERT_TRUE(waitOutcome());
  // A tap on the mode or scope already shown reloads the page, each time. The mode is tapped on
  // the board's own header (its view hands the board the value); a single scope has no picker.
  for (int pass = 0; pass < 3; ++pass) {
    SCOPED_TRACE(pass);
    server->reset();
    if (pass == 2) {
      board()->setScope(board()->scope);
    } else {
      tap(find(board()->content.get(), social_LeaderboardView::KIND_MODE | (board()->mode << 8)));
    }
    ASSERT_TRUE(waitOutcome());
    // The outcome may be up before a second request goes out, so a little more pumping makes
    // "exactly one" a fair check.
    pumpUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(requests(), std::vector<std::string>{"GET /ws/scores"});
  }
  // Showing a page must replace the previous one; if the content were only added to, "First" would
  // still be found.
  board()->showEntries(page({row("First", 0, 1)}));
  board()->showEntries(page({row("Second", 0, 2)}));
  const std::vector<std::string> t = texts(board()->content.get());
  EXPECT_EQ(std::find(t.begin(), t.end(), "First"), t.end());
  EXPECT_NE(std::find(t.begin(), t.end(), "Second"), t.end());
}

}  // namespace

namespace {

// Events the screen did not cause (the news' own sign-in shares the service) move it only when
// they are the answer to the step it waits for.
TEST_F(GlobalLeaderboardTest, EventsOfOtherScreensMoveOnlyTheStepTheyAnswer) {
  struct Case {
    const char* what;
    bool signedIn;
    std::vector<int32_t> injected;
    const char* waitingAfter;  // "" for the page
  };
  const Case cases[] = {
      {"a failed sign-in elsewhere while the page shows", true, {social_SocialService::EVENT_LOGIN_FAILED}, ""},
      {"a stray page failure while the page shows", true, {social_SocialService::EVENT_LEADERBOARD_FAILED}, ""},
      {"a score answer nobody here asked for", true, {social_SocialService::EVENT_SCORE_SUBMITTED}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app->setCurrentActivity(home.get());
    social_GlobalLeaderboard::instance = nullptr;
    service()->resetSession();
    if (c.signedIn) signIn();
    data(ROWS);
    push(board());
    ASSERT_TRUE(waitOutcome());
    ASSERT_EQ(waiting(), "");
    server->reset();
    // Fired straight at the service's listeners with no request behind it. The board has its page
    // and waits for no step, so the text is checked at once and again no request may follow.
    for (int32_t code : c.injected) service()->fireEvent(code, nullptr);
    EXPECT_EQ(waiting(), c.waitingAfter);
    pumpUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_TRUE(requests().empty());
    back();
  }
  // Waiting on its own sign-in, a stray page is not shown; a failed sign-in ends in the message.
  app->setCurrentActivity(home.get());
  social_GlobalLeaderboard::instance = nullptr;
  service()->resetSession();
  // Holds the real login answer back for half a second, so the injected events reach the board
  // while it is still signing in.
  server->ok(R"({"cmd": "script", "path": "/ws/login", "status": 200, "delay": 0.5, "body": "{}"})");
  push(board());
  ASSERT_EQ(waiting(), "Signing in...");
  service()->fireEvent(social_SocialService::EVENT_LEADERBOARD_LOADED, page({row("Stray", 0, 1)}).get());
  EXPECT_EQ(waiting(), "Signing in...") << "a page nobody here asked for";
  service()->fireEvent(social_SocialService::EVENT_LOGIN_FAILED, nullptr);
  EXPECT_EQ(waiting(), "Could not reach the server.");
}

}  // namespace
