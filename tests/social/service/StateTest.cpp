/*
 * Checks the service's saved state as bytes, written as hex so that a mismatch can be read in the
 * test output. Tests feed hex through load, look at the service's fields, and compare what saved
 * produces with the known answer. Variants of that one string, cut short, with another version or
 * with another count, drive the failure and compatibility cases, while the last test sets the
 * session fields directly.
 */
#include "ServiceFixture.h"

namespace {

using namespace social_test;

std::string hexOf(const Array<int8_t>* a, int32_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (int32_t i = 0; i < n; ++i) {
    // The unsigned cast keeps the shift from sign-extending: a stored -49 becomes 207 and prints
    // as cf, whereas a negative value would index outside the digits.
    const auto b = static_cast<uint8_t>((*a)[i]);
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// Two digits make one byte, so cf parses as 207 and is stored as -49. An odd last digit is
// ignored, and stoi throws on a pair that does not start with a hex digit.
ArrayRef<int8_t> fromHex(const std::string& hex) {
  ArrayRef<int8_t> a = Array<int8_t>::make(static_cast<int32_t>(hex.size() / 2));
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    (*a)[static_cast<int32_t>(i / 2)] = static_cast<int8_t>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return a;
}

// The state of the known answer: pending [0, 800, 0, 0], identity v1|b2|c3, token tok, expiry 0,
// user u42, name Ann, no profile value, news seen at 1700000000000, Facebook state 3.
const std::string KNOWN =
    "01" "0004" "00000000" "00000320" "00000000" "00000000" "0008" "76317c62327c6333" "0003" "746f6b"
    "0000000000000000" "0003" "753432" "0003" "416e6e" "0000" "0000018bcfe56800" "03";

class StateTest : public ServiceTest {
 protected:
  void load(const std::string& hex) {
    ArrayRef<int8_t> bytes = fromHex(hex);
    kivo_util_ByteArrayBuffer__ref b = new kivo_util_ByteArrayBuffer();
    b->setData(bytes.get(), 0, bytes->length);
    service->loadState(b.get());
  }
  std::string saved() {
    kivo_util_ByteArrayBuffer__ref b = new kivo_util_ByteArrayBuffer(4096);
    service->saveState(b.get());
    // Only the bytes up to the write position are compared, not the buffer's whole 4096.
    return hexOf(b->getArray().get(), b->getPosition());
  }
  void expectDefaults() {
    EXPECT_FALSE(service->isLoggedIn());
    EXPECT_FALSE(service->sessionToken);
    EXPECT_FALSE(service->sessionIdentity);
    EXPECT_FALSE(service->userId);
    EXPECT_FALSE(service->getPlayerName());
    EXPECT_FALSE(service->getProfileValue());
    EXPECT_EQ(service->sessionExpiry, 0);
    EXPECT_EQ(service->getStoredTime(), 0);
    EXPECT_EQ(service->facebookState, 0);
    for (int b = 0; b < social_SocialService::BOARD_COUNT; ++b) EXPECT_FALSE(service->hasPendingScore(b));
  }
};

TEST_F(StateTest, KnownAnswerRoundTripsByteForByte) {
  // Two digits for each of 63 bytes; this catches a slip in the literal before it looks like a
  // fault of the service.
  ASSERT_EQ(KNOWN.size(), 2u * 63);
  load(KNOWN);
  EXPECT_TRUE(service->isLoggedIn());
  EXPECT_EQ(str(service->sessionToken), "tok");
  EXPECT_EQ(str(service->userId), "u42");
  EXPECT_EQ(str(service->getPlayerName()), "Ann");
  EXPECT_EQ(str(service->getProfileValue()), "");  // written as count 0, read back empty
  EXPECT_EQ(service->getStoredTime(), 1700000000000);
  EXPECT_EQ(service->facebookState, 3);
  EXPECT_TRUE(service->hasPendingScore(1));
  EXPECT_FALSE(service->hasPendingScore(0));
  EXPECT_EQ(saved(), KNOWN);

  // From set fields, with a null profile value and a null name.
  social_SocialService__ref fresh = new social_SocialService();
  // These arguments give the identity v1|b2|c3; the first one, c1, does not appear in it.
  fresh->setup(S("c1").get(), S("v1").get(), S("b2").get(), S("c3").get());
  service = fresh;
  service->reportScore(1, 800);
  service->sessionIdentity = service->clientIdentity;
  service->sessionToken = S("tok");
  service->userId = S("u42");
  service->playerName = S("Ann");
  service->newsSeenTime = 1700000000000;
  service->facebookState = 3;
  // The profile value was never set here, yet the bytes match: null is written as count 0, just
  // like an empty string, so a reload cannot tell them apart.
  EXPECT_EQ(saved(), KNOWN);
}

TEST_F(StateTest, VersionZeroHasNoProfileValue) {
  // The known answer less its profile string, with version 0.
  std::string v0 = "00" + KNOWN.substr(2);
  // The pattern is the profile's two-byte count followed by the eight-byte time. Erasing four
  // digits removes the count alone, which leaves the time directly after the name.
  v0.erase(v0.find("00000000018bcfe56800") , 4);
  load(v0);
  EXPECT_EQ(str(service->getPlayerName()), "Ann");
  EXPECT_FALSE(service->getProfileValue());
  EXPECT_EQ(service->getStoredTime(), 1700000000000);
  EXPECT_EQ(service->facebookState, 3);
}

TEST_F(StateTest, DamagedStatesResetTheSession) {
  // Every truncation, and score counts the table cannot hold.
  for (size_t n = 0; n < KNOWN.size(); n += 2) {
    SCOPED_TRACE(n / 2);
    load(KNOWN.substr(0, n));
    expectDefaults();
  }
  // The known answer holds four scores, so 5 is just one too many; ffff and 8000 have the top bit
  // set and would be negative as signed 16-bit values.
  for (const char* count : {"0005", "ffff", "8000"}) {
    SCOPED_TRACE(count);
    load("01" + std::string(count) + KNOWN.substr(6));
    expectDefaults();
  }
  // Null does nothing; start-up goes on either way.
  service->playerName = S("Kept");
  service->loadState(nullptr);
  EXPECT_EQ(str(service->getPlayerName()), "Kept");
}

TEST_F(StateTest, AnotherClientIdentityDropsTheSessionButKeepsTheProfile) {
  social_SocialService__ref other = new social_SocialService();
  // Only v2 differs, which makes the identity v2|b2|c3 against the stored v1|b2|c3.
  other->setup(S("c1").get(), S("v2").get(), S("b2").get(), S("c3").get());
  service = other;
  load(KNOWN);
  EXPECT_FALSE(service->isLoggedIn());
  EXPECT_FALSE(service->sessionToken);
  EXPECT_EQ(str(service->userId), "u42");
  EXPECT_EQ(str(service->getPlayerName()), "Ann");
  EXPECT_TRUE(service->hasPendingScore(1));
}

TEST_F(StateTest, SessionExpiry) {
  holdClock(1800000000000);
  service->sessionToken = S("t");
  struct Case {
    int64_t expiry;
    // Zero means the session does not expire. Otherwise the expiry must lie strictly after the
    // clock: equal to now is already out, one millisecond later is still in.
    bool in;
  } cases[] = {{0, true}, {1800000000000, false}, {1800000000001, true}, {1799999999999, false}};
  for (const Case& c : cases) {
    service->sessionExpiry = c.expiry;
    EXPECT_EQ(service->isLoggedIn(), c.in) << c.expiry;
  }
  // With the expiry back at 0, the token alone decides the next check.
  service->sessionExpiry = 0;
  service->sessionToken = S("");
  EXPECT_FALSE(service->isLoggedIn());
}

}  // namespace
