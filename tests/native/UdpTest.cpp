/*
 * Covers the UDP layer from choosing a local address to sending and receiving on loopback sockets.
 * Address selection is tested with invented interface lists, passed directly to
 * kv_pick_local_address or installed with kv_set_interface_source. Guard and overrides come from
 * environment variables, which the NetEnv fixture clears before and restores after each test that
 * uses it. The UdpNatives tests open real sockets and close them by hand.
 */
#include "native/Udp.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <poll.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "native/Interfaces.h"
#include "UdpReceive.h"

namespace {

// Puts the first octet in the top byte, so ip(127, 0, 0, 1) is 0x7F000001 on any machine,
// independent of its byte order.
constexpr uint32_t ip(int a, int b, int c, int d) {
  return uint32_t(a) << 24 | uint32_t(b) << 16 | uint32_t(c) << 8 | uint32_t(d);
}

kv_ifaddr v4(const char* name, unsigned flags, uint32_t address, uint32_t broadcast = 0) {
  kv_ifaddr e;
  e.name = name;
  e.flags = flags;
  e.family = kv_ifaddr::IPv4;
  e.address = address;
  e.broadcast = broadcast;
  return e;
}

// Restores the guard and the overrides after each test.
class NetEnv : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* n : {"KV_NET_GUARD", "KV_NET_IFADDR", "KV_NET_BROADCAST"}) {
      const char* v = std::getenv(n);
      // The flag keeps a variable that was set to "" apart from one that was not set, so TearDown
      // can restore either state.
      saved_.push_back({n, v ? v : "", v != nullptr});
      unsetenv(n);
    }
  }
  void TearDown() override {
    for (const auto& s : saved_) {
      if (s.set) setenv(s.name, s.value.c_str(), 1);
      else unsetenv(s.name);
    }
    // Removes a test's interface list, which would otherwise stay installed for later tests.
    kv_set_interface_source(nullptr);
  }
  struct Saved {
    const char* name;
    std::string value;
    bool set;
  };
  std::vector<Saved> saved_;
};

using LocalAddressWalk = NetEnv;

TEST_F(LocalAddressWalk, TakesTheFirstUpNonLoopbackIPv4Interface) {
  const unsigned up = IFF_UP | IFF_RUNNING, bc = IFF_UP | IFF_BROADCAST;
  struct Case {
    const char* what;
    std::vector<kv_ifaddr> list;
    uint32_t address, broadcast;
  } cases[] = {
      {"only loopback", {v4("lo", up | IFF_LOOPBACK, ip(127, 0, 0, 1))}, 0, 0},
      {"other loopback-range address", {v4("lo", up | IFF_LOOPBACK, ip(127, 0, 0, 2))}, 0, 0},
      {"127/8 on a plain interface", {v4("dummy0", up, ip(127, 1, 2, 3))}, 0, 0},
      {"down interface skipped",
       {v4("eth0", IFF_BROADCAST, ip(10, 0, 0, 5), ip(10, 0, 0, 255)), v4("eth1", bc, ip(10, 1, 0, 5), ip(10, 1, 0, 255))},
       ip(10, 1, 0, 5), ip(10, 1, 0, 255)},
      {"no broadcast flag", {v4("tun0", up, ip(192, 168, 7, 2), ip(192, 168, 7, 255))}, ip(192, 168, 7, 2), 0},
      {"first of two", {v4("a", bc, ip(172, 16, 0, 1), ip(172, 16, 255, 255)), v4("b", bc, ip(10, 0, 0, 1), ip(10, 0, 0, 255))},
       ip(172, 16, 0, 1), ip(172, 16, 255, 255)},
      {"empty list", {}, 0, 0},
  };
  for (const Case& c : cases) {
    // Starts at -1 so that the failing cases prove that both results are written as 0, not left
    // alone.
    int32_t a = -1, b = -1;
    EXPECT_EQ(kv_pick_local_address(c.list, a, b), c.address != 0) << c.what;
    EXPECT_EQ(static_cast<uint32_t>(a), c.address) << c.what;
    EXPECT_EQ(static_cast<uint32_t>(b), c.broadcast) << c.what;
  }
}

std::vector<kv_ifaddr> loopbackOnly() { return {v4("lo", IFF_UP | IFF_LOOPBACK, ip(127, 0, 0, 1))}; }
std::vector<kv_ifaddr> oneLan() {
  return {v4("lo", IFF_UP | IFF_LOOPBACK, ip(127, 0, 0, 1)),
          v4("eth0", IFF_UP | IFF_BROADCAST, ip(10, 9, 8, 7), ip(10, 9, 8, 255))};
}

using InterfaceInfo = NetEnv;

TEST_F(InterfaceInfo, GuardOverrideAndWalk) {
  int32_t a = 0, b = 0;
  kv_set_interface_source(&oneLan);
  native_net_interface_info(a, b);
  EXPECT_EQ(static_cast<uint32_t>(a), ip(10, 9, 8, 7));
  EXPECT_EQ(static_cast<uint32_t>(b), ip(10, 9, 8, 255));
  kv_set_interface_source(&loopbackOnly);
  native_udp_local_address(a, b);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);

  // Under the guard the real walk is never used.
  setenv("KV_NET_GUARD", "1", 1);
  kv_set_interface_source(&oneLan);
  native_net_interface_info(a, b);
  EXPECT_EQ(static_cast<uint32_t>(a), ip(127, 0, 0, 1));
  EXPECT_EQ(static_cast<uint32_t>(b), ip(127, 255, 255, 255));

  setenv("KV_NET_IFADDR", "127.0.0.2", 1);
  setenv("KV_NET_BROADCAST", "127.0.0.3", 1);
  native_net_interface_info(a, b);
  EXPECT_EQ(static_cast<uint32_t>(a), ip(127, 0, 0, 2));
  EXPECT_EQ(static_cast<uint32_t>(b), ip(127, 0, 0, 3));
}

using Guard = NetEnv;

TEST_F(Guard, AllowsOnlyLoopbackDestinationsWhenOn) {
  struct Case {
    uint32_t address;
    bool allowedWhenGuarded;
  } cases[] = {{ip(127, 0, 0, 1), true},     {ip(127, 255, 255, 255), true}, {ip(126, 255, 255, 255), false},
               {ip(128, 0, 0, 0), false},    {ip(10, 0, 0, 1), false},       {0xFFFFFFFFu, false},
               {0, false}};
  // With the guard off even 0 and the limited broadcast address pass. The fixture has cleared the
  // variable, so this loop has to run before it is set.
  for (const Case& c : cases) EXPECT_TRUE(kv_udp_destination_allowed(static_cast<int32_t>(c.address)));
  setenv("KV_NET_GUARD", "1", 1);
  for (const Case& c : cases) {
    EXPECT_EQ(kv_udp_destination_allowed(static_cast<int32_t>(c.address)), c.allowedWhenGuarded) << std::hex << c.address;
  }
}

// The count includes ".", ".." and the descriptor opendir itself uses, so it is good only for
// comparing two calls. Where the directory cannot be opened it is 0.
int openDescriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

TEST(UdpNatives, FailedBindLeavesNothingOpen) {
  // Port 0 asks the system for a free port. native_udp_open writes the chosen one back, and the
  // second bind below needs it to collide.
  kv_udp_endpoint first{static_cast<int32_t>(ip(127, 0, 0, 1)), 0};
  int32_t fd = native_udp_open(first, false, false);
  ASSERT_GE(fd, 0);
  ASSERT_GT(first.port, 0);
  int before = openDescriptors();
  kv_udp_endpoint again{first.address, first.port};
  EXPECT_EQ(native_udp_open(again, false, false), -1);
  EXPECT_EQ(openDescriptors(), before);
  native_udp_close(fd);
  // The close takes the descriptor by reference and resets it, which is why a second call has
  // nothing to act on.
  EXPECT_EQ(fd, -1);
  native_udp_close(fd);  // closing twice is harmless
}

TEST(UdpNatives, OversizeDatagramIsDroppedNotCut) {
  // Both start with port 0 and each gets its own port when opened. b can be used as a destination
  // only after that.
  kv_udp_endpoint a{static_cast<int32_t>(ip(127, 0, 0, 1)), 0}, b = a;
  int32_t fa = native_udp_open(a, false, false), fb = native_udp_open(b, false, false);
  ASSERT_GE(fa, 0);
  ASSERT_GE(fb, 0);
  int8_t big[64] = {1}, small[3] = {7, 8, 9}, in[16] = {};
  native_udp_send(fa, big, 64, b);
  // One byte more than the 16 the receiver offers, the smallest datagram that must be dropped.
  native_udp_send(fa, big, 17, b);
  native_udp_send(fa, small, 3, b);
  native_udp_send(fa, big, 16, b);  // exactly fits
  kv_udp_endpoint from;
  // The two oversize ones are skipped, not handed over cut short.
  EXPECT_EQ(receiveSoon(fb, in, 16, from), 3);
  EXPECT_EQ(in[2], 9);
  EXPECT_EQ(from.port, a.port);
  EXPECT_EQ(receiveSoon(fb, in, 16, from), 16);
  // A plain receive without waiting: the last datagram sent has already been read, so the queue
  // must be empty.
  EXPECT_EQ(native_udp_receive(fb, in, 16, from), -1);
  native_udp_close(fa);
  native_udp_close(fb);
}

}  // namespace
