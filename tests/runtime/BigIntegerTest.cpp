/*
 * Checks math_BigInteger three ways: against tables of known values, against OpenSSL's BN on
 * pseudo-random numbers, and against plain repeated multiplication in 128 bits. The helpers turn
 * lists of values 0 to 255 into the signed big-endian arrays the constructors take, and turn
 * results back into such lists. For the OpenSSL tests each number is built twice from the same
 * magnitude bytes, once per library, and the results meet as magnitudes without leading zeros. The
 * random engines have fixed seeds, so a failing case comes back on the next run, but adding or
 * moving a draw changes the numbers after it.
 */
#include <gtest/gtest.h>
#include <openssl/bn.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "runtime/BigInteger.h"
#include "support/Expect.h"

namespace {

// Takes ints so that the tables can write bytes as 0x80 to 0xFF; the cast wraps them, 0xFF
// becoming -1. An empty list gives an array of length 0, which the error tests rely on.
ArrayRef<int8_t> bytes(const std::vector<int>& v) {
  ArrayRef<int8_t> a = Array<int8_t>::make(static_cast<int32_t>(v.size()));
  for (size_t i = 0; i < v.size(); ++i) (*a)[static_cast<int32_t>(i)] = static_cast<int8_t>(v[i]);
  return a;
}

// The step through uint8_t undoes the sign: a stored -1 reads as 255, not as a negative int. The
// pointer is borrowed; callers pass the get() of a temporary handle, which lives until the end of
// the full expression.
std::vector<int> unsignedBytes(Array<int8_t>* a) {
  std::vector<int> out;
  for (int8_t b : *a) out.push_back(static_cast<uint8_t>(b));
  return out;
}

// Reads the bytes as two's complement, so the top bit of the first one is the sign: {0xFF} is -1
// and {0x00, 0xFF} is 255.
math_BigInteger__ref twos(const std::vector<int>& v) { return new math_BigInteger(bytes(v).get()); }

TEST(BigIntegerTest, TwosComplementBytesRoundTripToMinimalForm) {
  struct Case {
    // The input may carry redundant sign bytes; the minimal form must not. The bit length leaves
    // out the sign bit, so -128 needs 7 bits, 128 needs 8 and -1 needs none.
    std::vector<int> in;
    const char* decimal;
    int32_t bitLength;
    std::vector<int> minimal;
  };
  const Case cases[] = {
      {{0x00}, "0", 0, {0x00}},
      {{0x00, 0x00, 0x01}, "1", 1, {0x01}},
      {{0xFF}, "-1", 0, {0xFF}},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "-1", 0, {0xFF}},
      {{0x7F}, "127", 7, {0x7F}},
      {{0x80}, "-128", 7, {0x80}},
      {{0x00, 0x80}, "128", 8, {0x00, 0x80}},
      {{0xFF, 0x7F}, "-129", 8, {0xFF, 0x7F}},
      {{0xFF, 0x00}, "-256", 8, {0xFF, 0x00}},
      {{0x01, 0x00, 0x00, 0x00, 0x00}, "4294967296", 33, {0x01, 0x00, 0x00, 0x00, 0x00}},
      {{0x80, 0x00, 0x00, 0x00, 0x00}, "-549755813888", 39, {0x80, 0x00, 0x00, 0x00, 0x00}},
      {{0xFF, 0x00, 0x00, 0x00, 0x00}, "-4294967296", 32, {0xFF, 0x00, 0x00, 0x00, 0x00}},
      {{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "18446744073709551615", 64,
       {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x12}, "335812727670730321938", 69,
       {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.decimal);
    math_BigInteger__ref v = twos(c.in);
    EXPECT_EQ(v->toString()->toUtf8(), c.decimal);
    EXPECT_EQ(v->bitLength(), c.bitLength);
    // A leading 0x00 or 0xFF may go only while the next byte still shows the same sign. Five bytes
    // of 0xFF shrink to one, but 128 keeps its 0x00, since 0x80 alone would be -128.
    EXPECT_EQ(unsignedBytes(v->toByteArray().get()), c.minimal);
    EXPECT_TRUE(v->equals(twos(c.minimal).get()));
  }
}

TEST(BigIntegerTest, SignAndMagnitude) {
  struct Case {
    int32_t signum;
    std::vector<int> magnitude;
    const char* decimal;
    std::vector<int> minimal;
  };
  // The magnitude is unsigned, so 0xFF with sign 1 is 255 and gains a 0x00 byte on the way out. A
  // magnitude of zeros, or an empty one even with sign -1, is plain 0. The last case is -2^63,
  // which fits eight bytes with no extra sign byte.
  const Case cases[] = {
      {1, {0xFF}, "255", {0x00, 0xFF}},
      {-1, {0x01, 0x00}, "-256", {0xFF, 0x00}},
      {1, {0x00, 0x00, 0x7F}, "127", {0x7F}},
      {0, {0x00, 0x00}, "0", {0x00}},
      {-1, {}, "0", {0x00}},
      {-1, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, "-9223372036854775808",
       {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.decimal);
    math_BigInteger__ref v = new math_BigInteger(c.signum, bytes(c.magnitude).get());
    EXPECT_EQ(v->toString()->toUtf8(), c.decimal);
    EXPECT_EQ(unsignedBytes(v->toByteArray().get()), c.minimal);
  }
  // INT64_MIN has no positive counterpart in 64 bits, so its magnitude cannot be had by negating
  // it as an int64_t.
  EXPECT_TRUE(math_BigInteger::valueOf(INT64_MIN)->equals(twos({0x80, 0, 0, 0, 0, 0, 0, 0}).get()));
  EXPECT_EQ(math_BigInteger::valueOf(-42)->toString()->toUtf8(), "-42");

  // Sign 0 goes only with a zero magnitude, and a sign outside -1 to 1 is refused. An empty two's
  // complement array is an error, unlike the empty magnitude above, and null raises a different
  // exception from malformed input.
  KV_EXPECT_THROW(new math_BigInteger(0, bytes({0x01}).get()), lang_NumberFormatException);
  KV_EXPECT_THROW(new math_BigInteger(2, bytes({0x01}).get()), lang_NumberFormatException);
  KV_EXPECT_THROW(new math_BigInteger(bytes({}).get()), lang_NumberFormatException);
  KV_EXPECT_THROW(new math_BigInteger(nullptr), lang_IllegalArgumentException);
}

TEST(BigIntegerTest, CompareTestBitAndEquality) {
  // From -549755813888 through -256, -129, -1, 0, 1 and 32767 to 4294967296. The loops compare
  // each pair both ways and each value with an equal copy, and expect exactly -1, 0 or 1. New
  // values must go in at their place in the order.
  const std::vector<std::vector<int>> ascending = {
      {0x80, 0x00, 0x00, 0x00, 0x00}, {0xFF, 0x00}, {0xFF, 0x7F}, {0xFF}, {0x00}, {0x01}, {0x7F, 0xFF}, {0x01, 0x00, 0x00, 0x00, 0x00}};
  for (size_t i = 0; i < ascending.size(); ++i) {
    for (size_t j = 0; j < ascending.size(); ++j) {
      int expected = i < j ? -1 : i > j ? 1 : 0;
      EXPECT_EQ(twos(ascending[i])->compareTo(twos(ascending[j]).get()), expected) << i << " vs " << j;
    }
  }
  // Bits of the two's-complement form, beyond the magnitude too.
  math_BigInteger__ref minus256 = twos({0xFF, 0x00});
  // -256 is an endless run of ones above eight zeros, while its magnitude has bit 8 alone. Bits
  // past the stored number must therefore repeat the sign.
  for (int32_t n = 0; n < 70; ++n) EXPECT_EQ(minus256->testBit(n), n >= 8) << n;
  math_BigInteger__ref minus129 = twos({0xFF, 0x7F});  // ...1111 0111 1111
  EXPECT_TRUE(minus129->testBit(0));
  EXPECT_FALSE(minus129->testBit(7));
  EXPECT_TRUE(minus129->testBit(40));
  EXPECT_TRUE(math_BigInteger::valueOf(4294967296)->testBit(32));
  EXPECT_FALSE(math_BigInteger::valueOf(4294967296)->testBit(31));
  // Equal values must hash alike even when one was built from padded bytes. The next check has 1
  // and -1, equal in magnitude and different in sign.
  EXPECT_EQ(twos({0x00, 0x01})->hashCode(), twos({0x01})->hashCode());
  EXPECT_FALSE(twos({0x01})->equals(twos({0xFF}).get()));
}

// OpenSSL's BN as the reference for reduction and exponentiation.
struct BnDeleter {
  void operator()(BIGNUM* b) const { BN_free(b); }
};
using Bn = std::unique_ptr<BIGNUM, BnDeleter>;

// One value held by both libraries; each member releases its own copy.
struct Number {
  math_BigInteger__ref ours;
  Bn ref;
};

// A random number of `bits` bits whose limbs favour the values that stress division (all ones,
// the top bit alone, zero).
Number randomNumber(std::mt19937& rng, int bits, bool negative, bool odd) {
  // Rounds up to whole bytes, and the top byte is trimmed below: 33 bits take 5 bytes, of which
  // the first keeps one bit.
  int nbytes = (bits + 7) / 8;
  std::vector<int> mag(static_cast<size_t>(nbytes));
  const uint8_t edgy[] = {0x00, 0xFF, 0x80, 0x7F, 0x01};
  bool edgyLimbs = rng() % 2 == 0;
  for (int i = 0; i < nbytes; ++i) {
    int limb = (nbytes - 1 - i) / 4;
    mag[static_cast<size_t>(i)] = edgyLimbs ? edgy[(rng() + static_cast<unsigned>(limb) * 7) % 5] : static_cast<int>(rng() & 0xFF);
  }
  if (nbytes > 0) {
    // Between 1 and 8. The mask clears what lies above the wanted width and the OR sets its top
    // bit, so the length is exact: for 33 bits the first byte is always 1. The number is thus
    // never zero, and a width of 1 always gives the value 1.
    int topBits = bits - 8 * (nbytes - 1);
    mag[0] = (mag[0] & ((1 << topBits) - 1)) | (1 << (topBits - 1));
    // Without the flag the low bit is left to chance; the number is not made even.
    if (odd) mag.back() |= 1;
  }
  std::vector<unsigned char> raw(mag.begin(), mag.end());
  // Both sides read the same big-endian bytes. BN_bin2bn knows no sign, so it is set separately
  // afterwards.
  Number n{new math_BigInteger(negative ? -1 : 1, bytes(mag).get()), Bn(BN_bin2bn(raw.data(), static_cast<int>(raw.size()), nullptr))};
  BN_set_negative(n.ref.get(), negative ? 1 : 0);
  return n;
}

// Zero has no bytes in BN and gives an empty list, the same as magnitude() gives for it. The sign
// is not part of the output.
std::vector<int> bnMagnitude(const BIGNUM* b) {
  std::vector<unsigned char> raw(static_cast<size_t>(BN_num_bytes(b)));
  BN_bn2bin(b, raw.data());
  return std::vector<int>(raw.begin(), raw.end());
}

// Our non-negative result as unsigned magnitude bytes, without leading zeros.
std::vector<int> magnitude(math_BigInteger* v) {
  // A negative value's two's complement bytes would pass for a large positive magnitude, so the
  // sign is checked before they are used.
  EXPECT_GE(v->signum(), 0);
  std::vector<int> b = unsignedBytes(v->toByteArray().get());
  size_t i = 0;
  while (i < b.size() && b[i] == 0) ++i;
  return std::vector<int>(b.begin() + static_cast<std::ptrdiff_t>(i), b.end());
}

TEST(BigIntegerTest, ModAndModPowAgreeWithOpenSSL) {
  std::mt19937 rng(20261231);
  std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> ctx(BN_CTX_new(), BN_CTX_free);
  const int modulusBits[] = {1, 2, 31, 32, 33, 63, 64, 65, 96, 127, 128, 129, 521, 1024, 2048, 3072};
  int checked = 0;
  for (int mb : modulusBits) {
    for (int round = 0; round < 6; ++round) {
      SCOPED_TRACE("modulus bits " + std::to_string(mb) + " round " + std::to_string(round));
      // Rounds 0, 2 and 4 force an odd modulus; the others take whatever parity is drawn.
      const bool odd = round % 2 == 0;
      Number m = randomNumber(rng, mb, false, odd);
      // Always skips the 1-bit width, whose modulus can only be 1.
      if (BN_is_one(m.ref.get())) continue;
      // Bases below, near and far above the modulus, and negative.
      const int baseBits = round < 2 ? std::max(1, mb - 1) : round < 4 ? mb + 37 : 3 * mb + 5;
      Number base = randomNumber(rng, baseBits, round == 3 || round == 5, false);
      Bn r(BN_new());
      // BN_nnmod gives a remainder from 0 to m - 1 for negative bases too, which is what mod() has
      // to match.
      ASSERT_TRUE(BN_nnmod(r.get(), base.ref.get(), m.ref.get(), ctx.get()));
      math_BigInteger__ref reduced = base.ours->mod(m.ours.get());
      EXPECT_EQ(magnitude(reduced.get()), bnMagnitude(r.get()));

      const int exponentBits[] = {1, 2, 17, 64, mb + 3};
      for (int eb : exponentBits) {
        Number e = randomNumber(rng, eb, false, false);
        Bn p(BN_new());
        // OpenSSL gets the base already reduced, while modPow below gets the original, so its own
        // reduction of long and negative bases is tested as well.
        ASSERT_TRUE(BN_mod_exp(p.get(), r.get(), e.ref.get(), m.ref.get(), ctx.get()));
        EXPECT_EQ(magnitude(base.ours->modPow(e.ours.get(), m.ours.get()).get()), bnMagnitude(p.get()))
            << "exponent bits " << eb;
        ++checked;
      }
    }
  }
  // Fifteen widths of six rounds and five exponents make 450 checks; the bound fails the test if
  // the skip above starts to swallow cases.
  EXPECT_GT(checked, 400);
}

// A modulus and window too large for the exponentiation's stack workspace.
TEST(BigIntegerTest, ModPowBeyondTheStackWorkspace) {
  std::mt19937 rng(8256);
  std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> ctx(BN_CTX_new(), BN_CTX_free);
  Number m = randomNumber(rng, 8256, false, true);
  Number base = randomNumber(rng, 8000, false, false);
  Number e = randomNumber(rng, 300, false, false);
  Bn p(BN_new());
  ASSERT_TRUE(BN_mod_exp(p.get(), base.ref.get(), e.ref.get(), m.ref.get(), ctx.get()));
  EXPECT_EQ(magnitude(base.ours->modPow(e.ours.get(), m.ours.get()).get()), bnMagnitude(p.get()));
}

TEST(BigIntegerTest, ModWhereTheQuotientDigitIsOneTooLarge) {
  // Long division's estimated digit overshoots by one here and the divisor must be added back.
  math_BigInteger__ref u = twos({0x7F, 0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  math_BigInteger__ref v = twos({0x00, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01});
  // The dividend is 2^127 - 2^95 and the divisor 2^95 + 1. The leading limbs suggest the digit
  // 2^32 - 1, but that product exceeds the dividend by 2^32 - 1. With 2^32 - 2 the remainder is
  // 2^95 - 2^32 + 2, the bytes expected here.
  EXPECT_EQ(unsignedBytes(u->mod(v.get())->toByteArray().get()),
            (std::vector<int>{0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x02}));
}

// Odd moduli with a repeated prime factor: products of non-zero residues reach 0, so the last
// reduction of a Montgomery product meets the modulus itself. Checked against repeated
// multiplication, one and two limbs.
TEST(BigIntegerTest, ModPowOnOddModuliWithARepeatedFactor) {
  using u128 = unsigned __int128;
  // The product of two residues can pass 64 bits, hence u128; the result is below m and fits
  // int64_t again. The time grows with the exponent itself, so the exponents below must stay
  // small.
  auto byRepetition = [](uint64_t base, uint64_t exponent, uint64_t m) {
    u128 r = 1 % m;
    for (uint64_t i = 0; i < exponent; ++i) r = r * (base % m) % m;
    return static_cast<int64_t>(r);
  };
  const int64_t moduli[] = {9, 25, 27, 45, 49, 63, 75, 81, 121, 147, 225, 243, 3 * 3 * 5 * 7 * 7, 59049,
                            3486784401,           // 3^20, the top of one limb
                            10460353203,          // 3^21, two limbs
                            4052555153018976267,  // 3^39
                            4293001441,           // 65521^2
                            4611686014132420609,  // (2^31 - 1)^2
                            9 * 4294967291LL};
  // 39 is the first of these at which 3 reaches 0 modulo 3^39; at 16 the power is still a proper
  // residue.
  const uint64_t exponents[] = {1, 2, 3, 4, 5, 7, 16, 39, 40, 64, 257};
  int zeros = 0, checked = 0;
  for (int64_t m : moduli) {
    // Multiples of the factors (small powers of them, and the modulus over one factor) and a few
    // units; a base of the modulus itself or above it is reduced first.
    std::vector<int64_t> bases = {1, 2, 3, 5, 6, 7, 10, 15, 21, 30, 35, 11, m / 3, m / 5, m / 7, m / 9, m - 3, m - 1, m, m + 3};
    for (int64_t b : bases) {
      if (b <= 0) continue;
      for (uint64_t e : exponents) {
        const int64_t expected = byRepetition(static_cast<uint64_t>(b), e, static_cast<uint64_t>(m));
        math_BigInteger__ref r = math_BigInteger::valueOf(b)->modPow(math_BigInteger::valueOf(static_cast<int64_t>(e)).get(),
                                                                     math_BigInteger::valueOf(m).get());
        EXPECT_TRUE(r->equals(math_BigInteger::valueOf(expected).get()))
            << b << "^" << e << " mod " << m << ": " << r->toString()->toUtf8() << ", not " << expected;
        zeros += expected == 0 ? 1 : 0;
        ++checked;
      }
    }
  }
  // The base equal to the modulus accounts for 220 zeros by itself, so passing 300 needs products
  // of non-zero residues as well.
  EXPECT_GT(zeros, 300);
  EXPECT_GT(checked, 3000);
  // The case that went unnoticed: 3^2 mod 9.
  EXPECT_EQ(math_BigInteger::valueOf(3)->modPow(math_BigInteger::valueOf(2).get(), math_BigInteger::valueOf(9).get())->signum(), 0);
}

TEST(BigIntegerTest, ModPowEdgesAndErrors) {
  math_BigInteger__ref zero = math_BigInteger::valueOf(0);
  math_BigInteger__ref one = math_BigInteger::valueOf(1);
  math_BigInteger__ref seven = math_BigInteger::valueOf(7);
  math_BigInteger__ref ten = math_BigInteger::valueOf(10);
  struct Case {
    int64_t base, exponent, modulus, expected;
  };
  // Modulo 1 even x^0 is 0, not 1. A negative base gives a non-negative result: (-2)^3 is -8,
  // which is 6 modulo 7. The moduli 10, 1024 and 4294967296 are even.
  const Case cases[] = {
      {5, 0, 7, 1},    {5, 0, 1, 0},   {0, 0, 7, 1},  {0, 5, 7, 0},   {7, 3, 7, 0},   {-2, 3, 7, 6},
      {3, 4, 10, 1},   {2, 10, 1024, 0}, {2, 9, 1024, 512}, {-1, 65537, 4294967296, 4294967295},
      {3, 200, 1000000007, 136318165},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.base) + "^" + std::to_string(c.exponent) + " mod " + std::to_string(c.modulus));
    math_BigInteger__ref r = math_BigInteger::valueOf(c.base)->modPow(math_BigInteger::valueOf(c.exponent).get(),
                                                                      math_BigInteger::valueOf(c.modulus).get());
    EXPECT_TRUE(r->equals(math_BigInteger::valueOf(c.expected).get())) << r->toString()->toUtf8();
  }
  // 4294967311 is prime: a^(p-1) = 1 on a two-limb odd modulus.
  math_BigInteger__ref p = math_BigInteger::valueOf(4294967311);
  EXPECT_TRUE(math_BigInteger::valueOf(123456789)->modPow(math_BigInteger::valueOf(4294967310).get(), p.get())->equals(one.get()));
  KV_EXPECT_THROW(seven->modPow(one.get(), zero.get()), lang_ArithmeticException);
  KV_EXPECT_THROW(seven->modPow(one.get(), math_BigInteger::valueOf(-7).get()), lang_ArithmeticException);
  // A negative exponent is refused even where an inverse exists, as here: 7 * 3 is 1 modulo 10.
  KV_EXPECT_THROW(seven->modPow(math_BigInteger::valueOf(-1).get(), ten.get()), lang_ArithmeticException);
  KV_EXPECT_THROW(seven->mod(zero.get()), lang_ArithmeticException);
  KV_EXPECT_THROW(seven->modPow(nullptr, ten.get()), lang_IllegalArgumentException);
}

}  // namespace
