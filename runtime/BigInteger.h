#pragma once
// Immutable arbitrary-precision signed integers: a sign and a magnitude of 32-bit limbs, least
// significant first, with no high zero limbs. Enough for public-key arithmetic: construction from
// bytes, comparison, bit length, reduction, modular exponentiation and conversion back to bytes.

#include <cstdint>
#include <vector>

#include "runtime/Array.h"
#include "runtime/String.h"

KV_REF(math_BigInteger);

class math_BigInteger : public lang_Object {
  KV_CLASS(math_BigInteger, lang_Object)

 public:
  // signum is -1, 0 or 1 and magnitude is big-endian and unsigned. Throws
  // lang_NumberFormatException for another signum, or signum 0 with a non-zero magnitude.
  math_BigInteger(int32_t signum, const Array<int8_t>* magnitude);
  // Big-endian two's complement; throws lang_NumberFormatException for no bytes.
  explicit math_BigInteger(const Array<int8_t>* twosComplement);
  static math_BigInteger__ref valueOf(int64_t value);

  int32_t signum() const noexcept { return sign_; }
  // Bits of the minimal two's-complement form without its sign bit (0 for 0 and -1).
  int32_t bitLength() const noexcept;
  // Bit n of the two's-complement form (n >= 0).
  bool testBit(int32_t n) const;
  int32_t compareTo(const math_BigInteger* other) const;
  // The remainder in [0, m); throws lang_ArithmeticException unless m > 0.
  math_BigInteger__ref mod(const math_BigInteger* m) const;
  // this^exponent mod m in [0, m); throws lang_ArithmeticException unless m > 0 and
  // exponent >= 0. Odd moduli use Montgomery multiplication.
  math_BigInteger__ref modPow(const math_BigInteger* exponent, const math_BigInteger* m) const;
  // The minimal big-endian two's-complement bytes (at least one).
  ArrayRef<int8_t> toByteArray() const;

  int32_t hashCode() override;
  bool equals(lang_Object* other) override;
  // Decimal.
  lang_String__ref toString() override;

  using Limbs = std::vector<uint32_t>;

 private:
  math_BigInteger(int32_t sign, Limbs magnitude) noexcept;
  static math_BigInteger__ref make(int32_t sign, Limbs magnitude);

  int32_t sign_ = 0;
  Limbs mag_;
};
