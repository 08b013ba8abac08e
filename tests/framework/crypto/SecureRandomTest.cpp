/*
 * Pins the byte stream of a seeded random generator to known answers and checks how requests and
 * reseeding act on it. The generator hands out 20-byte blocks, and it keeps its place between
 * calls, so most checks compare hex text gathered over several requests. Seeded streams must
 * repeat exactly, while added operating-system bytes must make them differ.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Bytes.h"
#include "framework/crypto/SecureRandom.h"
#include "support/Expect.h"

namespace {

// Uses a fresh array for each request and joins the results, so the text depends only on the
// generator's position. A request of 0 adds nothing.
std::string stream(kivo_crypto_SecureRandom* r, const std::vector<int32_t>& requests) {
  std::string out;
  for (int32_t n : requests) {
    ArrayRef<int8_t> a = Array<int8_t>::make(n);
    r->nextBytes(a.get(), 0, n);
    out += toHex(a.get());
  }
  return out;
}

kivo_crypto_SecureRandom__ref seeded(int64_t seed) { return new kivo_crypto_SecureRandom(seed); }

TEST(SecureRandomTest, SeededKnownAnswers) {
  struct Case {
    int64_t seed;
    const char* expansion;
    const char* firstBlock;
    int64_t firstLong;
    uint64_t secondLong;
  };
  // The longs are the same stream read big-endian: for seed 0 the first 8 bytes, 3ecdb39bbf2023e1,
  // are 4525470682085073889, and the second long is bytes 8 to 15.
  const Case cases[] = {
      {0, "000000002d9440004e54a80ac473382dac92565d", "3ecdb39bbf2023e1693bea503d399cf96c8616ab", 4525470682085073889,
       0x693bea503d399cf9},
      {1, "ecde05008d4861bb591141dff1ea2360a68f57cb", "0a7526df62fbecacf4c8862e424127cd1f56a42e", 753551253534665900,
       0xf4c8862e424127cd},
      {0x123456789ABC, "aed9021930f89e6863a570f682ef047e52324990", "111f9bf596afce16f7a795710f61cbd333c9a92e",
       1233876302020202006, 0xf7a795710f61cbd3},
      {1700000000000, "1d80fbe455cfde5b20056c6a98436d00565215a0", "86434b8f0bf845021e172ffe45cc81170095b529",
       -8772084571434367742, 0x1e172ffe45cc8117},
      {-1, "1321faffcddf1f4543970f3698fc4cfab39555ef", "ad4d48e2aaa5658399e721e7c82a0039c223f067", -5959026593578523261,
       0x99e721e7c82a0039},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    // The first block is the SHA-1 of the expansion, which is all that was absorbed.
    kivo_crypto_SHA1__ref sha = new kivo_crypto_SHA1();
    kivo_crypto_Digest::updateAll(sha.get(), fromHex(c.expansion).get());
    EXPECT_EQ(toHex(kivo_crypto_Digest::digestToArray(sha.get()).get()), c.firstBlock);

    kivo_crypto_SecureRandom__ref r = new kivo_crypto_SecureRandom(c.seed);
    EXPECT_EQ(stream(r.get(), {20}), c.firstBlock);
    // A new generator is needed because r has already given out its first block.
    kivo_crypto_SecureRandom__ref longs = new kivo_crypto_SecureRandom(c.seed);
    EXPECT_EQ(longs->nextLong(), c.firstLong);
    EXPECT_EQ(static_cast<uint64_t>(longs->nextLong()), c.secondLong);
  }
}

TEST(SecureRandomTest, AnySplitOfRequestsGivesTheSameStream) {
  const std::string expected =
      "3ecdb39bbf2023e1693bea503d399cf96c8616ab7363650822887d94d7216e6a8d8b23c989b5fb92612fc5b743";
  // Each split adds up to 45 bytes, which is two blocks and 5 bytes of a third. The pieces end
  // before, on and after the block edges at 20 and 40.
  const std::vector<std::vector<int32_t>> splits = {
      std::vector<int32_t>(45, 1), {45}, {19, 1, 25}, {20, 20, 5}, {21, 24}, {1, 19, 20, 5}, {0, 20, 0, 21, 4, 0},
  };
  for (const auto& split : splits) {
    kivo_crypto_SecureRandom__ref r = new kivo_crypto_SecureRandom(0);
    EXPECT_EQ(stream(r.get(), split), expected) << split.size() << " requests";
  }
  // Offsets within a larger array; nothing outside the range is touched.
  kivo_crypto_SecureRandom__ref r = new kivo_crypto_SecureRandom(0);
  ArrayRef<int8_t> a = Array<int8_t>::make(30);
  r->nextBytes(a.get(), 3, 25);
  // 3 untouched bytes, 25 bytes as 50 digits and 2 untouched bytes make up the 30.
  EXPECT_EQ(toHex(a.get()), "000000" + expected.substr(0, 50) + "0000");
  // 10 + 21 is 31, one past the end.
  KV_EXPECT_THROW(r->nextBytes(a.get(), 10, 21), lang_IndexOutOfBoundsException);
  KV_EXPECT_THROW(r->nextBytes(a.get(), -1, 1), lang_IndexOutOfBoundsException);
  // The refused calls must not use up any of the stream, so it goes on at byte 25, digit 50.
  EXPECT_EQ(stream(r.get(), {20}), expected.substr(50, 40));
}

TEST(SecureRandomTest, SeedingChangesTheStream) {
  kivo_crypto_SecureRandom__ref a = new kivo_crypto_SecureRandom(0);
  kivo_crypto_SecureRandom__ref b = new kivo_crypto_SecureRandom(0);
  kivo_crypto_SecureRandom__ref c = new kivo_crypto_SecureRandom(0);
  // Reading 3 bytes leaves 17 in the first block. The 16 compared below all fall within those, so
  // new seed material has to take effect at once and not only at the next block.
  stream(a.get(), {3});
  stream(b.get(), {3});
  b->setSeed(bytesOf("more").get());
  c->addSystemEntropy();
  kivo_crypto_SecureRandom__ref d = new kivo_crypto_SecureRandom(0);
  d->addSystemEntropy();
  const std::string sa = stream(a.get(), {16}), sb = stream(b.get(), {16}), sc = stream(c.get(), {16}),
                    sd = stream(d.get(), {16});
  EXPECT_NE(sa, sb);
  // Operating-system bytes make two generators of one seed differ.
  EXPECT_NE(sc, sd);
  EXPECT_NE(sc, stream(seeded(0).get(), {16}));
  // A seed of different bits differs from the first byte on.
  EXPECT_NE(stream(seeded(2).get(), {1}), stream(seeded(3).get(), {1}));
}

}  // namespace
