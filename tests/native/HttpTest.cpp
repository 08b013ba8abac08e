/*
 * Runs real transfers through native_http_perform against scripted StandIn servers, and checks
 * URLs through native_http_check_url. A test scripts replies by path, calls perform() with a URL
 * and a Sent, then compares the reply and often the server's log, so both directions of the
 * exchange are covered. Settings travel through environment variables, which are state shared by
 * the whole process: the fixture turns the guard on and clears the CA, proxy and timeout settings
 * before each test. Within a test, a setting has to be in place before the perform() call it is
 * meant for.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "native/Http.h"
#include "support/Expect.h"
#include "support/StandIn.h"

namespace {

class HttpTest : public ::testing::Test {
 protected:
  // Runs once, ahead of the first test's SetUp, so that the transfers below find the HTTP layer
  // initialised.
  static void SetUpTestSuite() { ASSERT_TRUE(native_http_init()); }
  void SetUp() override {
    // Set anew for each test, because UrlsTheTransferRefuses switches the guard off for part of
    // its run.
    setenv("KV_NET_GUARD", "1", 1);
    for (const char* n : {"KV_HTTP_CA_BUNDLE", "KV_HTTP_PROXY", "KV_HTTP_TIMEOUT"}) unsetenv(n);
  }
  void TearDown() override {
    // The last two names are set by ProxyComesFromTheSettingOnly. Clearing them here rather than
    // in that test keeps them from leaking into later ones even when a test stops early.
    for (const char* n : {"KV_HTTP_CA_BUNDLE", "KV_HTTP_PROXY", "KV_HTTP_TIMEOUT", "http_proxy", "ALL_PROXY"}) {
      unsetenv(n);
    }
  }
};

// The cases fill this by position, so the order of the fields matters: {true, "k=v"} is a POST
// with a body, {false, nullptr, nullptr, 999} a GET with a cap.
struct Sent {
  bool post = false;
  const char* body = nullptr;  // null: no body array
  const char* agent = nullptr;
  // Largest reply body accepted, in bytes. 0 is not a cap of nothing: replies with a body pass
  // under it, while one of 9437184 bytes still fails.
  int32_t maxBytes = 0;
};

native_http_reply perform(const std::string& url, const Sent& sent = {}) {
  lang_String__ref u = S(url.c_str());
  lang_String__ref agent = sent.agent ? S(sent.agent) : nullptr;
  // Stays null without a body, whereas an empty body "" becomes an array of length 0. The two are
  // different inputs, and both are tried with POST.
  ArrayRef<int8_t> body;
  if (sent.body) {
    // Read as a C string, so a test body ends at its first zero byte.
    const std::string b = sent.body;
    body = Array<int8_t>::make(static_cast<int32_t>(b.size()));
    for (size_t i = 0; i < b.size(); ++i) (*body)[static_cast<int32_t>(i)] = static_cast<int8_t>(b[i]);
  }
  // The request holds bare pointers. The references u, agent and body own the objects and must
  // outlive the native_http_perform call.
  native_http_request request{u.get(), sent.post, agent.get(), body.get(), sent.maxBytes};
  native_http_reply reply;
  reply.status = 99;  // the transfer resets what an earlier use left
  // Cases that expect a null contentType, such as /empty, pass only when this value has been
  // cleared.
  reply.contentType = S("stale");
  native_http_perform(request, reply);
  return reply;
}

// A null body and an empty one both give "", so a test that cares about the difference has to look
// at r.body itself. The length is passed explicitly because the bytes need not end in a zero.
std::string bodyOf(const native_http_reply& r) {
  return r.body ? std::string(reinterpret_cast<const char*>(r.body->data), static_cast<size_t>(r.body->length)) : "";
}

TEST_F(HttpTest, SendsExactlyTheRequest) {
  StandIn server;
  server.script(R"({"path": "/r", "status": 200, "body": "ok"})");
  struct Case {
    const char* target;
    Sent sent;
    const char* method;
    const char* body;
    const char* contentLength;  // null: no such header
    const char* agent;
  };
  const Case cases[] = {
      {"/r?a=1&b=x+y", {}, "GET", "", nullptr, "webOS/1.0"},
      {"/r", {true, "k=v&w&z=%26"}, "POST", "k=v&w&z=%26", "11", "webOS/1.0"},
      {"/r", {true, nullptr}, "POST", "", "0", "webOS/1.0"},
      {"/r", {true, ""}, "POST", "", "0", "webOS/1.0"},
      {"/r?q", {false, nullptr, "Tester/2.0"}, "GET", "", nullptr, "Tester/2.0"},
      // a user agent is one header line: no way to add another
      {"/r", {false, nullptr, "Tester\r\nX-Injected: 1"}, "GET", "", nullptr, "TesterX-Injected: 1"},
  };
  for (const Case& c : cases) {
    // Empties the log, so that each case can expect exactly one request. The reply scripted before
    // the loop keeps working afterwards.
    server.reset();
    native_http_reply reply = perform(server.url(c.target), c.sent);
    EXPECT_EQ(reply.status, 200) << c.target << " " << reply.error;
    std::vector<StandIn::Request> log = server.log();
    // Has to stop the test, not just record a failure, since log[0] would not exist in an empty
    // log.
    ASSERT_EQ(log.size(), 1u) << c.target;
    const StandIn::Request& r = log[0];
    EXPECT_EQ(r.method, c.method) << c.target;
    EXPECT_EQ(r.target, c.target);
    EXPECT_EQ(r.body, c.body) << c.target;
    // A GET carries no Content-Length at all, while a POST carries one even for nothing: null and
    // "" both give "0", and "k=v&w&z=%26" gives "11", its bytes being sent without further
    // escaping.
    EXPECT_EQ(r.hasHeader("content-length"), c.contentLength != nullptr) << c.target;
    if (c.contentLength) {
      EXPECT_EQ(r.header("content-length"), c.contentLength) << c.target;
      EXPECT_EQ(r.header("content-type"), "application/x-www-form-urlencoded");
    }
    EXPECT_EQ(r.header("user-agent"), c.agent) << c.target;
    // The line break in the last agent is dropped and the rest joined, giving the single value
    // "TesterX-Injected: 1" instead of a second header.
    EXPECT_FALSE(r.hasHeader("x-injected"));
    EXPECT_FALSE(r.hasHeader("authorization"));
    EXPECT_EQ(r.header("accept"), "*/*");
  }
  // A larger body, which libcurl may announce with "Expect: 100-continue", arrives whole.
  server.reset();
  std::string big(70000, 'x');
  // Every seventh byte becomes a letter that depends on its position (0 gives 'a', 7 'h', 14 'o'),
  // so a lost or swapped piece shows up in the comparison. No byte is zero, which perform() would
  // take for the end.
  for (size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('a' + i % 26);
  EXPECT_EQ(perform(server.url("/r"), {true, big.c_str()}).status, 200);
  std::vector<StandIn::Request> log = server.log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].body, big);
  EXPECT_EQ(log[0].header("content-length"), "70000");
}

// An HTTP answer of whatever status in this table counts as a completed transfer: its body is
// non-null, if perhaps empty, and error is empty. Status 0 stands for a failed transfer, with a
// null body, a null contentType and a text in error.
TEST_F(HttpTest, OutcomesOfTheTransfer) {
  StandIn server;
  server.script(R"({"path": "/ok", "status": 200, "body": "hello", "type": "text/plain; charset=utf-8"})");
  server.script(R"({"path": "/none", "status": 204, "type": "text/plain"})");
  server.script(R"({"path": "/empty", "status": 200})");
  server.script(R"({"path": "/missing", "status": 404, "body": "gone"})");
  server.script(R"({"path": "/moved", "status": 302, "headers": {"Location": "/ok"}, "body": "see"})");
  server.script(R"({"path": "/chunks", "status": 200, "body": "0123456789", "chunks": [3, 5, 2]})");
  // The connection ends before the body is complete. The reply must then be a failure without a
  // body, not a 200 with "abc" or a part of it.
  server.script(R"({"path": "/cut", "status": 200, "body": "abc", "close_early": true})");
  struct Case {
    std::string url;
    int32_t status;
    const char* type;  // null: none
    bool hasBody;
    const char* body;
  };
  const Case cases[] = {
      {server.url("/ok"), 200, "text/plain; charset=utf-8", true, "hello"},
      {server.url("/none"), 204, "text/plain", true, ""},
      {server.url("/empty"), 200, nullptr, true, ""},
      {server.url("/missing"), 404, nullptr, true, "gone"},
      {server.url("/moved"), 302, nullptr, true, "see"},
      {server.url("/chunks"), 200, nullptr, true, "0123456789"},
      {server.url("/cut"), 0, nullptr, false, ""},
      {"http://127.0.0.1:" + std::to_string(StandIn::refusedPort()) + "/x", 0, nullptr, false, ""},
  };
  for (const Case& c : cases) {
    native_http_reply reply = perform(c.url);
    EXPECT_EQ(reply.status, c.status) << c.url << " " << reply.error;
    EXPECT_EQ(reply.contentType != nullptr, c.type != nullptr) << c.url;
    if (c.type && reply.contentType) {
      EXPECT_EQ(reply.contentType->toUtf8(), c.type);
    }
    EXPECT_EQ(reply.body != nullptr, c.hasBody) << c.url;
    EXPECT_EQ(bodyOf(reply), c.body) << c.url;
    EXPECT_EQ(reply.error.empty(), c.status != 0) << c.url;
  }
  // The redirect was not followed.
  int toOk = 0;
  // The comparison binds tighter than +=, so each match adds 1. The single hit is the table's own
  // /ok case; a followed /moved would make it 2.
  for (const StandIn::Request& r : server.log()) toOk += r.target == "/ok";
  EXPECT_EQ(toOk, 1);
}

TEST_F(HttpTest, StalledServerFailsWithinTheTimeoutAndTheNextTransferWorks) {
  setenv("KV_HTTP_TIMEOUT", "2", 1);
  StandIn server;
  server.script(R"({"path": "/stall", "stall": 15})");
  server.script(R"({"path": "/ok", "status": 200, "body": "fine"})");
  // A steady clock, since an adjustment of the wall clock during the wait would falsify the
  // measured span.
  const auto start = std::chrono::steady_clock::now();
  native_http_reply stalled = perform(server.url("/stall"));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(stalled.status, 0);
  EXPECT_EQ(stalled.body, nullptr);
  // The limit lies between the timeout setting of 2 and the stall of 15, which leaves a slow
  // machine some room yet still catches a transfer that sits out the stall.
  EXPECT_LT(waited, std::chrono::seconds(10));
  // Shows that the timed-out transfer leaves nothing behind that would spoil the following one.
  native_http_reply next = perform(server.url("/ok"));
  EXPECT_EQ(next.status, 200);
  EXPECT_EQ(bodyOf(next), "fine");
}

TEST_F(HttpTest, RepliesBeyondTheCapFail) {
  StandIn server;
  // 9437184 bytes are 9 * 1024 * 1024, more than is accepted when the request names no cap of its
  // own.
  server.script(R"({"path": "/huge", "status": 200, "huge": 9437184})");
  server.script(R"({"path": "/k", "status": 200, "huge": 1000})");
  native_http_reply huge = perform(server.url("/huge"));
  EXPECT_EQ(huge.status, 0);
  EXPECT_EQ(huge.body, nullptr);
  EXPECT_NE(huge.error.find("larger"), std::string::npos) << huge.error;
  // The cap is inclusive: 1000 bytes pass with a cap of 1000 and fail with 999.
  EXPECT_EQ(perform(server.url("/k"), {false, nullptr, nullptr, 1000}).status, 200);
  EXPECT_EQ(perform(server.url("/k"), {false, nullptr, nullptr, 999}).status, 0);
}

// Without a Content-Length the size shows only as the body arrives: the cap holds for a body
// that ends with the connection and for a chunked one, whole or in pieces.
TEST_F(HttpTest, RepliesWithoutALengthBeyondTheCapFail) {
  StandIn server;
  for (const char* framing : {"close", "chunked"}) {
    SCOPED_TRACE(framing);
    const std::string f = framing;
    // The JSON is put together from raw strings. The first piece ends with the opening quote and
    // the last begins with the closing one, so "close" yields "framing": "close".
    server.script(R"({"path": "/huge", "status": 200, "huge": 9437184, "framing": ")" + f + R"("})");
    server.script(R"({"path": "/k", "status": 200, "huge": 1000, "framing": ")" + f + R"("})");
    // Under the cap of 999 the first two pieces, 800 bytes together, still fit. The excess appears
    // only with what follows them, after part of the body has already been taken in.
    server.script(R"({"path": "/pieces", "status": 200, "body": ")" + std::string(1000, 'p') +
                  R"(", "chunks": [400, 400], "gap": 0.02, "framing": ")" + f + R"("})");
    native_http_reply huge = perform(server.url("/huge"));
    EXPECT_EQ(huge.status, 0);
    EXPECT_EQ(huge.body, nullptr);
    EXPECT_NE(huge.error.find("larger"), std::string::npos) << huge.error;
    for (const char* path : {"/k", "/pieces"}) {
      SCOPED_TRACE(path);
      native_http_reply whole = perform(server.url(path), {false, nullptr, nullptr, 1000});
      EXPECT_EQ(whole.status, 200) << whole.error;
      EXPECT_EQ(bodyOf(whole).size(), 1000u);
      native_http_reply over = perform(server.url(path), {false, nullptr, nullptr, 999});
      EXPECT_EQ(over.status, 0);
      // What had arrived before the cap was passed is not handed over.
      EXPECT_EQ(over.body, nullptr);
      EXPECT_NE(over.error.find("larger"), std::string::npos) << over.error;
    }
  }
}

TEST_F(HttpTest, TlsIsVerified) {
  StandIn server(true);
  server.script(R"({"path": "/s", "status": 200, "body": "secret"})");
  // The system's CAs do not know the test CA.
  EXPECT_EQ(perform(server.tlsUrl("/s")).status, 0);
  // Works for the next transfer although native_http_init ran long before, so the setting must not
  // be read just once at start-up.
  setenv("KV_HTTP_CA_BUNDLE", server.caFile().c_str(), 1);
  native_http_reply trusted = perform(server.tlsUrl("/s"));
  EXPECT_EQ(trusted.status, 200) << trusted.error;
  EXPECT_EQ(bodyOf(trusted), "secret");
  // Signed by the trusted CA, but for another name.
  native_http_reply otherName = perform(server.otherNameUrl("/s"));
  EXPECT_EQ(otherName.status, 0);
  EXPECT_EQ(otherName.body, nullptr);
  // Just the accepted transfer was logged. In the two refused ones the handshake failed before any
  // request, path included, was sent.
  EXPECT_EQ(server.log().size(), 1u);
}

TEST_F(HttpTest, UrlsTheTransferRefuses) {
  struct Case {
    std::u16string url;
    bool allowed;
  };
  const Case cases[] = {
      {u"http://127.0.0.1:8/a?b=c", true},
      {u"https://127.9.9.9/", true},
      {u"http://[::1]:8/", true},
      {u"file:///etc/passwd", false},
      {u"gopher://127.0.0.1/", false},
      {u"ftp://127.0.0.1/", false},
      {u"127.0.0.1/no-scheme", false},
      {u"http:///no-host", false},
      {u"http://user:pw@127.0.0.1/", false},
      {u"http://127.0.0.1 /", false},
      {u"http://127.0.0.1/\n", false},
      // narrowed, U+0140 would be '@' and the host "b"
      {u"http://127.0.0.1\u0140b/", false},
      // outside loopback, or a name, under the guard
      {u"http://192.0.2.1/", false},
      {u"http://example.invalid/", false},
      {u"http://127.0.0.1.example.invalid/", false},
      {u"http://0.0.0.0/", false},
      {u"http://localhost/", false},
      {u"http://LOCALHOST./", false},
      {u"http://[::ffff:192.0.2.1]/", false},
  };
  for (const Case& c : cases) {
    std::string out, why;
    lang_String__ref url = lang_String::fromUtf16(c.url);
    EXPECT_EQ(native_http_check_url(url.get(), out, why), c.allowed) << url->toUtf8() << " " << why;
    // The reason is filled in exactly when the URL is refused. Both strings are fresh for each
    // case, so no earlier text can be mistaken for one.
    EXPECT_EQ(why.empty(), c.allowed) << url->toUtf8();
  }
  std::string out, why;
  EXPECT_FALSE(native_http_check_url(nullptr, out, why));
  // Without the guard, names and other addresses are the web (only checked here, never sent).
  unsetenv("KV_NET_GUARD");
  EXPECT_TRUE(native_http_check_url(S("https://example.invalid/x").get(), out, why)) << why;
  // The rule on schemes does not depend on the guard.
  EXPECT_FALSE(native_http_check_url(S("file:///etc/passwd").get(), out, why));
  setenv("KV_NET_GUARD", "1", 1);
}

TEST_F(HttpTest, GuardStopsTheTransferBeforeAnythingIsSent) {
  StandIn server;
  server.script(R"({"path": "/g", "status": 200})");
  // 0.0.0.0 would reach this machine's servers; the guard refuses it as not loopback.
  native_http_reply reply = perform("http://0.0.0.0:" + std::to_string(server.port()) + "/g");
  EXPECT_EQ(reply.status, 0);
  EXPECT_NE(reply.error.find("loopback"), std::string::npos) << reply.error;
  setenv("KV_HTTP_PROXY", "http://192.0.2.1:3128", 1);
  // The URL itself is loopback this time. The refusal comes from the proxy's address, which the
  // guard has to check as well.
  reply = perform(server.url("/g"));
  EXPECT_EQ(reply.status, 0);
  EXPECT_NE(reply.error.find("proxy"), std::string::npos) << reply.error;
  EXPECT_TRUE(server.log().empty());
}

TEST_F(HttpTest, ProxyComesFromTheSettingOnly) {
  StandIn server, proxy;
  server.script(R"({"path": "/p", "status": 200, "body": "direct"})");
  proxy.script(R"({"path": "/p", "status": 200, "body": "proxied"})");
  const std::string refused = "http://127.0.0.1:" + std::to_string(StandIn::refusedPort());
  // libcurl reads these two variables by itself. They point at a port that refuses connections, so
  // honouring them would fail the transfer and leave "" in place of "direct".
  setenv("http_proxy", refused.c_str(), 1);
  setenv("ALL_PROXY", refused.c_str(), 1);
  EXPECT_EQ(bodyOf(perform(server.url("/p"))), "direct");
  // A plain http server answers the proxy's absolute-form request from its script as well.
  setenv("KV_HTTP_PROXY", ("http://127.0.0.1:" + std::to_string(proxy.port())).c_str(), 1);
  // The URL is the same as before, so the body alone tells which of the two servers answered.
  EXPECT_EQ(bodyOf(perform(server.url("/p"))), "proxied");
}

}  // namespace
