#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "framework/net/HTTP.h"
#include "framework/net/HTTPListener.h"
#include "support/Expect.h"
#include "support/Pump.h"
#include "support/StandIn.h"

namespace {

struct Heard {
  int32_t type;
  // A raw pointer, so recording an event does not keep the exchange alive or disturb the reference
  // counts checked later.
  lang_Object* source;
  bool eventNull;
  bool onMainThread;
  // The exchange's tag at the time of the event, or -1 when the source is not a kivo_HTTP.
  int32_t tag;
};

class Recorder : public kivo_Base {
 public:
  void handleEvent(int32_t type, lang_Object* source, lang_Object* event) override {
    auto* http = dynamic_cast<kivo_HTTP*>(source);
    heard.push_back({type, source, event == nullptr, std::this_thread::get_id() == mainThread,
                     http ? http->getTag() : -1});
  }
  std::vector<Heard> heard;
  // Taken at construction, so a Recorder must be created on the thread that is to count as the
  // main one.
  const std::thread::id mainThread = std::this_thread::get_id();
};

class HTTPTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KV_NET_GUARD", "1", 1);
    // Set to a short wait so that the stalled answer ends as a failure within the test. TearDown
    // removes it again, because the environment is shared by the whole process.
    setenv("KV_HTTP_TIMEOUT", "2", 1);
  }
  void TearDown() override { unsetenv("KV_HTTP_TIMEOUT"); }
};

kivo_HTTP__ref exchange(const std::string& url, int32_t tag = 0) {
  kivo_net_HTTPRequest__ref request = kivo_net_HTTPRequest::createGet(S(url.c_str()).get(), nullptr, 0);
  kivo_HTTP__ref http = kivo_HTTP::create(request.get(), new kivo_net_HTTPResponse());
  http->setTag(tag);
  return http;
}

// Tells missing data from an empty body: an answer without a body gives "", while a refused
// connection gives "<null>".
std::string dataOf(kivo_HTTP* http) {
  ArrayRef<int8_t> d = http->getResponse()->getData();
  return d ? std::string(reinterpret_cast<const char*>(d->data), static_cast<size_t>(d->length)) : "<null>";
}

TEST_F(HTTPTest, OutcomesArriveOnTheMainThreadInStartOrderOneTransferAtATime) {
  StandIn server;
  // The delays keep each transfer open for a moment, so that transfers running side by side would
  // show up in maxInFlight.
  server.script(R"({"path": "/ok", "status": 200, "body": "hello", "delay": 0.1})");
  server.script(R"({"path": "/empty", "status": 200, "delay": 0.1})");
  server.script(R"({"path": "/missing", "status": 404, "body": "gone", "delay": 0.1})");
  server.script(R"({"path": "/moved", "status": 302, "headers": {"Location": "/ok"}})");
  server.script(R"({"path": "/stall", "stall": 15})");
  // The stalled answer's server notices the client's close a little later: the exchange after it
  // goes to another server, so that this tail does not count as an overlap.
  StandIn next;
  next.script(R"({"path": "/ok", "status": 200, "body": "hello"})");
  struct Case {
    std::string url;
    int32_t event;
    int32_t status;
    const char* data;
  };
  // Only status 200 counts as done here. Another status is a failure that keeps its status and
  // data, as with 404 and "gone"; with no answer at all the status stays 0 and the data null.
  const Case cases[] = {
      {server.url("/ok"), kivo_HTTP::EVENT_DONE, 200, "hello"},
      {server.url("/empty"), kivo_HTTP::EVENT_DONE, 200, ""},
      {server.url("/missing"), kivo_HTTP::EVENT_FAILED, 404, "gone"},
      {server.url("/moved"), kivo_HTTP::EVENT_FAILED, 302, ""},
      {"http://127.0.0.1:" + std::to_string(StandIn::refusedPort()) + "/", kivo_HTTP::EVENT_FAILED, 0, "<null>"},
      {server.url("/stall"), kivo_HTTP::EVENT_FAILED, 0, "<null>"},
      // after the stall, the worker goes on
      {next.url("/ok?again"), kivo_HTTP::EVENT_DONE, 200, "hello"},
  };
  const size_t n = std::size(cases);
  Recorder* recorder = new Recorder();
  kivo_Base__ref keep(recorder);
  std::vector<kivo_HTTP__ref> started;
  for (size_t i = 0; i < n; ++i) {
    // The index serves as the tag, so the order of the heard tags can be compared with the start
    // order.
    started.push_back(exchange(cases[i].url, static_cast<int32_t>(i)));
    started.back()->addListener(recorder);
    started.back()->start();
    // Nothing is pumped inside this loop, so the state must still be STARTED even if the worker is
    // already busy with the transfer.
    EXPECT_EQ(started.back()->getState(), kivo_HTTP::STATE_STARTED);
  }
  // An ASSERT, because the loop below indexes heard up to n and would read past its end if events
  // were missing.
  ASSERT_TRUE(pumpUntil([&] { return recorder->heard.size() == n; }));
  for (size_t i = 0; i < n; ++i) {
    const Heard& h = recorder->heard[i];
    const Case& c = cases[i];
    EXPECT_EQ(h.tag, static_cast<int32_t>(i)) << "completions in start order";
    EXPECT_EQ(h.source, started[i].get());
    EXPECT_EQ(h.type, c.event) << c.url;
    EXPECT_TRUE(h.eventNull);
    EXPECT_TRUE(h.onMainThread);
    EXPECT_EQ(started[i]->getResponse()->getStatus(), c.status) << c.url;
    EXPECT_EQ(dataOf(started[i].get()), c.data) << c.url;
    // The error is null exactly when a status arrived: a 404 is reported as failed yet has no
    // error, while a refused connection has status 0 and an error.
    EXPECT_EQ(started[i]->getResponse()->getError() == nullptr, c.status != 0) << c.url;
    EXPECT_EQ(started[i]->getState(), kivo_HTTP::STATE_TRANSFERRED);
    EXPECT_EQ(started[i]->thread, nullptr);
    EXPECT_EQ(started[i]->referenceCount(), 1) << "only the caller's handle is left";
  }
  // The transfers went out in start order and never overlapped.
  std::vector<std::string> targets;
  for (const StandIn::Request& r : server.log()) targets.push_back(r.target);
  // "/ok" appears once, so the 302 to it was reported as it came and not followed.
  EXPECT_EQ(targets, (std::vector<std::string>{"/ok", "/empty", "/missing", "/moved", "/stall"}));
  EXPECT_EQ(server.maxInFlight(), 1);
  EXPECT_EQ(next.log().size(), 1u);
  // The condition is never true, so this pumps for the full 50 ms and gives a surplus event time
  // to arrive.
  pumpUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_EQ(recorder->heard.size(), n) << "one event per exchange";
}

TEST_F(HTTPTest, StartTwiceThrowsAndOneEventFollows) {
  StandIn server;
  server.script(R"({"path": "/a", "status": 200, "body": "x"})");
  kivo_HTTP__ref http = exchange(server.url("/a"));
  Recorder* early = new Recorder();
  kivo_Base__ref keepEarly(early);
  http->addListener(early);
  http->start();
  // The refused second start must leave the running transfer alone: the checks below still find
  // one event for each listener.
  KV_EXPECT_THROW(http->start(), lang_IllegalStateException);
  // A listener added after start, before the next frame step, still hears the end.
  Recorder* late = new Recorder();
  kivo_Base__ref keepLate(late);
  http->addListener(late);
  ASSERT_TRUE(pumpUntil([&] { return late->heard.size() == 1; }));
  pumpUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_EQ(early->heard.size(), 1u);
  EXPECT_EQ(late->heard.size(), 1u);
  EXPECT_EQ(early->heard[0].type, kivo_HTTP::EVENT_DONE);
  // A finished exchange cannot be started again either. The single entry in the server's log shows
  // that neither refused start sent a request.
  KV_EXPECT_THROW(http->start(), lang_IllegalStateException);
  EXPECT_EQ(server.log().size(), 1u);
}

TEST_F(HTTPTest, AnExchangeNobodyHoldsCompletesAndIsFreed) {
  StandIn server;
  server.script(R"({"path": "/a", "status": 200, "body": "x"})");
  // Held outside the block so that its reference count shows when the exchange has released it.
  kivo_net_HTTPResponse__ref response = new kivo_net_HTTPResponse();
  {
    kivo_net_HTTPRequest__ref request = kivo_net_HTTPRequest::createGet(S(server.url("/a").c_str()).get(), nullptr, 0);
    // The temporary handle ends with this statement, so from here on the running exchange has to
    // be kept alive without the caller.
    kivo_HTTP::create(request.get(), response.get())->start();
  }
  // A count of 1 leaves just the test's own handle.
  ASSERT_TRUE(pumpUntil([&] { return response->referenceCount() == 1; })) << "the exchange let its response go";
  EXPECT_EQ(response->getStatus(), 200);
  EXPECT_EQ(server.log().size(), 1u);
}

TEST_F(HTTPTest, PostsTheRequestBodyWithItsUserAgent) {
  StandIn server;
  server.script(R"({"path": "/p", "status": 201})");
  ArrayRef<lang_String__ref> pairs = Array<lang_String__ref>::of({S("k"), S("a b")});
  // The 1 is one pair, made of the two array elements; it reaches the server as "k=a+b", with the
  // blank written as a plus sign.
  kivo_net_HTTPRequest__ref request = kivo_net_HTTPRequest::createPost(S(server.url("/p").c_str()).get(), pairs.get(), 1);
  request->setUserAgent(S("Tester/1").get());
  kivo_HTTP__ref http = kivo_HTTP::create(request.get(), new kivo_net_HTTPResponse());
  Recorder* recorder = new Recorder();
  kivo_Base__ref keep(recorder);
  http->addListener(recorder);
  http->start();
  ASSERT_TRUE(pumpUntil([&] { return recorder->heard.size() == 1; }));
  EXPECT_EQ(recorder->heard[0].type, kivo_HTTP::EVENT_FAILED) << "only 200 is success";
  EXPECT_EQ(http->getResponse()->getStatus(), 201);
  std::vector<StandIn::Request> log = server.log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].method, "POST");
  EXPECT_EQ(log[0].body, "k=a+b");
  EXPECT_EQ(log[0].header("user-agent"), "Tester/1");
}

// Writes down which callback ran and the tag of the connection it was given, so that calls and
// their order compare as plain texts.
class Outcomes : public kivo_net_HTTPListener {
 public:
  void onFailure(kivo_net_HTTPConnection* c) override { calls.push_back("failure " + std::to_string(c->getTag())); }
  void onSuccess(kivo_net_HTTPConnection* c) override { calls.push_back("success " + std::to_string(c->getTag())); }
  std::vector<std::string> calls;
};

TEST_F(HTTPTest, ListenerBaseMapsTheEvents) {
  // Never started, so the address is not contacted; the exchange just serves as an event source
  // with the tag 7.
  kivo_HTTP__ref http = exchange("http://127.0.0.1:1/", 7);
  Outcomes* outcomes = new Outcomes();
  kivo_Base__ref keep(outcomes);
  // DONE maps to success, FAILED and CANCELLED both map to failure, and the values 0 and 4 call
  // nothing: five events give three calls.
  for (int32_t type : {kivo_HTTP::EVENT_DONE, kivo_HTTP::EVENT_FAILED, kivo_HTTP::EVENT_CANCELLED, 0, 4}) {
    outcomes->handleEvent(type, http.get(), nullptr);
  }
  // A source that is not an exchange is ignored even for EVENT_DONE, so no fourth call is
  // recorded.
  lang_Object__ref stranger = new lang_Object();
  outcomes->handleEvent(kivo_HTTP::EVENT_DONE, stranger.get(), nullptr);
  EXPECT_EQ(outcomes->calls, (std::vector<std::string>{"success 7", "failure 7", "failure 7"}));
  KV_EXPECT_THROW(kivo_HTTP::create(nullptr, new kivo_net_HTTPResponse()), lang_IllegalArgumentException);
}

}  // namespace
