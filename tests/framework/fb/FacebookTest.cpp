#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/fb/FacebookService.h"
#include "framework/fb/LoginHandlerExternal.h"
#include "framework/fb/RequestHandler.h"
#include "framework/net/URLUtils.h"
#include "runtime/IllegalStateException.h"
#include "native/platform/host.h"
#include "support/EventRecorder.h"
#include "support/Expect.h"
#include "support/FakeClock.h"
#include "support/Pump.h"
#include "support/StandIn.h"
#include "support/WebServiceTest.h"

namespace {

// A reference, so assigning to it moves the clock that the code under test reads.
int64_t& fakeNow = fakeClockMillis;

// Requests in the stand-in's log whose path is this one.
int countPath(kivo_util_ObjectList* log, const std::string& path) {
  int n = 0;
  for (int32_t i = 0; i < log->size(); ++i) {
    auto* m = dynamic_cast<kivo_util_ObjectMap*>(log->get(i).get());
    if (kivo_net_JSONUtils::getStringOr(m, S("path").get())->toUtf8() == path) ++n;
  }
  return n;
}

// The pointer holds no reference of its own, so the caller must keep the log alive while using the
// entry.
kivo_util_ObjectMap* entry(kivo_util_ObjectList* log, int32_t i) {
  return dynamic_cast<kivo_util_ObjectMap*>(log->get(i).get());
}

// A missing field reads as "<null>", which keeps it apart from an empty one.
std::string field(kivo_util_ObjectMap* m, const char* key) {
  lang_String__ref s = kivo_net_JSONUtils::getStringOr(m, S(key).get());
  return s ? s->toUtf8() : "<null>";
}

class FacebookTest : public WebServiceTest {
 protected:
  // The order matters: the base class provides the server, configure takes its settings and
  // returns the app id, and create needs that id.
  void SetUp() override {
    WebServiceTest::SetUp();
    holdClock(1700000000000);
    appId = kivo_fb_FacebookService::configure(server->settings());
    fb = kivo_fb_FacebookService::create(appId.get());
    fb->addListener(recorder.get());
  }
  void TearDown() override {
    fb->removeListener(recorder.get());
    fb = nullptr;
    kivo_fb_FacebookService::configure(kv_settings());
    WebServiceTest::TearDown();
  }

  // The cast is unchecked and holds only as long as the service uses the external login handler.
  kivo_fb_LoginHandlerExternal* handler() { return static_cast<kivo_fb_LoginHandlerExternal*>(fb->getLoginHandler()); }

  // The state text of the last page address opened.
  static std::string lastState() {
    const std::vector<std::string> links = kvplat_invoked_links();
    if (links.empty()) return {};
    const std::string& l = links.back();
    // The poll address sits inside the page address as an encoded redirect, so its "?state="
    // appears as "%3fstate%3d". The state runs to the next plain "&", where a scope may follow, or
    // to the end.
    const std::string marker = "%3fstate%3d";
    const size_t at = l.find(marker);
    if (at == std::string::npos) return {};
    const size_t end = l.find('&', at);
    return l.substr(at + marker.size(), end == std::string::npos ? std::string::npos : end - at - marker.size());
  }

  // Logs in with the stand-in granting token for the attempt's state.
  void loginWith(const std::string& token, int64_t expiry) {
    // Must come before the grant, because the login creates the state that the grant names.
    fb->login(nullptr);
    server->ok("{\"cmd\": \"grant\", \"state\": \"" + lastState() + "\", \"token\": \"" + token +
               "\", \"expiry\": " + std::to_string(expiry) + "}");
    // 5000 ms is past the poll delay of 4000, so the next step may fetch.
    fakeNow += 5000;
    // A failed assertion here leaves only this helper, not the test that called it.
    ASSERT_TRUE(pumpUntil([&] { return !recorder->heard.empty(); }));
    ASSERT_EQ(recorder->heard.back().type, kivo_fb_GenericService::EVENT_LOGIN_DONE);
    // Lets the calling test count only the events it causes itself.
    recorder->heard.clear();
  }

  // Waits up to 10 seconds for at least this many events, then a little longer so that a surplus
  // one shows up too. The result only says that enough came; callers check the exact count
  // themselves.
  bool settle(size_t events) {
    const bool got = pumpUntil([&] { return recorder->heard.size() >= events; }, std::chrono::seconds(10));
    pumpUntil([] { return false; }, std::chrono::milliseconds(150));  // nothing more may come
    return got;
  }

  lang_String__ref appId;
  kivo_fb_GenericService__ref fb;
  Ref<EventRecorder> recorder = new EventRecorder();
};

// A token is valid when it is not empty and its expiry is either 0, meaning none, or strictly
// later than now. An expiry equal to the clock has already run out.
TEST_F(FacebookTest, TokenValidityFollowsTheClock) {
  struct Case {
    const char16_t* token;
    int64_t expiryFromNow;  // INT64_MIN: expiry 0
    bool valid;
  } cases[] = {
      {u"T", INT64_MIN, true}, {u"T", 0, false}, {u"T", 1, true}, {u"T", -1, false}, {u"", INT64_MIN, false},
  };
  for (const Case& c : cases) {
    fb->accessToken = lang_String::literal(c.token);
    // The marker is needed because an offset of 0 already stands for an expiry of exactly now.
    fb->expiry = c.expiryFromNow == INT64_MIN ? 0 : fakeNow + c.expiryFromNow;
    EXPECT_EQ(fb->isTokenValid(), c.valid) << fb->expiry - fakeNow;
  }
  fb->accessToken = nullptr;
  fb->expiry = 0;
  EXPECT_FALSE(fb->isTokenValid());
}

TEST_F(FacebookTest, LoginWithAValidTokenAnswersAtOnceAndOpensNoPage) {
  fb->accessToken = S("T");
  const size_t opened = kvplat_invoked_links().size();
  fb->login(nullptr);
  // Nothing is pumped before this, so the event must be fired within login itself.
  ASSERT_EQ(recorder->heard.size(), 1u);
  EXPECT_EQ(recorder->heard[0].type, kivo_fb_GenericService::EVENT_LOGIN_DONE);
  EXPECT_EQ(kvplat_invoked_links().size(), opened);
  EXPECT_EQ(fb->busy, 0);
}

TEST_F(FacebookTest, PageAddressCarriesTheRedirectOnceAndPermissionsOnlyWhenGiven) {
  // The second round logs in while the first attempt is still open, so it also shows that no scope
  // or state is carried over.
  for (const char* permissions : {static_cast<const char*>(nullptr), "email,publish"}) {
    fb->login(permissions ? S(permissions).get() : nullptr);
    const std::string page = kvplat_invoked_links().back();
    const std::string poll = handler()->pollUrl->toUtf8();
    const std::string state = lastState();
    EXPECT_EQ(poll, server->url("/fb/token?state=") + state);
    // 32 lower-case hex digits.
    EXPECT_EQ(state.size(), 32u);
    EXPECT_EQ(state.find_first_not_of("0123456789abcdef"), std::string::npos);
    std::string encodedPoll;
    kivo_TextBuffer__ref b = new kivo_TextBuffer(64);
    kivo_net_URLUtils::encode(b.get(), handler()->pollUrl.get());
    encodedPoll = b->toString()->toUtf8();
    std::string expected = server->url("/fb/login?") + "client_id=4242&redirect_uri=" + encodedPoll;
    if (permissions) expected += "&scope=email%2cpublish";
    EXPECT_EQ(page, expected);
    // The first and last match being the same place means that the redirect appears once.
    EXPECT_EQ(page.find(encodedPoll), page.rfind(encodedPoll));
    // The state says nothing of the device.
    EXPECT_EQ(page.find("0123456789abcdef0123456789abcdef"), std::string::npos);
  }
  // No reply has been fetched for either login, so the service still counts as busy.
  EXPECT_TRUE(fb->busy);
}

TEST_F(FacebookTest, OneTokenFetchOncePollDelayHasPassed) {
  // Back after 1 s: the fetch waits for 4000 ms. Back after a minute: the first step fetches.
  for (int64_t back : {1000, 60000}) {
    server->reset();
    recorder->heard.clear();
    const int64_t opened = fakeNow;
    fb->login(nullptr);
    fakeNow = opened + back;
    kivo_Platform::runPosted();
    if (back < kivo_fb_LoginHandlerExternal::POLL_DELAY_MS) {
      EXPECT_TRUE(handler()->waiting);
      // One millisecond short of the delay must still wait, while the exact delay is enough to
      // fetch.
      fakeNow = opened + kivo_fb_LoginHandlerExternal::POLL_DELAY_MS - 1;
      kivo_Platform::runPosted();
      EXPECT_TRUE(handler()->waiting);
      fakeNow = opened + kivo_fb_LoginHandlerExternal::POLL_DELAY_MS;
      kivo_Platform::runPosted();
    }
    EXPECT_FALSE(handler()->waiting) << back;
    // The waiting flag drops when the fetch starts, before its reply, so the event has to be
    // pumped for.
    ASSERT_TRUE(settle(1));
    EXPECT_EQ(recorder->heard.size(), 1u);
    // Counted after settle's extra wait, so a repeated fetch would be seen.
    EXPECT_EQ(countPath(server->log().get(), "/fb/token"), 1) << back;
    fakeNow += 100000;
  }
}

// By the time of the pump the first attempt is 6000 ms old and the second 5000, so both would be
// due. One fetch in the log shows that the first was dropped, and the token shows that the second
// state was used.
TEST_F(FacebookTest, ASecondLoginSupersedesTheFirst) {
  fb->login(nullptr);
  const std::string first = lastState();
  fakeNow += 1000;
  fb->login(nullptr);
  const std::string second = lastState();
  EXPECT_NE(first, second);
  server->ok("{\"cmd\": \"grant\", \"state\": \"" + second + "\", \"token\": \"TOK2\", \"expiry\": 0}");
  fakeNow += 5000;
  ASSERT_TRUE(settle(1));
  ASSERT_EQ(recorder->heard.size(), 1u);
  EXPECT_EQ(recorder->heard[0].type, kivo_fb_GenericService::EVENT_LOGIN_DONE);
  EXPECT_EQ(fb->getAccessToken()->toUtf8(), "TOK2");
  EXPECT_EQ(countPath(server->log().get(), "/fb/token"), 1);
}

TEST_F(FacebookTest, EveryTokenReplyEndsInExactlyOneEvent) {
  struct Case {
    const char* name;
    int status;
    const char* body;
    int32_t event;
  } cases[] = {
      {"ok", 200, R"({"access_token": "TOK", "expires": 1800000000000})", kivo_fb_GenericService::EVENT_LOGIN_DONE},
      {"token missing", 200, R"({"expires": 0})", kivo_fb_GenericService::EVENT_LOGIN_FAILED},
      {"expiry -1", 200, R"({"access_token": "TOK", "expires": -1})", kivo_fb_GenericService::EVENT_LOGIN_FAILED},
      {"empty object", 200, "{}", kivo_fb_GenericService::EVENT_LOGIN_FAILED},
      {"list", 200, "[]", kivo_fb_GenericService::EVENT_LOGIN_FAILED},
      {"garbage", 200, "garbage", kivo_fb_GenericService::EVENT_LOGIN_FAILED},
      {"404", 404, R"({"access_token": "TOK", "expires": 0})", kivo_fb_GenericService::EVENT_LOGIN_FAILED},
      {"refused port", 0, "", kivo_fb_GenericService::EVENT_LOGIN_FAILED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder->heard.clear();
    // A token left by an earlier case would make login answer at once without any fetch.
    fb->clearToken();
    if (c.status == 0) {
      // Nothing listens on this port, so the connection itself fails and there is no HTTP status
      // at all.
      kivo_fb_LoginHandlerExternal::TOKEN_URL =
          S(("http://127.0.0.1:" + std::to_string(StandIn::refusedPort()) + "/fb/token?state=").c_str());
    } else {
      // Set again for each case, since the address is static and another case may have changed it.
      kivo_fb_LoginHandlerExternal::TOKEN_URL = S(server->url("/fb/token?state=").c_str());
      // toJSON turns the body into a quoted JSON string, so that even a malformed body travels
      // intact inside the command.
      server->ok("{\"path\": \"/fb/token\", \"status\": " + std::to_string(c.status) +
                 ", \"body\": " + kivo_net_JSONUtils::toJSON(S(c.body))->toUtf8() + "}");
    }
    fb->login(nullptr);
    // Deferred: nothing before a frame step.
    EXPECT_TRUE(recorder->heard.empty());
    fakeNow += 5000;
    ASSERT_TRUE(settle(1));
    ASSERT_EQ(recorder->heard.size(), 1u);
    EXPECT_EQ(recorder->heard[0].type, c.event);
    EXPECT_EQ(recorder->heard[0].text(), "<null>");
    EXPECT_EQ(fb->busy, 0);
    // The 404 case carries a usable token in its body, and it must still be ignored. The
    // successful one expires at 1800000000000, well after the held clock.
    EXPECT_EQ(fb->isTokenValid(), c.event == kivo_fb_GenericService::EVENT_LOGIN_DONE);
  }
}

TEST_F(FacebookTest, LogoutFiresNothingAndTheNextLoginOpensThePageAgain) {
  loginWith("TOK", 0);
  EXPECT_EQ(fb->getAccessToken()->toUtf8(), "TOK");
  fb->logout();
  EXPECT_TRUE(recorder->heard.empty());
  EXPECT_FALSE(fb->getAccessToken());
  const size_t opened = kvplat_invoked_links().size();
  fb->login(nullptr);
  // The token had no expiry, so without the logout this login would have answered at once and
  // opened nothing.
  EXPECT_EQ(kvplat_invoked_links().size(), opened + 1);
  EXPECT_TRUE(recorder->heard.empty());
}

TEST_F(FacebookTest, PairLayoutOfGraphRequests) {
  auto callerPairs = [](int n) {
    // A flat list: the name of pair i is at 2i and its value at 2i + 1.
    ArrayRef<lang_String__ref> a = Array<lang_String__ref>::make(2 * n);
    for (int i = 0; i < n; ++i) {
      (*a)[2 * i] = lang_String::fromUtf8("k" + std::to_string(i));
      (*a)[2 * i + 1] = lang_String::fromUtf8("v" + std::to_string(i));
    }
    return a;
  };
  struct Case {
    const char* token;
    int callers;
    int pairs;  // -1: refused
  } cases[] = {{nullptr, 0, 1}, {"T", 0, 2}, {nullptr, 31, 32}, {"T", 30, 32}, {"T", 31, -1}, {nullptr, 32, -1}};
  // The limit is 32 pairs, counting the format pair and, if there is one, the token pair. With a
  // token 30 caller pairs just fit, while 31 would make 33 and are refused.
  for (const Case& c : cases) {
    int32_t pairs = 0;
    ArrayRef<lang_String__ref> list =
        kivo_fb_RequestHandler::buildPairs(c.token ? S(c.token).get() : nullptr, callerPairs(c.callers).get(), c.callers, pairs);
    if (c.pairs < 0) {
      EXPECT_FALSE(list) << c.callers;
      continue;
    }
    ASSERT_TRUE(list);
    EXPECT_EQ(pairs, c.pairs);
    EXPECT_EQ(list->length, 2 * c.pairs);
    EXPECT_EQ((*list)[0]->toUtf8(), "format");
    // The token is the second pair, so its value is at index 3; caller pairs come after it in
    // their own order. For T and 30 callers the last value is v29 at index 63.
    if (c.token) {
      EXPECT_EQ((*list)[3]->toUtf8(), c.token);
    }
    if (c.callers) {
      EXPECT_EQ((*list)[2 * c.pairs - 1]->toUtf8(), "v" + std::to_string(c.callers - 1));
    }
  }
  // A caller count beyond the array is refused as well.
  int32_t pairs = 0;
  EXPECT_FALSE(kivo_fb_RequestHandler::buildPairs(nullptr, callerPairs(1).get(), 2, pairs));

  // On the wire: a longer request leaves nothing for a shorter one; too many pairs fail at once.
  fb->accessToken = S("T");
  fb->request(S("me").get(), S("GET").get(), callerPairs(3).get(), 3);
  // Waiting for each event before the next request fixes the order of the server's log.
  ASSERT_TRUE(settle(1));
  fb->request(S("me").get(), S("GET").get(), callerPairs(1).get(), 1);
  ASSERT_TRUE(settle(2));
  fb->request(S("me").get(), S("GET").get(), callerPairs(31).get(), 31);
  // Asserted without pumping, as a refusal fires its event inside the call. The log below still
  // has two entries, so nothing was sent.
  ASSERT_EQ(recorder->heard.size(), 3u);
  EXPECT_EQ(recorder->heard[2].type, kivo_fb_GenericService::EVENT_REQUEST_FAILED);
  kivo_util_ObjectList__ref log = server->log();
  ASSERT_EQ(log->size(), 2);
  EXPECT_EQ(field(entry(log.get(), 0), "query"), "format=json&access_token=T&k0=v0&k1=v1&k2=v2");
  EXPECT_EQ(field(entry(log.get(), 1), "query"), "format=json&access_token=T&k0=v0");
}

TEST_F(FacebookTest, MethodAndErrorReplies) {
  fb->accessToken = S("T");
  ArrayRef<lang_String__ref> pair = Array<lang_String__ref>::make(2);
  (*pair)[0] = S("message");
  (*pair)[1] = S("hi there");
  fb->request(S("me/feed").get(), S("POST").get(), pair.get(), 1);
  fb->request(S("me").get(), S("post").get(), nullptr, 0);  // not the POST text: a GET
  ASSERT_TRUE(settle(2));
  kivo_util_ObjectList__ref log = server->log();
  ASSERT_EQ(log->size(), 2);
  EXPECT_EQ(field(entry(log.get(), 0), "method"), "POST");
  // For a POST the same pairs travel in the body and not in the query, with a space encoded as +.
  EXPECT_EQ(field(entry(log.get(), 0), "body"), "format=json&access_token=T&message=hi+there");
  EXPECT_EQ(field(entry(log.get(), 1), "method"), "GET");
  EXPECT_EQ(recorder->heard[0].type, kivo_fb_GenericService::EVENT_REQUEST_DONE);
  EXPECT_EQ(recorder->heard[0].text(), R"({"id": "post1"})");

  // The failure text is the error's type when the reply has an error object with one, and
  // otherwise the raw body. Of these replies only OAuthException discards the token.
  struct Case {
    const char* body;
    bool tokenKept;
    const char* failure;
  } cases[] = {
      {R"({"error": {"type": "OAuthException", "message": "x"}})", false, "OAuthException"},
      {R"({"error": {"type": "GraphMethodException", "message": "x"}})", true, "GraphMethodException"},
      {R"({"error": "plain"})", true, R"({"error": "plain"})"},
      {"not json at all", true, "not json at all"},
      {"[1, 2]", true, "[1, 2]"},
  };
  for (const Case& c : cases) {
    recorder->heard.clear();
    // Set again each time, because the OAuthException case clears it.
    fb->accessToken = S("T");
    server->ok("{\"path\": \"/graph/me\", \"status\": 400, \"body\": " +
               kivo_net_JSONUtils::toJSON(S(c.body))->toUtf8() + "}");
    fb->request(S("me").get(), S("GET").get(), nullptr, 0);
    ASSERT_TRUE(settle(1));
    ASSERT_EQ(recorder->heard.size(), 1u);
    EXPECT_EQ(recorder->heard[0].type, kivo_fb_GenericService::EVENT_REQUEST_FAILED);
    EXPECT_EQ(recorder->heard[0].text(), c.failure);
    EXPECT_EQ(fb->getAccessToken() != nullptr, c.tokenKept) << c.body;
  }
}

// The reply to a is held back by 0.2 seconds and b's is not, yet the events must come in the order
// of the requests, each with its own body.
TEST_F(FacebookTest, OverlappingRequestsEachReportTheirOwnBody) {
  fb->accessToken = S("T");
  server->ok(R"({"path": "/graph/a", "status": 200, "body": "first", "delay": 0.2})");
  server->ok(R"({"path": "/graph/b", "status": 200, "body": "second"})");
  fb->request(S("a").get(), S("GET").get(), nullptr, 0);
  fb->request(S("b").get(), S("GET").get(), nullptr, 0);
  ASSERT_TRUE(settle(2));
  ASSERT_EQ(recorder->heard.size(), 2u);
  EXPECT_EQ(recorder->heard[0].text(), "first");
  EXPECT_EQ(recorder->heard[1].text(), "second");
}

TEST_F(FacebookTest, AddressesMustBeSecure) {
  struct Case {
    const char* url;
    bool ok;
  } cases[] = {{"https://graph.example.com/", true}, {"http://127.0.0.1:8080/x", true}, {"http://[::1]:80/", true},
               {"http://localhost/x", true},         {"http://example.com/", false},    {"ftp://127.0.0.1/", false},
               {"http://127.0.0.1@evil.example/", false}, {"https://", false}};
  for (const Case& c : cases) EXPECT_EQ(kivo_fb_FacebookService::isSecureUrl(S(c.url).get()), c.ok) << c.url;
  kv_settings s;
  s.set("facebook.graphUrl", "http://graph.example.com/");
  // A bad address is refused at configuration, before any request could use it.
  KV_EXPECT_THROW(kivo_fb_FacebookService::configure(s), lang_IllegalStateException);
  // Empty settings are not an error: configure returns null in place of an app id.
  EXPECT_FALSE(kivo_fb_FacebookService::configure(kv_settings()));
}

}  // namespace
