// Real broadcast discovery and a real match-server exchange, only inside a network namespace
// this test makes (one veth pair, addresses of its own). It refuses to run anywhere else.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <new>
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

using Clock = std::chrono::steady_clock;

// Whether the kernel has finished bringing the link up (its link work sets the operational
// state and starts the queue), so the first datagrams out of it are not dropped.
bool linkRunning(const char* name) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool running = false;
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  for (int i = 0; i < 10000 && !running && Clock::now() < deadline; ++i) {
    struct ifreq r {};
    strncpy(r.ifr_name, name, IFNAMSIZ - 1);
    running = ioctl(fd, SIOCGIFFLAGS, &r) == 0 && (r.ifr_flags & IFF_RUNNING);
    if (!running) usleep(1000);
  }
  close(fd);
  return running;
}

// Two devices in two processes run at one frame rate. A transport's only clock is its own frame
// count, so a process the scheduler holds back must hold its partner back too, or the partner's
// clock runs on and times the connection out. Neither side steps more than LEAD frames ahead of
// the other; a side that is done, or whose process has ended (its pipe hangs up), holds no one.
class FramePair {
 public:
  static constexpr int32_t LEAD = 5;
  static constexpr int32_t DONE = INT32_MAX;

  FramePair() {
    void* p = mmap(nullptr, sizeof(Counts), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED) counts = new (p) Counts();
  }
  ~FramePair() {
    if (counts) munmap(counts, sizeof(Counts));
  }
  FramePair(const FramePair&) = delete;
  FramePair& operator=(const FramePair&) = delete;

  bool ready() const { return counts != nullptr; }
  // This process is side `self`; `partnerEnd` is a pipe end that hangs up when the partner ends.
  void take(int self, int partnerEnd) {
    side = self;
    watch = partnerEnd;
  }
  // Waits, until the deadline at most, for the partner to come within LEAD frames.
  bool mayStep(Clock::time_point deadline) {
    const int32_t mine = counts->frames[side].load();
    for (int i = 0; i < 60000 && Clock::now() < deadline; ++i) {
      if (mine - counts->frames[1 - side].load() <= LEAD || partnerEnded(1)) return true;
    }
    return false;
  }
  void stepped() { counts->frames[side].fetch_add(1); }
  void finish() { counts->frames[side].store(DONE); }
  bool partnerDone() const { return counts->frames[1 - side].load() == DONE; }
  // Done, or its process ended; waits up to waitMs for the hang-up.
  bool partnerEnded(int waitMs = 0) {
    if (!gone && !partnerDone()) {
      pollfd p{watch, 0, 0};
      gone = poll(&p, 1, waitMs) > 0 && (p.revents & (POLLHUP | POLLERR));
    }
    return gone || partnerDone();
  }

 private:
  struct Counts {
    std::atomic<int32_t> frames[2] = {0, 0};
  };
  Counts* counts = nullptr;
  int side = 0;
  int watch = -1;
  bool gone = false;
};

// The other device's process: ended and reaped whenever the test stops, early or not.
struct ChildDevice {
  pid_t pid = -1;
  int status = 0;
  bool reaped = false;
  int wait() {
    if (!reaped && pid > 0 && waitpid(pid, &status, 0) == pid) reaped = true;
    return reaped ? status : -1;
  }
  ~ChildDevice() {
    if (pid > 0 && !reaped) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
  }
};

// One byte of the start-up exchange, waiting 30 s at most.
bool signalled(int fd) {
  pollfd p{fd, POLLIN, 0};
  char c = 0;
  return poll(&p, 1, 30000) == 1 && read(fd, &c, 1) == 1;
}

// What a child's exit code says (10 + its player index when all went well).
std::string childOutcome(int status) {
  static const char* const why[] = {"", "could not enter its namespace", "could not set up its link",
                                    "did not see its link come up", "found no match from 10.203.0.2",
                                    "did not hear the parent's message", "did not have its message acknowledged"};
  if (!WIFEXITED(status)) return "the child did not exit (status " + std::to_string(status) + ")";
  const int code = WEXITSTATUS(status);
  if (code >= 10) return "the child played as player " + std::to_string(code - 10);
  const std::string what = code > 0 && code < 7 ? why[code] : "failed";
  return "the child " + what + " (exit " + std::to_string(code) + ")";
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

  // Frames with a short pause each, since broadcasts come back through the kernel's queue; in step
  // with the partner process when there is one.
  static int frames(int most, const std::function<bool()>& done, const std::vector<Endpoint*>& others = {},
                    FramePair* pair = nullptr) {
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    int f = 0;
    for (; f < most && !done() && Clock::now() < deadline; ++f) {
      if (pair && !pair->mayStep(deadline)) break;
      kivo_Platform::runPosted();
      for (Endpoint* e : others) e->stepOnce();
      if (pair) pair->stepped();
      usleep(1000);
    }
    return f;
  }
};

// Hears a transport and, from the very event that starts it, its match, as a game would: the
// first data can come in the same datagram as the start.
class MatchLog : public EventLog {
 public:
  void handleEvent(int32_t type, lang_Object* source, lang_Object* data) override {
    EventLog::handleEvent(type, source, data);
    if (type == kivo_net_Transport::EVENT_MATCH) static_cast<kivo_net_Match*>(data)->addListener(heard.get());
  }
  const EventLog__ref heard{new EventLog()};
};
KV_REF(MatchLog);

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
// clock: the advertisements cross a real link. Whichever advertises first is player 0, so each
// side keeps stepping until the other has what it sent: the child until its message is
// acknowledged, the parent until the child has ended. The child's exit code is 10 + its index.
TEST_F(OwnNetwork, TwoDevicesOnOneLinkPairByBroadcast) {
  FramePair pair;
  ASSERT_TRUE(pair.ready());
  int ready[2], moved[2];
  ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(moved, O_CLOEXEC), 0);
  ChildDevice child;
  child.pid = fork();
  ASSERT_GE(child.pid, 0);
  if (child.pid == 0) {
    child.pid = -1;
    close(ready[0]);
    close(moved[1]);
    if (unshare(CLONE_NEWNET) != 0 || write(ready[1], "n", 1) != 1 || !signalled(moved[0])) _exit(1);
    if (!kvtest::runTool({"ip", "link", "set", "lo", "up"}) ||
        !kvtest::runTool({"ip", "addr", "add", "10.203.0.2/24", "broadcast", "10.203.0.255", "dev", "kvtb"}) ||
        !kvtest::runTool({"ip", "link", "set", "kvtb", "up"})) {
      _exit(2);
    }
    if (!linkRunning("kvtb") || write(ready[1], "u", 1) != 1) _exit(3);
    pair.take(1, moved[0]);
    kivo_net_LocalTransport__ref t(new kivo_net_LocalTransport(S("kv-duel").get()));
    MatchLog__ref log(new MatchLog());
    t->addListener(log.get());
    t->findMatch(request(42).get());
    frames(3000, [&] { return matchIn(log.get()) != nullptr; }, {}, &pair);
    kivo_net_Match* m = matchIn(log.get());
    if (!m || t->localAddress->address != ip(10, 203, 0, 2)) _exit(4);
    EventLog* heard = log->heard.get();
    m->send(message("from the child").get());
    const auto acknowledged = [&] { return t->peer && t->peer->pendingCount == 0; };
    frames(3000, [&] { return !heard->events.empty() && (!t->peer || acknowledged()); }, {}, &pair);
    if (heard->events.empty() || heard->events[0].type != kivo_net_Match::EVENT_DATA ||
        heard->events[0].text != "from the parent") {
      _exit(5);
    }
    if (!acknowledged()) _exit(6);
    pair.finish();
    _exit(10 + m->localIndex);
  }
  close(ready[1]);
  close(moved[0]);
  pair.take(0, ready[0]);
  ASSERT_TRUE(signalled(ready[0])) << childOutcome(child.wait());
  ASSERT_TRUE(kvtest::runTool({"ip", "link", "set", "kvtb", "netns", std::to_string(child.pid)}));
  ASSERT_EQ(write(moved[1], "m", 1), 1);
  ASSERT_TRUE(signalled(ready[0])) << childOutcome(child.wait());
  ASSERT_TRUE(linkRunning("kvta"));
  kivo_net_LocalTransport__ref t(new kivo_net_LocalTransport(S("kv-duel").get()));
  MatchLog__ref log(new MatchLog());
  t->addListener(log.get());
  t->findMatch(request(42).get());
  frames(3000, [&] { return matchIn(log.get()) != nullptr; }, {}, &pair);
  kivo_net_Match* m = matchIn(log.get());
  const EventLog* heard = log->heard.get();
  if (m) {
    m->send(message("from the parent").get());
    frames(3000, [&] { return pair.partnerEnded(); }, {}, &pair);
  }
  pair.finish();
  const int status = child.wait();
  close(ready[0]);
  close(moved[1]);
  ASSERT_TRUE(m) << childOutcome(status);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 10 + (1 - m->localIndex)) << childOutcome(status);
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
