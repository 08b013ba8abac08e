// The factory and the run discipline shared by both transports.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "framework/core/Platform.h"
#include "framework/net/GlobalTransport.h"
#include "framework/net/LocalTransport.h"
#include "framework/net/Transport.h"
#include "support/Expect.h"
#include "support/TransportPeers.h"

namespace {

// The factory answers a kind it does not know, or a null kind, with null instead of throwing.
TEST(Transport, FactoryMakesOneOfEachKindAndNothingElse) {
  EXPECT_EQ(kivo_net_Transport::create(S("bluetooth").get(), S("g").get()), nullptr);
  EXPECT_EQ(kivo_net_Transport::create(nullptr, S("g").get()), nullptr);
  kivo_net_Transport__ref local = kivo_net_Transport::create(S("local").get(), S("first").get());
  kivo_net_Transport__ref global = kivo_net_Transport::create(S("global").get(), S("first").get());
  ASSERT_TRUE(local && global);
  EXPECT_NE(local.get(), global.get());
  EXPECT_TRUE(dynamic_cast<kivo_net_LocalTransport*>(local.get()));
  EXPECT_TRUE(dynamic_cast<kivo_net_GlobalTransport*>(global.get()));
  // Asking again for a kind returns the transport made first, and its gameId stays "first": the id
  // passed with the later call has no effect.
  EXPECT_EQ(kivo_net_Transport::create(S("local").get(), S("second").get()), local);
  EXPECT_EQ(static_cast<kivo_net_LocalTransport*>(local.get())->gameId->toUtf8(), "first");
  EXPECT_EQ(local->state, kivo_net_Transport::STATE_IDLE);
}

// Points the transports at loopback addresses through the environment. TearDown runs the posted
// steps before it clears the variables, so a step left by a final leave() still closes its sockets
// here and does not run into the next test.
struct RunDiscipline : ::testing::Test {
  void SetUp() override {
    setenv("KV_NET_IFADDR", "127.0.0.2", 1);
    setenv("KV_NET_BROADCAST", "127.0.0.3", 1);
  }
  void TearDown() override {
    kivo_Platform::runPosted();
    unsetenv("KV_NET_IFADDR");
    unsetenv("KV_NET_BROADCAST");
  }
};

// Calling leave() on a transport that never searched posts nothing, so tick stays 0 even after the
// queue has run.
TEST_F(RunDiscipline, NothingRunsOrOpensBeforeFindMatchAndLeaveIsSafe) {
  kivo_net_LocalTransport__ref local(new kivo_net_LocalTransport(S("g").get()));
  kivo_net_GlobalTransport__ref global(new kivo_net_GlobalTransport(S("g").get()));
  local->leave();
  global->leave();
  kivo_Platform::runPosted();
  EXPECT_EQ(local->tick, 0);
  EXPECT_EQ(global->tick, 0);
  EXPECT_EQ(local->connectionSocket->descriptor, -1);
  EXPECT_EQ(local->discoverySocket->descriptor, -1);
  EXPECT_EQ(global->socket->descriptor, -1);
}

TEST_F(RunDiscipline, EachStepRepostsUntilLeaveThenTheNextClosesTheSockets) {
  kivo_net_LocalTransport__ref t(new kivo_net_LocalTransport(S("g").get()));
  t->discoveryPort = 0;
  kivo_net_MatchRequest__ref request(new kivo_net_MatchRequest());
  t->findMatch(request.get());
  t->findMatch(request.get());  // already open: still posted once
  ASSERT_GE(t->connectionSocket->descriptor, 0);
  // Each runPosted() runs one step, which counts one tick and posts the next. A second post from
  // the repeated findMatch would show here as more than 3 ticks.
  for (int i = 0; i < 3; ++i) kivo_Platform::runPosted();
  EXPECT_EQ(t->tick, 3);
  t->leave();
  // leave() itself closes nothing. The step already posted still runs, counts as tick 4, closes
  // both sockets and does not post again, which is why the run after it leaves tick at 4.
  EXPECT_GE(t->connectionSocket->descriptor, 0);
  kivo_Platform::runPosted();
  EXPECT_EQ(t->tick, 4);
  EXPECT_EQ(t->connectionSocket->descriptor, -1);
  EXPECT_EQ(t->discoverySocket->descriptor, -1);
  kivo_Platform::runPosted();
  EXPECT_EQ(t->tick, 4);
  // A new search opens and posts again.
  t->findMatch(request.get());
  kivo_Platform::runPosted();
  // The tick count carries on from 4 across searches; it is not reset by the new one.
  EXPECT_EQ(t->tick, 5);
  t->leave();
}

TEST_F(RunDiscipline, NoNetworkFailsWithAnEventAndLeavesNothingOpen) {
  struct Row {
    const char* address;
    const char* broadcast;
    bool local;
  };
  // The local transport needs both an address and a broadcast address, so lacking either one fails
  // it. The global row fails on its address 0.0.0.0.
  for (Row row : {Row{"0.0.0.0", "127.0.0.3", true}, Row{"127.0.0.2", nullptr, true}, Row{"0.0.0.0", nullptr, false}}) {
    SCOPED_TRACE(row.address);
    setenv("KV_NET_IFADDR", row.address, 1);
    if (row.broadcast) {
      setenv("KV_NET_BROADCAST", row.broadcast, 1);
    } else {
      unsetenv("KV_NET_BROADCAST");
    }
    kivo_net_Transport__ref t = row.local ? kivo_net_Transport__ref(new kivo_net_LocalTransport(S("g").get()))
                                          : kivo_net_Transport__ref(new kivo_net_GlobalTransport(S("g").get()));
    kvnet::EventLog__ref log(new kvnet::EventLog());
    t->addListener(log.get());
    kivo_net_MatchRequest__ref request(new kivo_net_MatchRequest());
    t->findMatch(request.get());
    // The error is already logged when findMatch returns, before any posted step runs, and the
    // queue run below confirms that no step was posted.
    ASSERT_EQ(log->types(), (std::vector<int>{kivo_net_Transport::EVENT_ERROR}));
    EXPECT_EQ(log->events[0].text, kivo_net_Transport::NO_NETWORK->toUtf8());
    EXPECT_EQ(t->state, kivo_net_Transport::STATE_IDLE);
    kivo_Platform::runPosted();
    EXPECT_EQ(t->tick, 0);
  }
}

}  // namespace
