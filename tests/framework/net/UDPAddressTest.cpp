/*
 * Checks that an IPv4 address kept as one 32-bit number, with its port, survives the trip to
 * dotted text, from text, and through the bytes of a message. The highest byte is the first number
 * in all three forms.
 */
#include "framework/net/UDPAddress.h"

#include <gtest/gtest.h>

#include "support/Expect.h"

namespace {

// 0xC0A80102 is negative as an int32_t, so its top byte has to be masked after the shift to print
// as 192 and not as -64.
TEST(UDPAddress, FormatTakesBytesByMask) {
  struct Case {
    int32_t address, port;
    const char* text;
  } cases[] = {{0, 0, "0.0.0.0:0"},
               {kivo_net_UDPAddress::INADDR_LOOPBACK, 35497, "127.0.0.1:35497"},
               {kivo_net_UDPAddress::INADDR_BROADCAST, 65535, "255.255.255.255:65535"},
               {static_cast<int32_t>(0xC0A80102u), 1, "192.168.1.2:1"}};
  for (const Case& c : cases) {
    kivo_net_UDPAddress__ref a(new kivo_net_UDPAddress(c.address, c.port));
    EXPECT_EQ(a->toString()->toUtf8(), c.text);
  }
}

TEST(UDPAddress, ParseTakesTheFirstFourNumbers) {
  struct Case {
    const char* text;
    uint32_t address;
  } cases[] = {{"10.0.0.1", 0x0A000001u},      {"192.168.1.2.99", 0xC0A80102u}, {"1.2.3", 0x01020300u},
               {"255.255.255.255", 0xFFFFFFFFu}, {"", 0},                       {"1..2.3.4", 0x01020304u}};
  for (const Case& c : cases) EXPECT_EQ(static_cast<uint32_t>(kivo_net_UDPAddress::parse(S(c.text).get())), c.address) << c.text;
  for (const char* bad : {"1.2.x.4", "256.0.0.1", "1.-1.0.0", "1.2.3.4.z"}) {
    KV_EXPECT_THROW(kivo_net_UDPAddress::parse(S(bad).get()), lang_NumberFormatException);
  }
}

TEST(UDPAddress, WireFormRoundTrips) {
  kivo_net_Message__ref m(new kivo_net_Message());
  m->allocate(8);
  kivo_net_UDPAddress__ref a(new kivo_net_UDPAddress(static_cast<int32_t>(0xC0A80102u), 65535));
  a->write(m.get());
  // The wire form is a two-byte 4, the four address bytes and a two-byte port, high byte first,
  // which fills the 8 bytes allocated.
  const int expected[] = {0, 4, 0xC0, 0xA8, 1, 2, 0xFF, 0xFF};
  for (int i = 0; i < 8; ++i) EXPECT_EQ((*m->data)[i] & 0xFF, expected[i]) << i;
  m->flip();
  kivo_net_UDPAddress__ref b(new kivo_net_UDPAddress());
  b->read(m.get());
  // FF FF must be read back as unsigned; as a signed short it would be -1.
  EXPECT_EQ(b->port, 65535);
  EXPECT_TRUE(b->equals(a.get()));
  EXPECT_EQ(b->hashCode(), a->hashCode());
  b->port = 1;
  EXPECT_FALSE(b->equals(a.get()));
  EXPECT_FALSE(a->equals(nullptr));
  // A short message leaves the address as it was.
  m->setPosition(2);
  // From position 2 just six bytes are left, starting with C0 A8 where 0 4 belongs. The port
  // checked next shows that the failed read stored nothing.
  KV_EXPECT_THROW(b->read(m.get()), lang_RuntimeException);
  EXPECT_EQ(b->port, 1);
}

}  // namespace
