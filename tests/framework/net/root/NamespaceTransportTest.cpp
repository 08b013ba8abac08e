// Real broadcast discovery and a real match-server exchange, only inside a network namespace
// this test makes (one veth pair, addresses of its own). It refuses to run anywhere else.
#include <gtest/gtest.h>
#include <net/if.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "framework/core/Platform.h"
#include "framework/net/GlobalTransport.h"
#include "framework/net/LocalTransport.h"
#include "support/Expect.h"
#include "support/RunTool.h"
#include "support/TransportPeers.h"

namespace {

using namespace kvnet;

ino_t networkNamespace() {
  struct stat st {};
  return stat("/proc/self/ns/net", &st) == 0 ? st.st_ino : 0;
}

// Asked of the kernel in this namespace (sysfs would show the namespace it was mounted in).
std::set<std::string> interfaces() {
  std::set<std::string> names;
  if (struct if_nameindex* all = if_nameindex()) {
    for (struct if_nameindex* i = all; i->if_index != 0; ++i) names.insert(i->if_name);
    if_freenameindex(all);
  }
  return names;
}

class OwnNetwork : public ::testing::Test {
 protected:
  void SetUp() override {
    const ino_t before = networkNamespace();
    if (unshare(CLONE_NEWNET) != 0) GTEST_SKIP() << "cannot make a network namespace here (needs root)";
    ASSERT_NE(networkNamespace(), before) << "still in the namespace we started in";
    if (!kvtest::runTool({"ip", "link", "set", "lo", "up"})) GTEST_SKIP() << "the ip tool is missing";
    ASSERT_TRUE(kvtest::runTool({"ip", "link", "add", "kvta", "type", "veth", "peer", "name", "kvtb"}));
    ASSERT_TRUE(kvtest::runTool({"ip", "addr", "add", "10.203.0.1/24", "broadcast", "10.203.0.255", "dev", "kvta"}));
    ASSERT_TRUE(kvtest::runTool({"ip", "link", "set", "kvta", "up"}));
    ASSERT_TRUE(kvtest::runTool({"ip", "link", "set", "kvtb", "up"}));
    // Nothing but our own pair: a broadcast here reaches no other network.
    ASSERT_EQ(interfaces(), (std::set<std::string>{"lo", "kvta", "kvtb"}));
    // The namespace is the isolation; the transports must see its real interface.
    unsetenv("KV_NET_GUARD");
    unsetenv("KV_NET_IFADDR");
    unsetenv("KV_NET_BROADCAST");
  }
  void TearDown() override {
    kivo_Platform::runPosted();
    unsetenv("KV_MATCH_SERVER");
  }

  // Frames with a short pause each, since broadcasts come back through the kernel's queue.
  static int frames(int most, const std::function<bool()>& done, const std::vector<Endpoint*>& others = {}) {
    int f = 0;
    for (; f < most && !done(); ++f) {
      kivo_Platform::runPosted();
      for (Endpoint* e : others) e->stepOnce();
      usleep(1000);
    }
    return f;
  }
};

kivo_net_Match* matchIn(const EventLog* log) {
  for (const auto& e : log->events) {
    if (e.type == kivo_net_Transport::EVENT_MATCH) return static_cast<kivo_net_Match*>(e.data.get());
  }
  return nullptr;
}

TEST_F(OwnNetwork, TwoLocalTransportsFindEachOtherByBroadcastStartingTogether) {
  kivo_net_LocalTransport__ref a(new kivo_net_LocalTransport(S("kv-duel").get()));
  kivo_net_LocalTransport__ref b(new kivo_net_LocalTransport(S("kv-duel").get()));
  EventLog__ref la(new EventLog()), lb(new EventLog());
  a->addListener(la.get());
  b->addListener(lb.get());
  a->findMatch(request(42).get());
  b->findMatch(request(42).get());
  ASSERT_EQ(a->state, kivo_net_Transport::STATE_SEARCHING) << (la->events.empty() ? "" : la->events[0].text);
  EXPECT_EQ(kivo_net_UDPAddress::format(a->broadcastAddress.get())->toUtf8(), "10.203.0.255:35497");
  EXPECT_EQ(a->localAddress->address, ip(10, 203, 0, 1));
  frames(500, [&] { return matchIn(la.get()) && matchIn(lb.get()); });
  ASSERT_TRUE(matchIn(la.get()) && matchIn(lb.get()));
  EXPECT_EQ(matchIn(la.get())->localIndex + matchIn(lb.get())->localIndex, 1);

  EventLog__ref heard(new EventLog());
  matchIn(lb.get())->addListener(heard.get());
  ASSERT_TRUE(matchIn(la.get())->send(message("hello over the pair").get()));
  frames(100, [&] { return !heard->events.empty(); });
  ASSERT_EQ(heard->events.size(), 1u);
  EXPECT_EQ(heard->events[0].text, "hello over the pair");
  a->leave();
  frames(100, [&] { return heard->events.size() > 1; });
  EXPECT_EQ(heard->types().back(), kivo_net_Match::EVENT_CLOSED);
  b->leave();
}

// One device per namespace, the two joined by the veth pair, each its own process with its own
// clock: the advertisements cross a real link. The child's exit code is 10 + its player index.
TEST_F(OwnNetwork, TwoDevicesOnOneLinkPairByBroadcast) {
  int ready[2], moved[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(moved), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    char c = 0;
    if (unshare(CLONE_NEWNET) != 0 || write(ready[1], "n", 1) != 1 || read(moved[0], &c, 1) != 1) _exit(1);
    if (!kvtest::runTool({"ip", "link", "set", "lo", "up"}) ||
        !kvtest::runTool({"ip", "addr", "add", "10.203.0.2/24", "broadcast", "10.203.0.255", "dev", "kvtb"}) ||
        !kvtest::runTool({"ip", "link", "set", "kvtb", "up"})) {
      _exit(2);
    }
    kivo_net_LocalTransport__ref t(new kivo_net_LocalTransport(S("kv-duel").get()));
    EventLog__ref log(new EventLog());
    t->addListener(log.get());
    t->findMatch(request(42).get());
    frames(3000, [&] { return matchIn(log.get()) != nullptr; });
    kivo_net_Match* m = matchIn(log.get());
    if (!m || t->localAddress->address != ip(10, 203, 0, 2)) _exit(3);
    EventLog__ref heard(new EventLog());
    m->addListener(heard.get());
    m->send(message("from the child").get());
    frames(3000, [&] { return !heard->events.empty(); });
    if (heard->events.empty() || heard->events[0].text != "from the parent") _exit(4);
    // Stay a little so the last acknowledgement goes out before the namespace goes.
    frames(30, [] { return false; });
    _exit(10 + m->localIndex);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_TRUE(kvtest::runTool({"ip", "link", "set", "kvtb", "netns", std::to_string(child)}));
  ASSERT_EQ(write(moved[1], "m", 1), 1);
  kivo_net_LocalTransport__ref t(new kivo_net_LocalTransport(S("kv-duel").get()));
  EventLog__ref log(new EventLog());
  t->addListener(log.get());
  t->findMatch(request(42).get());
  frames(3000, [&] { return matchIn(log.get()) != nullptr; });
  kivo_net_Match* m = matchIn(log.get());
  EventLog__ref heard(new EventLog());
  if (m) {
    m->addListener(heard.get());
    m->send(message("from the parent").get());
    frames(3000, [&] { return !heard->events.empty(); });
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(m);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 10 + (1 - m->localIndex));
  ASSERT_EQ(heard->events.size(), 1u);
  EXPECT_EQ(heard->events[0].text, "from the child");
  EXPECT_EQ(m->transport, t.get());
  t->leave();
}

TEST_F(OwnNetwork, TwoGlobalTransportsMeetThroughTheConfiguredServer) {
  setenv("KV_MATCH_SERVER", "10.203.0.1", 1);
  MatchServer__ref server(new MatchServer(MatchServer::Mode::Pair, ip(10, 203, 0, 1)));
  kivo_net_GlobalTransport__ref a(new kivo_net_GlobalTransport(S("kv-duel").get()));
  kivo_net_GlobalTransport__ref b(new kivo_net_GlobalTransport(S("kv-duel").get()));
  EXPECT_EQ(a->serverAddress->address, ip(10, 203, 0, 1));
  EXPECT_EQ(a->serverAddress->port, 35499);
  a->serverAddress->port = server->where()->port;
  b->serverAddress->port = server->where()->port;
  EventLog__ref la(new EventLog()), lb(new EventLog());
  a->addListener(la.get());
  b->addListener(lb.get());
  kivo_net_MatchRequest__ref r(new kivo_net_MatchRequest());
  a->findMatch(r.get());
  b->findMatch(r.get());
  frames(200, [&] { return matchIn(la.get()) && matchIn(lb.get()); }, {server.get()});
  ASSERT_TRUE(matchIn(la.get()) && matchIn(lb.get()));
  EXPECT_EQ(matchIn(la.get())->localIndex, 0);
  EXPECT_EQ(matchIn(lb.get())->localIndex, 1);
  EXPECT_EQ(a->peer->remote->address, ip(10, 203, 0, 1));
  a->leave();
  b->leave();
}

}  // namespace
