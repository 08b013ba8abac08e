/*
 * Opens real sockets on loopback and checks the state that open, send, receive and close leave
 * behind, then checks the network information against a fixed list of interfaces. A message's
 * position and limit mark the bytes to send or the room to receive into. receive() does not wait
 * and returns null when it has nothing to hand over, so the tests poll the descriptor before they
 * expect a datagram.
 */
#include "framework/net/UDPSocket.h"

#include <gtest/gtest.h>
#include <poll.h>

#include "framework/net/NetworkInfo.h"
#include "native/Interfaces.h"
#include "support/Expect.h"

namespace {

constexpr int32_t LOOPBACK = 0x7F000001;

// Port 0 lets the system pick a free port, so the tests cannot collide on one. The port chosen is
// read back through bound.
kivo_net_UDPSocket__ref openOnLoopback() {
  kivo_net_UDPSocket__ref s(new kivo_net_UDPSocket());
  kivo_net_UDPAddress__ref any(new kivo_net_UDPAddress(LOOPBACK, 0));
  EXPECT_TRUE(s->open(any.get(), false, false));
  return s;
}

// Waits, boundedly, until a datagram is there to read; false when none came.
bool awaitDatagram(const kivo_net_UDPSocket* s) {
  pollfd p{s->descriptor, POLLIN, 0};
  return poll(&p, 1, 2000) == 1 && (p.revents & POLLIN) != 0;
}

kivo_net_Message__ref message(int32_t n) {
  kivo_net_Message__ref m(new kivo_net_Message());
  m->allocate(n);
  return m;
}

TEST(UDPSocket, NewSocketIsClosedAndUnbound) {
  kivo_net_UDPSocket__ref s(new kivo_net_UDPSocket());
  EXPECT_EQ(s->descriptor, -1);
  EXPECT_FALSE(s->isBound());
  EXPECT_EQ(kivo_net_UDPAddress::format(s->bound.get())->toUtf8(), "0.0.0.0:0");
  kivo_net_Message__ref m = message(8);
  // A socket that was never opened receives null instead of failing.
  EXPECT_EQ(s->receive(m.get()), nullptr);
}

TEST(UDPSocket, OpenReportsTheEphemeralPortAndEmptyReceiveIsNull) {
  kivo_net_UDPSocket__ref s = openOnLoopback();
  EXPECT_TRUE(s->isBound());
  EXPECT_GT(s->getLocalPort(), 0);
  EXPECT_EQ(s->bound->address, LOOPBACK);
  kivo_net_Message__ref m = message(8);
  EXPECT_EQ(s->receive(m.get()), nullptr);
  EXPECT_EQ(m->position, 0);
}

TEST(UDPSocket, DatagramLandsAtThePositionAndNamesItsSender) {
  kivo_net_UDPSocket__ref a = openOnLoopback(), b = openOnLoopback();
  kivo_net_Message__ref out = message(40);
  out->setPosition(10);
  for (int i = 0; i < 20; ++i) out->writeByte(i + 1);
  // The writes moved the position from 10 to 30. Setting the limit there and going back to 10
  // leaves exactly the 20 written bytes to be sent.
  out->limit = out->position;
  out->setPosition(10);
  a->send(out.get(), b->bound.get());

  kivo_net_Message__ref in = message(100);
  in->setPosition(4);
  ASSERT_TRUE(awaitDatagram(b.get()));
  kivo_net_UDPAddress__ref from = b->receive(in.get());
  ASSERT_NE(from, nullptr);
  // The address returned is the one the socket holds in sender.
  EXPECT_EQ(from, b->sender);
  // The datagram is stored from position 4 on, so the 20 bytes end at 24.
  EXPECT_EQ(in->position, 24);
  EXPECT_EQ((*in->data)[4], 1);
  EXPECT_EQ((*in->data)[23], 20);
  EXPECT_TRUE(from->equals(a->bound.get())) << from->toString()->toUtf8();
}

TEST(UDPSocket, DatagramLargerThanTheWindowIsDropped) {
  kivo_net_UDPSocket__ref a = openOnLoopback(), b = openOnLoopback();
  kivo_net_Message__ref out = message(30);
  a->send(out.get(), b->bound.get());
  kivo_net_Message__ref in = message(100);
  in->setPosition(80);  // room for 20
  ASSERT_TRUE(awaitDatagram(b.get())) << "the datagram was sent";
  EXPECT_EQ(b->receive(in.get()), nullptr);
  EXPECT_EQ(in->position, 80);
  // It was taken off the socket: the next one that fits is what arrives.
  kivo_net_Message__ref fits = message(20);
  a->send(fits.get(), b->bound.get());
  ASSERT_TRUE(awaitDatagram(b.get()));
  EXPECT_NE(b->receive(in.get()), nullptr);
  EXPECT_EQ(in->position, 100);
}

TEST(UDPSocket, FailedOpenLeavesTheSocketClosed) {
  kivo_net_UDPSocket__ref a = openOnLoopback();
  kivo_net_UDPSocket__ref b(new kivo_net_UDPSocket());
  // The address, port included, is still held by a, so the bind fails and the new descriptor must
  // not stay behind.
  EXPECT_FALSE(b->open(a->bound.get(), false, false));
  EXPECT_EQ(b->descriptor, -1);
  EXPECT_FALSE(b->isBound());
  a->close();
  EXPECT_EQ(a->descriptor, -1);
}

std::vector<kv_ifaddr> loopbackOnly() {
  kv_ifaddr lo;
  lo.name = "lo";
  lo.flags = 0x1 | 0x8;  // up, loopback
  lo.family = kv_ifaddr::IPv4;
  lo.address = 0x7F000001;
  return {lo};
}

TEST(NetworkInfo, LoopbackOnlyMeansNoNetwork) {
  // With this variable set loopback counts as a network, so it has to be off for the first half.
  unsetenv("KV_NET_GUARD");
  kv_set_interface_source(&loopbackOnly);
  kivo_net_NetworkInfo__ref info = kivo_net_NetworkInfo::get();
  EXPECT_EQ(info->address, 0);
  EXPECT_EQ(info->broadcast, 0);
  EXPECT_EQ(info->rate, 64);
  // While nothing changes, get() returns the same object; setting the variable below is noticed by
  // the next call.
  EXPECT_EQ(kivo_net_NetworkInfo::get(), info);
  setenv("KV_NET_GUARD", "1", 1);
  EXPECT_EQ(kivo_net_NetworkInfo::get()->address, LOOPBACK);
  kv_set_interface_source(nullptr);
}

}  // namespace
