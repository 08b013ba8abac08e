// The Facebook menu, post, friends and leaderboard screens: the game's service is the stand-in
// web service, Facebook a recording stand-in of the Facebook client (logins, logouts and Graph
// requests with their pairs), which answers at once.

#include <gtest/gtest.h>

#include <algorithm>

#include "SocialFixture.h"
#include "framework/fb/GenericService.h"
#include "game/play/Messages.h"
#include "game/screens/Story.h"
#include "social/FacebookFriends.h"
#include "social/FacebookLeaderboard.h"
#include "social/FacebookMenu.h"
#include "social/FacebookPost.h"

namespace {

using kv_test::SocialFixture;

// Checks the screens from both ends: what a player sees after a push or a tap, and what reaches
// the game's service and Facebook as a result. SetUp puts the recording client in place of the
// service's own and moves the service's listener over to it, so a login or post runs from a tap
// through the service into the client and its event comes back before the tap returns. Sign-in,
// linking and the friends list go through the local web server instead, so those tests have to
// wait for an outcome. Both sides log their traffic, and a test clears the logs after its
// preparations, so that the comparison covers its own steps. Flags such as loginWorks and
// postWorks must be set before the action they steer.
struct FakeFacebook : kivo_fb_GenericService {
  FakeFacebook() : kivo_fb_GenericService(S("4242").get()) {}

  // A refusal leaves the token as it was. On success the token is stored before the event fires,
  // because the listener runs inside fireEvent and may read it there; for the profile name Ann it
  // is "token-Ann".
  void login(lang_String*) override {
    ++logins;
    if (!loginWorks) {
      fireEvent(EVENT_LOGIN_FAILED, nullptr);
      return;
    }
    accessToken = S(("token-" + profileName).c_str());
    expiry = 0;
    fireEvent(EVENT_LOGIN_DONE, nullptr);
  }
  // Drops the token and fires no event, so the caller gets no answer to wait for.
  void logout() override {
    ++logouts;
    accessToken = nullptr;
  }
  // "METHOD path key=value ..." per request; the profile for "me", else the post's outcome.
  void request(lang_String* path, lang_String* method, const Array<lang_String__ref>* pairs, int32_t count) override {
    std::string line = method->toUtf8() + " " + path->toUtf8();
    // The pairs lie flat as key, value, key, value, and count is the number of pairs: a count of 2
    // reads the entries 0 to 3. With a count of 0 the array is not touched, so it may then be
    // null.
    for (int32_t i = 0; i + 1 < 2 * count; i += 2) line += " " + (*pairs)[i]->toUtf8() + "=" + (*pairs)[i + 1]->toUtf8();
    // Logged before an event is fired: a listener may send its next request from inside fireEvent,
    // and the log would otherwise hold the two in reverse order.
    requests.push_back(line);
    // The whole path must match, so "me/feed" counts as a post and obeys postWorks, while the
    // profile read succeeds whatever the flags say.
    if (path->equalsAscii("me")) {
      // The full name and the first name differ (Ann Smith, Ann), which lets a test tell which of
      // them a text was filled with.
      const std::string profile = "{\"id\": \"" + profileId + "\", \"name\": \"" + profileName + " Smith\", \"first_name\": \"" +
                                  profileName + "\"}";
      fireEvent(EVENT_REQUEST_DONE, S(profile.c_str()).get());
    } else if (postWorks) {
      fireEvent(EVENT_REQUEST_DONE, S("{\"id\": \"1_2\"}").get());
    } else {
      fireEvent(EVENT_REQUEST_FAILED, S("refused").get());
    }
  }
  // The Graph posts only (not the profile reads).
  std::vector<std::string> posts() const {
    std::vector<std::string> out;
    for (const std::string& r : requests) {
      // rfind with position 0 matches at the start of the line only, so "GET me" is dropped while
      // "POST me/feed" stays.
      if (r.rfind("GET me", 0) != 0) out.push_back(r);
    }
    return out;
  }

  int logins = 0, logouts = 0;
  bool loginWorks = true, postWorks = true;
  // The id equals the uid 1001 in the friends data below, which makes that row the player's own.
  std::string profileId = "1001", profileName = "Ann";
  std::vector<std::string> requests;
};

// Creates the two record classes that the post data needs and leaves other class ids to the base
// application. It has to be the current application before a test loads that data.
struct FacebookApplication : kv_test::SocialApplication {
  kivo_Datum__ref createDatum(int32_t classId) override {
    if (classId == social_FacebookPost::CLASS_ID) return new social_FacebookPost();
    if (classId == velmarch_Messages::CLASS_ID) return new velmarch_Messages();
    return kv_test::SocialApplication::createDatum(classId);
  }
};

// The friend post (0), the progress post (169) and its tables (168, 170).
constexpr const char* POSTS =
    "friend: {class: FacebookPost, index: 0, texts: [is playing, 'https://a.test/', 'https://a.test/p.png', "
    "'Hi {name}', '{name}, beat me']}\n"
    "progress: {class: FacebookPost, index: 169, texts: [marches on, null, null, '{name} and {name}'], "
    "pairs: [[Play, 'https://a.test/play']]}\n"
    "pictures: {class: Messages, index: 168, messages: ['https://a.test/0.png', 'https://a.test/1.png', 'Not a picture']}\n"
    "messages: {class: Messages, index: 170, messages: [On the march]}\n";

class FacebookScreensTest : public SocialFixture {
 protected:
  void SetUp() override {
    SocialFixture::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so without this check the
    // lines below would run on a half-built fixture.
    if (HasFatalFailure()) return;
    app = new FacebookApplication();
    // The new application replaces the one the base fixture made, so it has to be told again which
    // screen is current.
    app->setCurrentActivity(home.get());
    startService();
    fake = new FakeFacebook();
    // The order matters: the service stops listening while the field still points to the old
    // client, then the client is swapped, then the service listens to the new one. Without the
    // last step no login or request outcome would reach the service.
    service()->facebookService->removeListener(service());
    service()->facebookService = fake;
    fake->addListener(service());
  }
  void TearDown() override {
    // The story is a static that outlives the test, so one set here would still be found by the
    // next test.
    velmarch_Story::instance = nullptr;
    // The check for null lets this run when SetUp returned early. The listener is taken off before
    // the fixture gives up its reference to the client.
    if (service()) service()->facebookService->removeListener(service());
    fake = nullptr;
    SocialFixture::TearDown();
  }
  // Signed in and linked with Facebook as `name` (a real link request to the stand-in).
  void connect(const std::string& name = "Ann", const std::string& id = "1001") {
    if (!service()->isLoggedIn()) signIn();
    // Name and id must be set before connectFacebook, since the login builds its token from the
    // name and the profile answer carries both.
    fake->profileName = name;
    fake->profileId = id;
    bool linked = false;
    // The listener writes through a pointer to a local variable, so it must be removed before this
    // function returns.
    struct Once : kivo_Base {
      bool* flag;
      void handleEvent(int32_t code, lang_Object*, lang_Object*) override {
        if (code == social_SocialService::EVENT_FACEBOOK_LINKED) *flag = true;
      }
    };
    Ref<Once> once = new Once();
    once->flag = &linked;
    service()->addListener(once.get());
    service()->connectFacebook();
    // The link is confirmed by the web server, so it arrives later than the login. This is an
    // EXPECT because an ASSERT would return here and leave the listener registered with a pointer
    // to a dead local.
    EXPECT_TRUE(until([&] { return linked; }));
    service()->removeListener(once.get());
    ASSERT_TRUE(service()->isFacebookReady());
    // Clears the traffic of signing in and linking. The login count is not cleared, so a test that
    // counts later logins sets it to 0 itself.
    server->reset();
    fake->requests.clear();
  }
  std::string waiting(velmarch_MenuActivity* a) {
    std::string t = busyText(a);
    // Keeps the text before the first '|' or line break, whichever comes first: "a|b\nc" gives
    // "a". If neither occurs both finds return npos and the whole text is kept, so no message
    // gives "".
    return t.substr(0, std::min(t.find('|'), t.find('\n')));
  }
  // True for success and failure alike, because a failure message does not block the screen.
  // Callers therefore check waiting() afterwards to tell the two apart.
  bool waitOutcome(velmarch_MenuActivity* a) { return until([&] { return !busyBlocks(a); }); }
  // Takes bare members such as "friends": [...] without outer braces, since they are placed inside
  // the command's own object.
  void data(const std::string& json) { server->ok("{\"cmd\": \"data\", " + json + "}"); }
  social_FacebookMenu* menu() { return social_FacebookMenu::getInstance(); }
  social_FacebookPost* postAt(int32_t index) { return dynamic_cast<social_FacebookPost*>((*kivo_Datum::table)[index].get()); }

  Ref<FakeFacebook> fake;
};

TEST_F(FacebookScreensTest, TheMenuSignsInAndConnectsFirst) {
  struct Case {
    const char* what;
    // When ready is set, signedIn is not looked at, because connect signs in by itself.
    bool online, signedIn, ready, loginWorks, serviceLoginWorks;
    const char* firstBusy;
    const char* finalBusy;  // "" for the menu
    // Requests to the game's service in their order; Facebook's own are not among them and show up
    // in logins. In the last row the service refuses first, so Facebook is never asked and logins
    // stays 0.
    std::vector<std::string> sent;
    int logins;
  };
  const Case cases[] = {
      {"offline", false, true, true, true, true, "Facebook could not be reached.", "Facebook could not be reached.", {}, 0},
      {"ready: the menu at once", true, true, true, true, true, "", "", {}, 0},
      {"signed in, connecting", true, true, false, true, true, "Connecting to Facebook...", "", {"POST /ws/profile"}, 1},
      // The stand-in refuses at once.
      {"signed in, Facebook refuses", true, true, false, false, true, "Facebook could not be reached.",
       "Facebook could not be reached.", {}, 1},
      {"signed out", true, false, false, true, true, "Connecting to Facebook...", "",
       {"GET /ws/login", "POST /ws/profile"}, 1},
      {"signed out, the service refuses", true, false, false, true, false, "Connecting to Facebook...",
       "Facebook could not be reached.", {"GET /ws/login"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app->setCurrentActivity(home.get());
    // getInstance would otherwise return the menu of the row before, so each row starts with a new
    // one.
    social_FacebookMenu::instance = nullptr;
    service()->disconnectFacebook();
    service()->resetSession();
    // The login here still follows the loginWorks of the row before, so a ready row must not come
    // after one that refuses.
    if (c.ready) connect();
    if (c.signedIn && !c.ready) signIn();
    server->reset();
    fake->requests.clear();
    fake->logins = 0;
    fake->loginWorks = c.loginWorks;
    if (!c.serviceLoginWorks) server->ok(R"({"cmd": "script", "path": "/ws/login", "status": 500, "body": "{}"})");
    // Switched only after the preparations, because the offline row is also a ready one and must
    // connect while there is a network.
    kvplat::netAvailableOverride(c.online ? 1 : 0);
    push(menu());
    ASSERT_EQ(current(), menu());
    EXPECT_EQ(waiting(menu()), c.firstBusy);
    EXPECT_TRUE(waitOutcome(menu()));
    EXPECT_EQ(waiting(menu()), c.finalBusy);
    EXPECT_EQ(requests(), c.sent);
    EXPECT_EQ(fake->logins, c.logins);
    // A failure's tap leaves; the menu's back leaves.
    if (*c.finalBusy) {
      menu()->busyScreen->touchUp(10, 10);
      settle();
    } else {
      back();
    }
    EXPECT_EQ(current(), home.get());
    // The menu has to stop listening when it is left, after a failure as well as after a normal
    // visit.
    EXPECT_FALSE(service()->hasListeners());
    kvplat::netAvailableOverride(1);
  }
}

TEST_F(FacebookScreensTest, DisconnectingLeavesAndTheNextVisitLogsInAgain) {
  connect();
  EXPECT_TRUE(menu()->useEffectBackground) << "the one social screen on the menus' background";
  push(menu());
  EXPECT_EQ(waiting(menu()), "");
  tap(find(shown(menu()), social_FacebookMenu::DISCONNECT));
  settle();
  EXPECT_EQ(current(), home.get());
  EXPECT_EQ(fake->logouts, 1);
  EXPECT_FALSE(service()->isFacebookReady());
  EXPECT_TRUE(service()->isLoggedIn()) << "the game's session is kept";
  // connect has already counted one login; from here the count covers the second visit alone.
  fake->logins = 0;
  // The same menu object is shown again, so the connection has to be checked on entry and not just
  // when the menu is created.
  push(menu());
  EXPECT_EQ(waiting(menu()), "Connecting to Facebook...");
  EXPECT_TRUE(waitOutcome(menu()));
  EXPECT_EQ(fake->logins, 1);
  EXPECT_EQ(waiting(menu()), "");
}

TEST_F(FacebookScreensTest, PostsSendWhatTheyShow) {
  struct Case {
    const char* what;
    const char* record;
    // The texts in the order they appear on screen. In the last row, text 0 follows the full name
    // ("Ann Smith is here"), while {name} in the later texts becomes the first name ("Go {name}"
    // gives "Go Ann"). Link and picture are sent but not shown as text.
    std::vector<std::string> shown;
    // A text that is null or empty leaves out its key altogether, so the first row sends the
    // message and nothing else.
    std::string sent;
  };
  const Case cases[] = {
      {"no texts and no pairs: only the message", "texts: ['', '', '', '', '', '']", {}, "POST me/feed message=Hello"},
      {"a placeholder twice", "texts: [null, null, null, '{name} and {name}']", {"Ann and Ann"},
       "POST me/feed message=Hello caption=Ann and Ann"},
      {"no placeholder", "texts: [null, null, null, null, 'Plain']", {"Plain"},
       "POST me/feed message=Hello description=Plain"},
      {"every text and pairs",
       "texts: [is here, 'https://a.test/', 'https://a.test/p.png', '{name}!', 'Go {name}'], pairs: [[A, '1'], [B, '2']]",
       {"Ann Smith is here", "Ann!", "Go Ann"},
       "POST me/feed message=Hello link=https://a.test/ name=Ann Smith is here caption=Ann! description=Go Ann "
       "picture=https://a.test/p.png actions={\"name\":\"A\",\"link\":\"1\"}{\"name\":\"B\",\"link\":\"2\"}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    loadDatums(std::string("post: {class: FacebookPost, index: 0, ") + c.record + "}\n");
    // Connects in the first row only; later rows reuse the link, which is why the request log is
    // cleared separately below.
    if (!service()->isFacebookReady()) connect();
    fake->requests.clear();
    app->setCurrentActivity(home.get());
    // A null target means the player's own feed, hence "me/feed" in the expected lines.
    social_FacebookPost* post = social_FacebookPost::friendPost(nullptr);
    ASSERT_NE(post, nullptr);
    post->message = S("Hello");
    push(post);
    EXPECT_EQ(texts(shown(post)->childAt(0)), c.shown);
    tap(find(shown(post), social_FacebookPost::POST));
    // No waiting is needed: the request is logged during the tap. Going back to the former screen
    // does take the settle below.
    EXPECT_EQ(fake->posts(), std::vector<std::string>{c.sent});
    settle();
    EXPECT_EQ(current(), home.get()) << "a post goes back where it came from";
  }
}

TEST_F(FacebookScreensTest, TwoPostsInARowAndAFailureThatHidesOnATap) {
  loadDatums(POSTS);
  connect();
  social_FacebookPost* post = social_FacebookPost::createProgressPost();
  ASSERT_NE(post, nullptr);
  push(post);
  tap(find(shown(post), social_FacebookPost::POST));
  settle();
  EXPECT_EQ(current(), home.get());
  // The second fails: its message covers the post until tapped, then the player may post again.
  fake->postWorks = false;
  // The same post is shown again without being created anew, so sending it once must not use up
  // its texts.
  push(post);
  tap(find(shown(post), social_FacebookPost::POST));
  EXPECT_EQ(waiting(post), "Facebook could not be reached.");
  post->busyScreen->touchUp(10, 10);
  // Here the tap hides the message and the post stays, unlike on the menu, where a tap on a
  // failure leaves the screen.
  EXPECT_EQ(waiting(post), "");
  EXPECT_EQ(current(), post);
  fake->postWorks = true;
  tap(find(shown(post), social_FacebookPost::POST));
  settle();
  EXPECT_EQ(current(), home.get());
  ASSERT_EQ(fake->posts().size(), 3u);
  // The three are the first post, the refused one and the retry; a failure must not change what is
  // sent next.
  for (const std::string& p : fake->posts()) EXPECT_EQ(p, fake->posts()[0]);
  // Back leaves without posting.
  push(post);
  tap(find(shown(post), social_FacebookPost::BACK));
  settle();
  EXPECT_EQ(current(), home.get());
  EXPECT_EQ(fake->posts().size(), 3u);
}

TEST_F(FacebookScreensTest, TheProgressPostTakesTheStoryPictureAndGoesToTheOwnFeed) {
  loadDatums(POSTS);
  connect();
  // A friend's post first: the progress post must not inherit its target.
  social_FacebookPost::friendPost(S("555"));
  struct Case {
    int32_t progress;
    // Null means that the picture key is missing from the request. Progress 9 lies beyond the
    // three entries, so it takes entry 2, "Not a picture", and sends none.
    const char* picture;
  };
  // Past the table, the last entry; an entry that is no web address is no picture.
  for (const Case c : {Case{0, "https://a.test/0.png"}, Case{1, "https://a.test/1.png"}, Case{2, nullptr}, Case{9, nullptr}}) {
    velmarch_Story::instance = new velmarch_Story();
    velmarch_Story::instance->progress = c.progress;
    fake->requests.clear();
    social_FacebookPost* post = social_FacebookPost::createProgressPost();
    ASSERT_EQ(post, postAt(169));
    push(post);
    tap(find(shown(post), social_FacebookPost::POST));
    settle();
    ASSERT_EQ(fake->posts().size(), 1u);
    // The message table has one entry, so each progress gives "On the march". The record's own
    // link is null, and PROGRESS_LINK is sent in its place.
    EXPECT_EQ(fake->posts()[0], std::string("POST me/feed message=On the march link=") +
                                    social_FacebookPost::PROGRESS_LINK->toUtf8() +
                                    " name=Ann Smith marches on caption=Ann and Ann" +
                                    (c.picture ? std::string(" picture=") + c.picture : std::string()) +
                                    " actions={\"name\":\"Play\",\"link\":\"https://a.test/play\"}");
  }
}

TEST_F(FacebookScreensTest, AnotherAccountShowsItsOwnNamesAndTheRecordKeepsItsPlaceholders) {
  loadDatums(POSTS);
  connect("Ann", "1001");
  social_FacebookPost* post = social_FacebookPost::createProgressPost();
  push(post);
  EXPECT_EQ(texts(shown(post)->childAt(0)), (std::vector<std::string>{"Ann Smith marches on", "Ann and Ann"}));
  back();
  service()->disconnectFacebook();
  // The game session is still open, so this links the second account without signing in again.
  connect("Bea", "2002");
  post = social_FacebookPost::createProgressPost();
  push(post);
  EXPECT_EQ(texts(shown(post)->childAt(0)), (std::vector<std::string>{"Bea Smith marches on", "Bea and Bea"}));
  // text(4) is the fourth entry of the record's texts. Names are filled in for display and sending
  // without being written back; otherwise Ann would remain in the record and show up for Bea.
  EXPECT_EQ(post->text(4)->toUtf8(), "{name} and {name}");
  tap(find(shown(post), social_FacebookPost::POST));
  ASSERT_EQ(fake->posts().size(), 1u);
  EXPECT_NE(fake->posts()[0].find("caption=Bea and Bea"), std::string::npos);
  // Without Facebook names the texts show them as empty, never as "null" (wrapping drops the
  // trailing space).
  service()->facebookName = nullptr;
  service()->facebookAltName = nullptr;
  back();
  // Shown again without createProgressPost, so the texts must be built on entry from the names the
  // service holds at that moment.
  push(post);
  EXPECT_EQ(texts(shown(post)->childAt(0)), (std::vector<std::string>{" marches on", " and"}));
}

TEST_F(FacebookScreensTest, TheCompilerKeepsAPostsSeventhTextOneThing) {
  std::vector<std::string> errors;
  contentc::Content content = contentc::parseContent(
      {{"datums/a.yaml", "p: {class: FacebookPost, texts: [a, null, null, null, null, seventh], pairs: [[x, y]]}\n"}},
      errors);
  // This record gives a sixth text as well as pairs, and the compiler must refuse it.
  EXPECT_FALSE(contentc::compile(content, contentc::Schema::standard(), errors));
  // Emptied so that the second record, whose link is no web address, starts without the errors of
  // the first.
  errors.clear();
  content = contentc::parseContent({{"datums/a.yaml", "p: {class: FacebookPost, texts: [a, 'javascript:x']}\n"}}, errors);
  EXPECT_FALSE(contentc::compile(content, contentc::Schema::standard(), errors));
}

// Ages are in seconds. 90061 is 1 day, 1 hour, 1 minute and 1 second, of which the two largest
// units are shown; 3599 is rounded down to 59 minutes; 0 stands for a friend who has not played.
constexpr const char* FRIENDS =
    R"("friends": [{"uid": "1001", "name": "Me", "age": 10, "score": 5}, )"
    R"({"uid": "2002", "name": "Bo", "age": 90061, "score": 700}, {"uid": "3003", "name": "Cy", "age": 0, "score": 0}, )"
    R"({"uid": "4004", "age": 3599, "score": 12}, {"uid": "12/../me", "name": "Eve", "age": 60, "score": 1}])";

TEST_F(FacebookScreensTest, FriendsAreListedAndAPickOpensTheirPost) {
  loadDatums(POSTS);
  connect();
  data(FRIENDS);
  social_FacebookFriends* friends = social_FacebookFriends::getInstance();
  push(friends);
  EXPECT_EQ(waiting(friends), "Loading your friends...");
  ASSERT_TRUE(waitOutcome(friends));
  EXPECT_EQ(requests(), std::vector<std::string>{"GET /ws/friends"});
  // The player's own row is taken out; a nameless friend shows an empty name.
  EXPECT_EQ(friends->self->name->toUtf8(), "Me");
  // A row's id carries its index in the server's list, not its place on screen. With the player's
  // own entry 0 taken out, Bo is still row 1.
  auto rowOf = [&](int32_t index) { return find(shown(friends), social_SocialActivity::widgetId(2, index)); };
  EXPECT_EQ(rowOf(0), nullptr);
  struct Row {
    int32_t index;
    std::vector<std::string> texts;
  };
  const Row rows[] = {
      {1, {"Bo", "Played 1 day, 1 hour ago", "700"}},
      {2, {"Cy", "Has not played yet", "Invite"}},
      {3, {"", "Played 59 minutes ago", "12"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.index);
    ASSERT_NE(rowOf(r.index), nullptr);
    EXPECT_EQ(texts(rowOf(r.index)), r.texts);
  }
  auto* never = dynamic_cast<kivo_ui_Composite*>(rowOf(2));
  // Walks to the first widget of the row's first child, which holds the name. The casts are not
  // checked, so a change to the row's layout has to be followed here.
  auto* nameWidget = dynamic_cast<kivo_ui_TextWidget*>(dynamic_cast<kivo_ui_Composite*>(never->childAt(0))->childAt(0));
  // The cast makes the comparison unsigned, as a colour with a top byte of FF does not fit a
  // positive int32_t.
  EXPECT_EQ(static_cast<uint32_t>(nameWidget->getColor()), 0xFFAFABA2u);
  // A negative age counts as 0. The wording for a friend who never played is not produced by this
  // function, which gives "0 minutes ago".
  EXPECT_EQ(social_SocialService::formatAge(nullptr, -5)->toUtf8(), "0 minutes ago");

  // A friend whose id is not a number is never posted to.
  tap(rowOf(4));
  settle();
  EXPECT_EQ(current(), friends);
  // A friend who never played can be picked; the post goes to their feed, and coming back
  // keeps the list without asking again.
  server->reset();
  tap(rowOf(2));
  settle();
  auto* post = dynamic_cast<social_FacebookPost*>(current());
  ASSERT_EQ(post, postAt(0));
  tap(find(shown(post), social_FacebookPost::POST));
  settle();
  EXPECT_EQ(current(), friends);
  // The log has not been cleared since connect, so a count of one also proves that the tap on row
  // 4 sent nothing.
  ASSERT_EQ(fake->posts().size(), 1u);
  EXPECT_EQ(fake->posts()[0].rfind("POST 3003/feed ", 0), 0u) << fake->posts()[0];
  EXPECT_EQ(waiting(friends), "");
  EXPECT_TRUE(requests().empty());
  EXPECT_NE(rowOf(1), nullptr);
  // A forged id that reaches the post screen some other way is refused by the service too.
  fake->requests.clear();
  social_FacebookPost::friendPost(S("1/../../me"));
  push(postAt(0));
  tap(find(shown(postAt(0)), social_FacebookPost::POST));
  // The client logs a request before answering it, so an empty log means that the request was
  // stopped before reaching Facebook.
  EXPECT_TRUE(fake->posts().empty());
}

TEST_F(FacebookScreensTest, TheFacebookLeaderboardAsksOnEveryEntryAndRanksByPlace) {
  connect();
  // The ranks sent are 7, 3 and none, yet the board must number its entries 0, 1 and 2 by their
  // place in the list.
  data(R"("friends": [{"uid": "2002", "name": "Bo", "score": 900, "rank": 7}, )"
       R"({"uid": "1001", "name": "Me", "score": 500, "rank": 3}, {"uid": "3003", "name": "Cy", "score": 100}])");
  social_FacebookLeaderboard* board = social_FacebookLeaderboard::getInstance();
  for (int entry = 0; entry < 2; ++entry) {
    SCOPED_TRACE(entry);
    // Empties the request log but keeps the friends set above, so both rounds must show exactly
    // one request and three entries.
    server->reset();
    push(board);
    ASSERT_TRUE(waitOutcome(board));
    EXPECT_EQ(requests(), std::vector<std::string>{"GET /ws/friends"});
    EXPECT_EQ(waiting(board), "");
    ASSERT_NE(board->model->entries, nullptr);
    ASSERT_EQ(board->model->entries->length, 3);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ((*board->model->entries)[i]->rank, i);
    // Entry 1 has the uid 1001, the id that connect linked.
    EXPECT_TRUE((*board->model->entries)[1]->isPlayer);
    // A global page is not this screen's business.
    ArrayRef<social_LeaderboardEntry__ref> other = Array<social_LeaderboardEntry__ref>::make(0);
    // The list passed is empty, so if the board took it the length would drop from 3 to 0. The
    // event is handled within this call, so the next line can check at once.
    service()->fireEvent(social_SocialService::EVENT_LEADERBOARD_LOADED, other.get());
    EXPECT_EQ(board->model->entries->length, 3);
    back();
    EXPECT_EQ(current(), home.get());
  }
  // A failure is one message whose tap leaves.
  server->reset();
  server->ok(R"({"cmd": "script", "path": "/ws/friends", "status": 500, "body": "{}"})");
  push(board);
  ASSERT_TRUE(waitOutcome(board));
  EXPECT_EQ(waiting(board), "Could not reach the server.");
  board->busyScreen->touchUp(10, 10);
  settle();
  EXPECT_EQ(current(), home.get());
}

}  // namespace
