/*
 * Checks what each service operation puts on the wire, which event it ends in, and how replies
 * turn into leaderboard rows, news items and score bookkeeping. Most tests log in, call an
 * operation, pump until its event arrives, then read the event's data, the service's fields or the
 * server's decoded log. Replies prepared with script() stand for one request to that path, after
 * which the server answers normally again. Many cases are table rows sharing one service, so each
 * row clears the recorder first and resets whatever an earlier row may have changed.
 */
#include <algorithm>
#include <functional>
#include <map>

#include "ServiceFixture.h"
#include "framework/core/Application.h"

namespace {

using namespace social_test;
using Service = social_SocialService;

// The decoded request map without its nonce, as "k=v" lines in key order ("k=null" for null).
std::string decoded(kivo_util_ObjectMap* entry, bool& hadNonce, std::string& token) {
  // The cast gives null when the entry has no decoded map; the marker text then fails the
  // comparison readably instead of crashing the test.
  auto* map = dynamic_cast<kivo_util_ObjectMap*>(entry->get(S("map").get()).get());
  if (!map) return "<no map>";
  // Sorting makes the result independent of the order in which the ObjectMap lists its keys.
  std::map<std::string, std::string> sorted;
  ArrayRef<lang_Object__ref> keys = map->keys();
  for (int32_t i = 0; i < keys->length; ++i) {
    if (!(*keys)[i]) continue;
    const std::string k = lang_String::valueOf((*keys)[i].get())->toUtf8();
    lang_Object__ref v = map->get((*keys)[i].get());
    sorted[k] = v ? lang_String::valueOf(v.get())->toUtf8() : "null";
  }
  // The nonce changes with each request, so only its presence can be reported. The token goes out
  // separately to be compared with the current session; a missing token and an empty one both give
  // "".
  hadNonce = sorted.count("nonce") == 1;
  sorted.erase("nonce");
  token = sorted.count("token") ? sorted["token"] : "";
  sorted.erase("token");
  std::string out;
  // For example, a map with value 1234 and board 2 becomes "board=2 value=1234".
  for (const auto& [k, v] : sorted) out += (out.empty() ? "" : " ") + k + "=" + v;
  return out;
}

using OperationsTest = ServiceTest;

// The first request of a client has no session yet, so its map must carry a nonce but no token. A
// value that is null, such as os here, is still sent as a key.
TEST_F(OperationsTest, LoginOnTheWire) {
  service->login();
  ASSERT_EQ(next(), Service::EVENT_LOGGED_IN);
  kivo_util_ObjectList__ref log = server->log();
  ASSERT_EQ(log->size(), 1);
  bool nonce = false;
  std::string token;
  EXPECT_EQ(text(at(log.get(), 0), "method"), "GET");
  EXPECT_EQ(text(at(log.get(), 0), "path"), "/ws/login");
  EXPECT_EQ(decoded(at(log.get(), 0), nonce, token),
            std::string("app=c1 build=c3 device=") + DEVICE_ID + " lang=" + str(kivo_Application::getLanguage()) +
                " model=Test Tablet os=null product=v1 version=b2");
  EXPECT_TRUE(nonce);
  EXPECT_EQ(token, "");
  EXPECT_EQ(text(at(log.get(), 0), "hmac"), "true");
}

// Runs each operation once in a shared session and compares method, path, parameters and event.
// The log is reset per row, so a size of 1 also proves that the operation sent a single request.
TEST_F(OperationsTest, EachOperationOnTheWire) {
  struct Case {
    const char* name;
    std::function<void(Service*)> call;
    const char* method;
    const char* path;
    // Parameters without nonce and token, which are checked on their own. Defaults are left out of
    // queries: board 0 with 10 rows sends only the scope, while board 2 with 25 rows sends both
    // numbers. A score submission names its board even when it is 0.
    const char* pairs;
    int32_t event;
  } cases[] = {
      {"rename", [](Service* s) { s->setPlayerName(S("Zoë 🙂").get()); }, "POST", "/ws/profile", "name=Zoë 🙂",
       Service::EVENT_NAME_CHANGED},
      {"news", [](Service* s) { s->queryNews(); }, "GET", "/ws/news", "", Service::EVENT_NEWS_LOADED},
      {"score", [](Service* s) { s->submitScore(2, 1234); }, "POST", "/ws/scores", "board=2 value=1234",
       Service::EVENT_SCORE_SUBMITTED},
      {"score board 0", [](Service* s) { s->submitScore(0, 7); }, "POST", "/ws/scores", "board=0 value=7",
       Service::EVENT_SCORE_SUBMITTED},
      {"leaderboard 0/10", [](Service* s) { s->queryLeaderboard(0, S("3").get(), 10); }, "GET", "/ws/scores",
       "scope=3", Service::EVENT_LEADERBOARD_LOADED},
      {"leaderboard 2/25", [](Service* s) { s->queryLeaderboard(2, S("3").get(), 25); }, "GET", "/ws/scores",
       "board=2 count=25 scope=3", Service::EVENT_LEADERBOARD_LOADED},
      {"link", [](Service* s) { s->facebookId = S("1001"); s->linkFacebook(); }, "POST", "/ws/profile",
       "fbid=1001", Service::EVENT_FACEBOOK_LINKED},
      {"friends 0", [](Service* s) { s->queryFacebookFriends(0); }, "GET", "/ws/friends", "",
       Service::EVENT_FRIENDS_LOADED},
      {"friends 2", [](Service* s) { s->queryFacebookFriends(2); }, "GET", "/ws/friends", "board=2",
       Service::EVENT_FRIENDS_LOADED},
      {"facebook leaderboard", [](Service* s) { s->queryFacebookLeaderboard(1, S("3").get()); }, "GET",
       "/ws/friends", "board=1 order=score scope=3", Service::EVENT_FACEBOOK_LEADERBOARD_LOADED},
  };
  loggedIn();
  // Taken once before the loop: no row may replace the session, since every request is compared
  // with this token.
  const std::string session = str(service->sessionToken);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server->reset();
    recorder->heard.clear();
    c.call(service.get());
    ASSERT_TRUE(settle(1));
    EXPECT_EQ(recorder->types(), std::vector<int32_t>{c.event});
    kivo_util_ObjectList__ref log = server->log();
    ASSERT_EQ(log->size(), 1);
    bool nonce = false;
    std::string token;
    EXPECT_EQ(text(at(log.get(), 0), "method"), c.method);
    EXPECT_EQ(text(at(log.get(), 0), "path"), c.path);
    EXPECT_EQ(decoded(at(log.get(), 0), nonce, token), c.pairs);
    EXPECT_TRUE(nonce);
    EXPECT_EQ(token, session);
  }
  // The name has a two-byte and a four-byte UTF-8 character, so this shows that both survive the
  // trip through request, reply and storage.
  EXPECT_EQ(str(service->getPlayerName()), "Zoë 🙂");

  // Without a session the Facebook lists still go, without a token.
  service->sessionToken = nullptr;
  server->reset();
  service->queryFacebookFriends(3);
  ASSERT_EQ(next(), Service::EVENT_FRIENDS_FAILED);  // the stand-in knows no session
  bool nonce = false;
  std::string token;
  kivo_util_ObjectList__ref log = server->log();
  ASSERT_EQ(log->size(), 1);
  EXPECT_EQ(decoded(at(log.get(), 0), nonce, token), "board=3");
  EXPECT_EQ(token, "");
}

// There is no loggedIn() here on purpose: the table's calls lack a session and must fail by
// themselves. Their events are checked without pumping, which proves that the answer is given
// inside the call.
TEST_F(OperationsTest, PreconditionsAnswerAtOnceAndSendNothing) {
  struct Case {
    std::function<void(Service*)> call;
    int32_t event;
  } cases[] = {
      {[](Service* s) { s->setPlayerName(S("x").get()); }, Service::EVENT_NAME_FAILED},
      {[](Service* s) { s->queryNews(); }, Service::EVENT_NEWS_FAILED},
      {[](Service* s) { s->submitScore(0, 5); }, Service::EVENT_SCORE_FAILED},
      {[](Service* s) { s->queryLeaderboard(0, S("3").get(), 10); }, Service::EVENT_LEADERBOARD_FAILED},
      {[](Service* s) { s->linkFacebook(); }, Service::EVENT_FACEBOOK_FAILED},
      {[](Service* s) { s->connectFacebook(); }, Service::EVENT_FACEBOOK_FAILED},
      {[](Service* s) { s->postToFacebook(S("me").get(), S("m").get(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                          nullptr); },
       Service::EVENT_FACEBOOK_POST_FAILED},
  };
  for (const Case& c : cases) {
    recorder->heard.clear();
    c.call(service.get());
    EXPECT_EQ(recorder->types(), std::vector<int32_t>{c.event});
  }
  // No score has been reported and there is no session, so there is nothing to submit and the
  // result is false.
  EXPECT_FALSE(service->submitPendingScore(0));
  // Two logins before the reply: one request. A login while logged in: event 2 and nothing sent.
  recorder->heard.clear();
  service->login();
  service->login();
  ASSERT_TRUE(settle(1));
  EXPECT_EQ(recorder->types(), std::vector<int32_t>{Service::EVENT_LOGGED_IN});
  // The third login finds a session and answers within the call, so the second event is there
  // without pumping.
  service->login();
  EXPECT_EQ(recorder->types(), (std::vector<int32_t>{Service::EVENT_LOGGED_IN, Service::EVENT_LOGGED_IN}));
  // Pumps for the full 100 ms, so that a wrongly sent second login would have time to reach the
  // log.
  pumpUntil([] { return false; }, std::chrono::milliseconds(100));
  // The log is not reset anywhere in this test, so a size of 1 covers the table's calls too: none
  // of them sent anything.
  EXPECT_EQ(server->log()->size(), 1);
}

// Each row prepares a 500 reply for one path and expects the operation's own failure event,
// exactly once. The login row has to stay last, because it drops the session the other rows rely
// on.
TEST_F(OperationsTest, FailedTransfersEndInTheFailureEvent) {
  struct Case {
    const char* path;
    std::function<void(Service*)> call;
    int32_t event;
  } cases[] = {
      {"/ws/profile", [](Service* s) { s->setPlayerName(S("x").get()); }, Service::EVENT_NAME_FAILED},
      {"/ws/news", [](Service* s) { s->queryNews(); }, Service::EVENT_NEWS_FAILED},
      {"/ws/scores", [](Service* s) { s->submitScore(0, 5); }, Service::EVENT_SCORE_FAILED},
      {"/ws/scores", [](Service* s) { s->queryLeaderboard(0, S("3").get(), 10); }, Service::EVENT_LEADERBOARD_FAILED},
      {"/ws/profile", [](Service* s) { s->linkFacebook(); }, Service::EVENT_FACEBOOK_FAILED},
      {"/ws/friends", [](Service* s) { s->queryFacebookFriends(0); }, Service::EVENT_FRIENDS_FAILED},
      {"/ws/friends", [](Service* s) { s->queryFacebookLeaderboard(0, S("3").get()); },
       Service::EVENT_FACEBOOK_LEADERBOARD_FAILED},
      {"/ws/login", [](Service* s) { s->sessionToken = nullptr; s->login(); }, Service::EVENT_LOGIN_FAILED},
  };
  // Without a session, calls such as queryNews() would fail before sending and the prepared 500
  // would go unused.
  loggedIn();
  const std::string name = str(service->getPlayerName());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    recorder->heard.clear();
    script(c.path, 500, "{}");
    c.call(service.get());
    ASSERT_TRUE(settle(1));
    EXPECT_EQ(recorder->types(), std::vector<int32_t>{c.event});
  }
  // The rename in the first row failed, so the old name must still be in place: a new name counts
  // only after the server has accepted it.
  EXPECT_EQ(str(service->getPlayerName()), name);
  // A flag left set after the failed login would make later logins wait for a reply that never
  // comes.
  EXPECT_FALSE(service->loginPending);
  // A worker the service did not start, or a code outside 1..3, changes nothing.
  kivo_HTTP__ref foreign = kivo_HTTP::create(kivo_net_HTTPRequest::createGet(S("http://127.0.0.1:1/").get(), nullptr, 0).get(),
                                             new kivo_net_HTTPResponse());
  // The tag is that of a login worker, so the tag alone cannot tell this one from the service's
  // own; it must be recognised as foreign by its identity.
  foreign->setTag(Service::TAG_LOGIN);
  recorder->heard.clear();
  for (int32_t code : {1, 2, 3, 4}) service->handleEvent(code, foreign.get(), nullptr);
  EXPECT_TRUE(recorder->heard.empty());
}

// A reply is accepted only if it repeats the nonce of its request. With two requests under way,
// the login reply must be held against the login's own map and not against the one sent last.
TEST_F(OperationsTest, LoginReplyIsCheckedAgainstItsOwnRequest) {
  // Another request goes out before the login reply is handled: the login still counts.
  service->login();
  service->queryFacebookFriends(0);
  ASSERT_TRUE(settle(2));
  // The friends query left before the session existed and so carried no token; the server refuses
  // it while the login succeeds.
  EXPECT_EQ(recorder->types(), (std::vector<int32_t>{Service::EVENT_LOGGED_IN, Service::EVENT_FRIENDS_FAILED}));
  EXPECT_TRUE(service->isLoggedIn());
}

TEST_F(OperationsTest, ASessionTheServiceNoLongerKnowsIsDropped) {
  // A token together with an identity equal to the client's is enough for isLoggedIn(). Whether
  // the server still knows the token shows only when it is used.
  service->sessionToken = S("stale");
  service->sessionIdentity = service->clientIdentity;
  ASSERT_TRUE(service->isLoggedIn());
  service->queryNews();
  ASSERT_EQ(next(), Service::EVENT_NEWS_FAILED);
  // This check carries the test: with a session still held, login() would answer EVENT_LOGGED_IN
  // without sending, so the event below would not prove a new login.
  EXPECT_FALSE(service->isLoggedIn());
  service->login();
  EXPECT_EQ(next(), Service::EVENT_LOGGED_IN);
}

// Follows the pending and best score of two boards through overlapping submissions. A successful
// reply may raise the best score to the value it carried, but may clear the pending one only if
// nothing higher has come in since.
TEST_F(OperationsTest, ScoresAreClearedOnlyBySubmissionsThatCarriedThem) {
  loggedIn();
  service->reportScore(0, 800);
  // Lower than the pending 800, so it is dropped: a board keeps only its highest unsent score.
  service->reportScore(0, 500);
  EXPECT_EQ((*service->pendingScores)[0], 800);
  ASSERT_TRUE(service->submitPendingScore(0));
  // A higher score arrives while 800 is in flight, and another board's submission overlaps.
  service->reportScore(0, 900);
  service->reportScore(1, 300);
  // A direct submission also settles the pending score of its board when it carries that value:
  // board 1 goes from 300 pending to 0, and board 0 is left alone.
  service->submitScore(1, 300);
  ASSERT_TRUE(settle(2));
  EXPECT_EQ(recorder->types(), (std::vector<int32_t>{Service::EVENT_SCORE_SUBMITTED, Service::EVENT_SCORE_SUBMITTED}));
  EXPECT_EQ((*service->bestScores)[0], 800);
  // The reply was for 800, so 800 becomes the best score, but the 900 reported meanwhile is still
  // unsent and must stay pending.
  EXPECT_EQ((*service->pendingScores)[0], 900);
  EXPECT_EQ((*service->bestScores)[1], 300);
  EXPECT_EQ((*service->pendingScores)[1], 0);
  // A failed submission keeps the score for later.
  script("/ws/scores", 503, "");
  ASSERT_TRUE(service->submitPendingScore(0));
  ASSERT_EQ(next(), Service::EVENT_SCORE_FAILED);
  EXPECT_EQ((*service->pendingScores)[0], 900);
  ASSERT_TRUE(service->submitPendingScore(0));
  ASSERT_EQ(next(), Service::EVENT_SCORE_SUBMITTED);
  EXPECT_EQ((*service->bestScores)[0], 900);
  EXPECT_EQ((*service->pendingScores)[0], 0);
  // Equal to the best score already submitted, so it is not worth sending again and does not
  // become pending.
  service->reportScore(0, 900);
  EXPECT_FALSE(service->hasPendingScore(0));
  service->reportScore(7, 100);  // no such board
  // Numbers outside the range of boards on either side must be ignored, since the scores are kept
  // in arrays indexed by board.
  service->reportScore(-1, 100);
}

// Shows how tolerant the row parser is. The reply must be a list; an object or unparsable text
// fails the whole query. Inside a list nothing is dropped: an element that is not an object still
// yields a row, filled with defaults, so the row count matches the reply.
TEST_F(OperationsTest, LeaderboardRows) {
  struct Case {
    const char* reply;
    int32_t event;
    // Defaults are rank -1, score 0, age 0, no name and not the player. Numeric text is read as a
    // number ("250" gives 250), a fraction such as 1.5 falls back to 0, and a numeric name 12
    // becomes the text "12".
    std::vector<std::string> rows;  // "rank score age name player"
    // A row marked "me" that has a name also renames the local player; one without a name leaves
    // the old name alone.
    const char* nameAfter;
  } cases[] = {
      {"[]", Service::EVENT_LEADERBOARD_LOADED, {}, "Ann"},
      {R"([{"rank": 1, "score": "250", "age": 30, "name": "Bo"}, {}])", Service::EVENT_LEADERBOARD_LOADED,
       {"1 250 30 Bo 0", "-1 0 0 <null> 0"}, "Ann"},
      {R"([7, null, "x", [1]])", Service::EVENT_LEADERBOARD_LOADED,
       {"-1 0 0 <null> 0", "-1 0 0 <null> 0", "-1 0 0 <null> 0", "-1 0 0 <null> 0"}, "Ann"},
      {R"([{"me": 1, "name": "Ann B.", "rank": "4", "score": 9}])", Service::EVENT_LEADERBOARD_LOADED,
       {"4 9 0 Ann B. 1"}, "Ann B."},
      {R"([{"me": 1, "rank": 2}])", Service::EVENT_LEADERBOARD_LOADED, {"2 0 0 <null> 1"}, "Ann"},
      {R"([{"rank": "x", "score": 1.5, "name": 12}])", Service::EVENT_LEADERBOARD_LOADED, {"-1 0 0 12 0"}, "Ann"},
      {R"({"rows": []})", Service::EVENT_LEADERBOARD_FAILED, {}, "Ann"},
      {"oops", Service::EVENT_LEADERBOARD_FAILED, {}, "Ann"},
  };
  loggedIn();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    recorder->heard.clear();
    // Put back for each row, because a row marked "me" may have changed it.
    service->playerName = S("Ann");
    script("/ws/scores", 200, c.reply);
    service->queryLeaderboard(0, S("3").get(), 10);
    ASSERT_TRUE(settle(1));
    ASSERT_EQ(recorder->types(), std::vector<int32_t>{c.event});
    EXPECT_EQ(str(service->getPlayerName()), c.nameAfter);
    if (c.event != Service::EVENT_LEADERBOARD_LOADED) {
      // A failure event carries no data, so there are no rows to compare and the loop moves on.
      EXPECT_FALSE(recorder->heard[0].data);
      continue;
    }
    auto* rows = dynamic_cast<Array<social_LeaderboardEntry__ref>*>(recorder->heard[0].data.get());
    ASSERT_TRUE(rows);
    std::vector<std::string> got;
    for (int32_t i = 0; i < rows->length; ++i) {
      const social_LeaderboardEntry* e = (*rows)[i].get();
      got.push_back(std::to_string(e->rank) + " " + std::to_string(e->score) + " " + std::to_string(e->age) + " " +
                    str(e->name) + " " + std::to_string(e->isPlayer));
      // Rows of the ordinary leaderboard have no id; only the Facebook lists fill it in from
      // "uid".
      EXPECT_FALSE(e->id);
    }
    EXPECT_EQ(got, c.rows);
  }
}

// Both Facebook queries share a path and a row format, so the same reply goes through each of
// them. Rank is the zero-based position in the reply, not a field the server sends.
TEST_F(OperationsTest, FacebookListRowsAreRankedByPosition) {
  loggedIn();
  // The row whose uid equals this id is the player's own. The reply gives 22 as a number, so it
  // has to be compared as text to match.
  service->facebookId = S("22");
  for (int32_t tag : {Service::TAG_FRIENDS, Service::TAG_FACEBOOK_LEADERBOARD}) {
    recorder->heard.clear();
    script("/ws/friends", 200, R"([{"uid": "11", "name": "Cy", "score": 5, "age": 9}, {"uid": 22}, 3])");
    if (tag == Service::TAG_FRIENDS) {
      service->queryFacebookFriends(0);
    } else {
      service->queryFacebookLeaderboard(0, S("3").get());
    }
    ASSERT_TRUE(settle(1));
    ASSERT_EQ(recorder->types(), std::vector<int32_t>{tag == Service::TAG_FRIENDS ? Service::EVENT_FRIENDS_LOADED
                                                                                  : Service::EVENT_FACEBOOK_LEADERBOARD_LOADED});
    auto* rows = dynamic_cast<Array<social_LeaderboardEntry__ref>*>(recorder->heard[0].data.get());
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->length, 3);
    std::vector<std::string> got;
    for (int32_t i = 0; i < 3; ++i) {
      const social_LeaderboardEntry* e = (*rows)[i].get();
      got.push_back(str(e->id) + " " + str(e->name) + " " + std::to_string(e->rank) + " " + std::to_string(e->score) +
                    " " + std::to_string(e->age) + " " + std::to_string(e->isPlayer));
    }
    // The third element is the bare number 3: it keeps its place as rank 2, with no id, no name
    // and zeros elsewhere.
    EXPECT_EQ(got, (std::vector<std::string>{"11 Cy 0 5 9 0", "22 <null> 1 0 0 1", "<null> <null> 2 0 0 0"}));
  }
  // An object where a list is expected counts as a failure, even though the transfer itself
  // succeeded with status 200.
  script("/ws/friends", 200, "{}");
  recorder->heard.clear();
  service->queryFacebookLeaderboard(0, S("3").get());
  EXPECT_EQ(next(), Service::EVENT_FACEBOOK_LEADERBOARD_FAILED);
}

// Checks how the server's relative ages become absolute times, which items count as seen, and
// which addresses are kept.
TEST_F(OperationsTest, NewsItems) {
  loggedIn();
  const int64_t now = 1800000000000;
  // An item's time is the current time minus its age, so exact comparisons need a clock that
  // stands still.
  holdClock(now);
  service->newsSeenTime = now - 3600 * 1000;
  // The second piece uses the delimiter j because its text contains a parenthesis followed by a
  // quote, which would end a plain raw string early.
  script("/ws/news", 200,
         R"([{"age": 2592000, "link": "https://example.com/a", "headline": "Old", "message": "a|b", "picture": "http://127.0.0.1:9/p.png"},)"
         R"j( {"age": 3600, "link": "javascript:alert(1)", "picture": "file:///etc/passwd"},)j"
         R"( {"age": 0}, 5, {"age": -10, "link": "HTTP://EXAMPLE.COM/"}])");
  service->queryNews();
  ASSERT_EQ(next(), Service::EVENT_NEWS_LOADED);
  auto* items = dynamic_cast<Array<social_NewsEntry__ref>*>(recorder->heard[0].data.get());
  ASSERT_TRUE(items);
  ASSERT_EQ(items->length, 5);
  // Time is now minus age * 1000, so an age of -10 gives now + 10000. An item is seen when its
  // time is not later than newsSeenTime, here one hour before now. Links and pictures keep only
  // http and https addresses, whatever the case of the scheme; others become null. The bare 5 in
  // the reply becomes an item of age 0 with no addresses.
  struct Want {
    int64_t time;
    bool seen;
    const char* link;
    const char* picture;
  } want[] = {
      {now - 2592000LL * 1000, true, "https://example.com/a", "http://127.0.0.1:9/p.png"},
      {now - 3600 * 1000, true, "<null>", "<null>"},  // the same time as the seen mark is seen
      {now, false, "<null>", "<null>"},
      {now, false, "<null>", "<null>"},
      {now + 10000, false, "HTTP://EXAMPLE.COM/", "<null>"},
  };
  for (int32_t i = 0; i < 5; ++i) {
    const social_NewsEntry* e = (*items)[i].get();
    EXPECT_EQ(e->time, want[i].time) << i;
    EXPECT_EQ(e->seen, want[i].seen) << i;
    EXPECT_EQ(str(e->link), want[i].link) << i;
    EXPECT_EQ(str(e->picture), want[i].picture) << i;
  }
  EXPECT_EQ(str((*items)[0]->title), "Old");
  EXPECT_EQ(str((*items)[0]->message), "a|b");
  // News seen later than now: an item of age 0 is seen too.
  service->newsSeenTime = now + 1;
  recorder->heard.clear();
  script("/ws/news", 200, R"([{"age": 0}])");
  service->queryNews();
  ASSERT_EQ(next(), Service::EVENT_NEWS_LOADED);
  items = dynamic_cast<Array<social_NewsEntry__ref>*>(recorder->heard[0].data.get());
  // The length is read only if the cast gave an array, since && stops at a null pointer.
  ASSERT_TRUE(items && items->length == 1);
  EXPECT_TRUE((*items)[0]->seen);
  recorder->heard.clear();
  script("/ws/news", 200, "[]");
  service->queryNews();
  ASSERT_EQ(next(), Service::EVENT_NEWS_LOADED);
  items = dynamic_cast<Array<social_NewsEntry__ref>*>(recorder->heard[0].data.get());
  ASSERT_TRUE(items);
  // An empty list is a success with an empty array, not a null one, so listeners can take the
  // length at once.
  EXPECT_EQ(items->length, 0);
  service->markNewsSeen();
  // The stored mark is the held current time, although newsSeenTime had been set one millisecond
  // beyond it.
  EXPECT_EQ(service->getStoredTime(), now);
}

// Below a day a single unit is shown, rounded down: 3599 seconds are 59 minutes. From a day on a
// second unit always follows, hours if there is at least one and otherwise minutes, even 0. So
// 90061 seconds, a day plus 3661, give "1 day, 1 hour", and 86460 give "1 day, 1 minute". Negative
// ages count as 0. The largest value is 24855 days with 11647 seconds left over, hence 3 hours.
TEST(FormatAgeTest, Table) {
  struct Case {
    const char* prefix;
    int32_t seconds;
    const char* shown;
  } cases[] = {
      {nullptr, 0, "0 minutes ago"},        {nullptr, 59, "0 minutes ago"},
      {nullptr, 60, "1 minute ago"},        {nullptr, 3599, "59 minutes ago"},
      {nullptr, 3600, "1 hour ago"},        {nullptr, 7200, "2 hours ago"},
      {nullptr, 86400, "1 day, 0 minutes ago"}, {nullptr, 90061, "1 day, 1 hour ago"},
      {nullptr, 86460, "1 day, 1 minute ago"},  {nullptr, 2 * 86400 + 5 * 3600, "2 days, 5 hours ago"},
      {nullptr, -5, "0 minutes ago"},       {"Posted", 120, "Posted 2 minutes ago"},
      {nullptr, INT32_MAX, "24855 days, 3 hours ago"},
  };
  for (const Case& c : cases) {
    // A null prefix adds nothing, not even a leading space; the seconds are printed to identify a
    // failing row.
    EXPECT_EQ(str(Service::formatAge(c.prefix ? S(c.prefix).get() : nullptr, c.seconds)), c.shown) << c.seconds;
  }
}

}  // namespace
