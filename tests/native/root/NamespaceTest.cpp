// Runs in a network namespace of its own, made by the test: nothing it sends can leave it.
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "native/DeviceIdentity.h"
#include "native/Interfaces.h"
#include "native/Udp.h"
#include "../UdpReceive.h"
#include "support/RunTool.h"

namespace {

constexpr uint32_t ip(int a, int b, int c, int d) {
  return uint32_t(a) << 24 | uint32_t(b) << 16 | uint32_t(c) << 8 | uint32_t(d);
}

class Namespace : public ::testing::Test {
 protected:
  void SetUp() override {
    if (unshare(CLONE_NEWNET) != 0) GTEST_SKIP() << "cannot make a network namespace here (needs root)";
    if (!kvtest::runTool({"ip", "link", "set", "lo", "up"})) GTEST_SKIP() << "the ip tool is missing";
    // The namespace is the isolation; the walk below must see its real interfaces.
    unsetenv("KV_NET_GUARD");
    unsetenv("KV_NET_IFADDR");
    unsetenv("KV_NET_BROADCAST");
  }

  // A veth pair whose ends share one hardware address (so the walk's pick does not depend on
  // which end the kernel lists first); only kva gets an IPv4 address.
  void addVethPair() {
    ASSERT_TRUE(kvtest::runTool({"ip", "link", "add", "kva", "address", "02:00:00:00:00:01", "type", "veth", "peer", "name",
                     "kvb", "address", "02:00:00:00:00:01"}));
    ASSERT_TRUE(kvtest::runTool({"ip", "addr", "add", "10.77.0.1/24", "broadcast", "10.77.0.255", "dev", "kva"}));
    ASSERT_TRUE(kvtest::runTool({"ip", "link", "set", "kva", "up"}));
    ASSERT_TRUE(kvtest::runTool({"ip", "link", "set", "kvb", "up"}));
  }
};

TEST_F(Namespace, OnlyLoopbackMeansNoAddressAndNoHardwareAddress) {
  int32_t address = -1, broadcast = -1;
  native_net_interface_info(address, broadcast);
  EXPECT_EQ(address, 0);
  EXPECT_EQ(broadcast, 0);
  EXPECT_TRUE(kv_pick_hardware_address(kv_list_interfaces()).empty());
}

TEST_F(Namespace, WalkFindsTheVethAddressBroadcastAndHardwareAddress) {
  addVethPair();
  int32_t address = 0, broadcast = 0;
  native_net_interface_info(address, broadcast);
  EXPECT_EQ(static_cast<uint32_t>(address), ip(10, 77, 0, 1));
  EXPECT_EQ(static_cast<uint32_t>(broadcast), ip(10, 77, 0, 255));
  std::vector<uint8_t> hw = kv_pick_hardware_address(kv_list_interfaces());
  EXPECT_EQ(hw, (std::vector<uint8_t>{0x02, 0, 0, 0, 0, 0x01}));
  EXPECT_EQ(kv_resolve_device_id(kv_settings(), ""), kv_device_id_digest("KVD:02:00:00:00:00:01"));

  // Down, the interface no longer counts.
  ASSERT_TRUE(kvtest::runTool({"ip", "link", "set", "kva", "down"}));
  native_net_interface_info(address, broadcast);
  EXPECT_EQ(address, 0);
}

TEST_F(Namespace, BroadcastReachesTheListenerUnlessGuarded) {
  addVethPair();
  kv_udp_endpoint listen{0, 0}, sender{0, 0};
  int32_t rx = native_udp_open(listen, false, true);
  int32_t tx = native_udp_open(sender, true, true);
  ASSERT_GE(rx, 0);
  ASSERT_GE(tx, 0);
  const kv_udp_endpoint all{static_cast<int32_t>(ip(10, 77, 0, 255)), listen.port};
  const kv_udp_endpoint loop{static_cast<int32_t>(ip(127, 0, 0, 1)), listen.port};

  int8_t out[1] = {1}, in[8] = {};
  kv_udp_endpoint from;
  native_udp_send(tx, out, 1, all);
  ASSERT_EQ(receiveSoon(rx, in, 8, from), 1);
  EXPECT_EQ(in[0], 1);
  EXPECT_EQ(from.port, sender.port);

  // Guarded: the broadcast is dropped and traced; the loopback datagram after it arrives first.
  std::string trace = "/tmp/kv-trace-XXXXXX";
  int traceFd = mkstemp(trace.data());
  ASSERT_GE(traceFd, 0);
  close(traceFd);
  setenv("KV_TRACE", trace.c_str(), 1);
  setenv("KV_NET_GUARD", "1", 1);
  out[0] = 2;
  native_udp_send(tx, out, 1, all);
  out[0] = 3;
  native_udp_send(tx, out, 1, loop);
  ASSERT_EQ(receiveSoon(rx, in, 8, from), 1);
  EXPECT_EQ(in[0], 3);
  std::ifstream lines(trace);
  std::string traced((std::istreambuf_iterator<char>(lines)), std::istreambuf_iterator<char>());
  EXPECT_NE(traced.find("udp BLOCKED 10.77.0.255:" + std::to_string(listen.port)), std::string::npos) << traced;
  EXPECT_NE(traced.find("udp send 127.0.0.1:" + std::to_string(listen.port) + " 1"), std::string::npos) << traced;
  unsetenv("KV_TRACE");
  unlink(trace.c_str());
  native_udp_close(rx);
  native_udp_close(tx);
}

}  // namespace
