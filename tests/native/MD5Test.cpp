/*
 * Checks the MD5 routines against known digests, with the input given whole or in pieces. The
 * tests go through digestInPieces, which makes the calls in the required order, md5_init, then
 * md5_update as often as needed, then md5_final, and returns the digest as hex text. Inputs come
 * from literal strings or from pattern(), whose bytes are the same on each run, so the expected
 * digests can be constants.
 */
#include "native/MD5.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes the high half of each byte first, in lower case as in the expected digests: 0xD4 becomes
// "d4".
std::string hex(const uint8_t d[16]) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < 16; ++i) {
    s += digits[d[i] >> 4];
    s += digits[d[i] & 15];
  }
  return s;
}

// Digest of `data` fed in pieces of the given sizes (the rest in one last piece).
std::string digestInPieces(const std::vector<uint8_t>& data, std::vector<int> pieces) {
  md5_context ctx;
  md5_init(&ctx);
  size_t at = 0;
  // The positive sizes must not add up to more than data.size(), or the remainder computed below
  // would wrap around.
  for (int n : pieces) {
    md5_update(&ctx, data.data() + at, n);  // a length below 1 adds nothing
    if (n > 0) at += static_cast<size_t>(n);
  }
  // Also runs when nothing is left, as an update of length 0. With pieces {64, 64} of 164 bytes it
  // feeds the last 36.
  md5_update(&ctx, data.data() + at, static_cast<int32_t>(data.size() - at));
  uint8_t d[16];
  md5_final(&ctx, d);
  return hex(d);
}

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::vector<uint8_t> pattern(size_t n) {
  std::vector<uint8_t> v(n);
  // Keeps the low byte of i * 7 + 1: 1, 8, 15 and so on, with i = 37 giving 260 and thus 4. Values
  // repeat only after 256 bytes, so misplaced data changes the digest.
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + 1);
  return v;
}

TEST(MD5, Rfc1321Vectors) {
  struct Case {
    std::string text, digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) EXPECT_EQ(digestInPieces(bytes(c.text), {}), c.digest) << '"' << c.text << '"';
}

// Around the padding boundary: 55 bytes pad within the block, 56 need a second one.
TEST(MD5, LengthsAroundTheBlockBoundary) {
  // Padding takes one marker byte and an 8-byte length: 55 + 1 + 8 = 64 fills a block exactly.
  struct Case {
    size_t length;
    const char* digest;
  } cases[] = {
      {55, "8c3eb046bcdb1f0ffe75fdbaf890cf13"}, {56, "d5e0fa3122448ddd3d843a9c5ed9e839"},
      {63, "1dd0d6ddeb881b118518c2881555f34b"}, {64, "7b412e00d38c31b0845a4f502d39d5e3"},
      {65, "ba03b626aceb7b09c86c2d544afe1dce"},
  };
  for (const Case& c : cases) EXPECT_EQ(digestInPieces(pattern(c.length), {}), c.digest) << c.length;
}

TEST(MD5, SplitUpdatesEqualOneUpdate) {
  const std::vector<uint8_t> data = pattern(164);
  const std::string whole = "5b7a35a2d816c4f591e4be7b631b230f";
  EXPECT_EQ(digestInPieces(data, {}), whole);
  // {1, 63} completes a block from a buffered byte, {64, 64} feeds whole blocks, and {63, 1, 1}
  // fills one and starts the next. In {0, -5, 10} the first two must change nothing.
  for (std::vector<int> pieces : std::vector<std::vector<int>>{{1, 63}, {64, 64}, {63, 1, 1}, {100}, {0, -5, 10}}) {
    EXPECT_EQ(digestInPieces(data, pieces), whole) << pieces.size() << " pieces";
  }
}

TEST(MD5, MillionBytesCarryTheBitCount) {
  std::vector<uint8_t> a(1000000, 'a');
  // The message has 8,000,000 bits, a count that needs 23 bits and so reaches the third byte of
  // the length field.
  EXPECT_EQ(digestInPieces(a, {999, 1, 65536}), "7707d6ae4e027c70eea2a935c2296f21");
}

}  // namespace
