#include "runtime/BigInteger.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/ArithmeticException.h"
#include "runtime/IllegalArgumentException.h"
#include "runtime/NumberFormatException.h"

namespace {

using Limbs = math_BigInteger::Limbs;

void trim(Limbs& a) {
  while (!a.empty() && a.back() == 0) a.pop_back();
}

template <class T>
const T& need(const T* p) {
  if (!p) kv_throw<lang_IllegalArgumentException>(std::string_view("null argument"));
  return *p;
}

// Big-endian unsigned bytes to limbs; `invert` takes the one's complement of every byte.
Limbs limbsFromBytes(const int8_t* bytes, int32_t n, bool invert) {
  Limbs out(static_cast<size_t>(n + 3) / 4, 0);
  for (int32_t i = 0; i < n; ++i) {
    uint32_t b = static_cast<uint8_t>(bytes[i]);
    if (invert) b ^= 0xFF;
    int32_t significance = n - 1 - i;
    out[static_cast<size_t>(significance / 4)] |= b << (8 * (significance % 4));
  }
  trim(out);
  return out;
}

int compareMagnitude(const uint32_t* a, size_t na, const uint32_t* b, size_t nb) {
  if (na != nb) return na < nb ? -1 : 1;
  for (size_t i = na; i-- > 0;) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

// a -= b over n limbs (a >= b); returns the borrow out of the top limb.
uint32_t subtract(uint32_t* a, const uint32_t* b, size_t n) {
  uint64_t borrow = 0;
  for (size_t i = 0; i < n; ++i) {
    uint64_t d = static_cast<uint64_t>(a[i]) - b[i] - borrow;
    a[i] = static_cast<uint32_t>(d);
    borrow = (d >> 32) & 1;
  }
  return static_cast<uint32_t>(borrow);
}

// Remainders modulo one fixed divisor (Knuth's algorithm D). The normalised divisor and the
// scratch are made once, so repeated reductions allocate nothing.
class Divider {
 public:
  Divider(const Limbs& divisor, size_t maxDividend)
      : n_(divisor.size()), shift_(std::countl_zero(divisor.back())), vn_(divisor.size()), un_(maxDividend + 1) {
    shiftLeft(divisor.data(), n_, vn_.data());
  }

  // r (n limbs, zero-padded) = u mod divisor, for u of at most maxDividend limbs.
  void remainder(const uint32_t* u, size_t nu, uint32_t* r) {
    if (nu < n_) {
      std::copy(u, u + nu, r);
      std::fill(r + nu, r + n_, 0u);
      return;
    }
    if (n_ == 1) {
      uint64_t rem = 0;
      uint32_t d = vn_[0] >> shift_;
      for (size_t i = nu; i-- > 0;) rem = ((rem << 32) | u[i]) % d;
      r[0] = static_cast<uint32_t>(rem);
      return;
    }
    un_[nu] = shiftLeft(u, nu, un_.data());
    const uint64_t base = uint64_t{1} << 32;
    const uint32_t vTop = vn_[n_ - 1];
    const uint32_t vNext = vn_[n_ - 2];
    for (size_t j = nu - n_ + 1; j-- > 0;) {
      uint64_t top = (static_cast<uint64_t>(un_[j + n_]) << 32) | un_[j + n_ - 1];
      uint64_t qhat = top / vTop;
      uint64_t rhat = top % vTop;
      while (qhat >= base || qhat * vNext > ((rhat << 32) | un_[j + n_ - 2])) {
        --qhat;
        rhat += vTop;
        if (rhat >= base) break;
      }
      // un[j..j+n] -= qhat * vn
      int64_t borrow = 0;
      for (size_t i = 0; i < n_; ++i) {
        uint64_t p = qhat * vn_[i];
        int64_t t = static_cast<int64_t>(un_[i + j]) - borrow - static_cast<int64_t>(p & 0xFFFFFFFFu);
        un_[i + j] = static_cast<uint32_t>(t);
        borrow = static_cast<int64_t>(p >> 32) - (t >> 32);
      }
      int64_t t = static_cast<int64_t>(un_[j + n_]) - borrow;
      un_[j + n_] = static_cast<uint32_t>(t);
      if (t < 0) {  // qhat was one too large: add the divisor back
        uint64_t carry = 0;
        for (size_t i = 0; i < n_; ++i) {
          uint64_t s = static_cast<uint64_t>(un_[i + j]) + vn_[i] + carry;
          un_[i + j] = static_cast<uint32_t>(s);
          carry = s >> 32;
        }
        un_[j + n_] += static_cast<uint32_t>(carry);
      }
    }
    for (size_t i = 0; i < n_; ++i) {
      r[i] = shift_ == 0 ? un_[i] : (un_[i] >> shift_) | (un_[i + 1] << (32 - shift_));
    }
  }

 private:
  // out = in << shift_ over n limbs; returns the bits shifted out of the top.
  uint32_t shiftLeft(const uint32_t* in, size_t n, uint32_t* out) const {
    if (shift_ == 0) {
      std::copy(in, in + n, out);
      return 0;
    }
    uint32_t carry = 0;
    for (size_t i = 0; i < n; ++i) {
      uint32_t v = in[i];
      out[i] = (v << shift_) | carry;
      carry = v >> (32 - shift_);
    }
    return carry;
  }

  size_t n_;
  int shift_;
  Limbs vn_;
  Limbs un_;
};

// Products modulo any modulus: the full product, then a remainder.
class DivisionEngine {
 public:
  explicit DivisionEngine(const Limbs& m) : n_(m.size()), divider_(m, 2 * m.size()), wide_(2 * m.size()) {}
  size_t size() const { return n_; }
  void enter(const uint32_t* a, uint32_t* out) { std::copy(a, a + n_, out); }
  void one(uint32_t* out) {
    std::fill(out, out + n_, 0u);
    wide_[0] = 1;
    divider_.remainder(wide_.data(), 1, out);
  }
  void leave(const uint32_t* a, uint32_t* out) { std::copy(a, a + n_, out); }
  void multiply(const uint32_t* a, const uint32_t* b, uint32_t* out) {
    std::fill(wide_.begin(), wide_.end(), 0u);
    for (size_t i = 0; i < n_; ++i) {
      uint64_t c = 0;
      const uint64_t ai = a[i];
      for (size_t j = 0; j < n_; ++j) {
        uint64_t s = wide_[i + j] + ai * b[j] + c;
        wide_[i + j] = static_cast<uint32_t>(s);
        c = s >> 32;
      }
      wide_[i + n_] = static_cast<uint32_t>(c);
    }
    divider_.remainder(wide_.data(), 2 * n_, out);
  }

 private:
  size_t n_;
  Divider divider_;
  Limbs wide_;
};

int32_t magnitudeBits(const Limbs& a) {
  if (a.empty()) return 0;
  return static_cast<int32_t>(32 * (a.size() - 1)) + 32 - std::countl_zero(a.back());
}

uint32_t bitsAt(const Limbs& e, int32_t pos, int32_t width) {
  uint32_t v = 0;
  for (int32_t i = width; i-- > 0;) {
    int32_t p = pos + i;
    size_t limb = static_cast<size_t>(p / 32);
    uint32_t bit = limb < e.size() ? (e[limb] >> (p % 32)) & 1 : 0;
    v = (v << 1) | bit;
  }
  return v;
}

// base^e mod m with a fixed window; base is reduced and padded to the modulus's length, e > 0.
// Everything is allocated before the loop.
template <class Engine>
Limbs power(Engine& engine, const Limbs& base, const Limbs& e) {
  const size_t n = engine.size();
  const int32_t bits = magnitudeBits(e);
  const int32_t w = bits <= 24 ? 1 : bits <= 80 ? 3 : bits <= 240 ? 4 : bits <= 672 ? 5 : 6;
  Limbs table((size_t{1} << w) * n);
  Limbs acc(n);
  auto entry = [&](uint32_t d) { return table.data() + d * n; };
  engine.one(entry(0));
  engine.enter(base.data(), entry(1));
  for (uint32_t d = 2; d < (1u << w); ++d) engine.multiply(entry(d - 1), entry(1), entry(d));

  int32_t k = (bits + w - 1) / w - 1;
  std::copy(entry(bitsAt(e, k * w, w)), entry(bitsAt(e, k * w, w)) + n, acc.begin());
  while (k-- > 0) {
    for (int32_t s = 0; s < w; ++s) engine.multiply(acc.data(), acc.data(), acc.data());
    uint32_t d = bitsAt(e, k * w, w);
    if (d) engine.multiply(acc.data(), entry(d), acc.data());
  }
  Limbs out(n);
  engine.leave(acc.data(), out.data());
  trim(out);
  return out;
}

// |a| mod m as limbs (m non-empty).
Limbs remainderOf(const Limbs& a, const Limbs& m) {
  Limbs r(m.size());
  Divider(m, std::max(a.size(), m.size())).remainder(a.data(), a.size(), r.data());
  trim(r);
  return r;
}

// Montgomery arithmetic modulo an odd modulus over 64-bit limbs (R = 2^(64n)), every buffer
// in one workspace made before the exponentiation starts (on the stack for usual key sizes), so
// that the loop allocates nothing.
class Montgomery64 {
 public:
  using u64 = uint64_t;
  using u128 = unsigned __int128;

  Montgomery64(const uint32_t* m32, size_t n32, u64* m, u64* t) : n_((n32 + 1) / 2), m_(m), t_(t) {
    for (size_t i = 0; i < n_; ++i) {
      m_[i] = u64{m32[2 * i]} | (2 * i + 1 < n32 ? u64{m32[2 * i + 1]} << 32 : 0);
    }
    u64 x = m_[0];  // inverse of m[0] modulo 2^64 by Newton's iteration (each step doubles the bits)
    for (int i = 0; i < 5; ++i) x *= 2 - m_[0] * x;
    minv_ = 0 - x;
  }

  size_t size() const noexcept { return n_; }

  // out = a * b / R mod m for a, b < m; out may be a or b. Product scanning: column by column,
  // every product of the column is added into a three-limb accumulator, the quotient limb of
  // the column (chosen so that the column's low limb cancels) joins the modulus products, and
  // the accumulator moves down a limb.
  void multiply(const u64* a, const u64* b, u64* out) const noexcept { columns<false>(a, b, out); }
  // out = a * a / R mod m: the products of a column's distinct limb pairs are made once and
  // counted twice.
  void square(const u64* a, u64* out) const noexcept { columns<true>(a, a, out); }

  // rr = R^2 mod m: 2^(bits - 1) doubled up to 2^c R, then squared j times in Montgomery form,
  // where c 2^j = 64n (each squaring doubles the power of two, no division needed).
  void squareOfR(u64* rr) const noexcept {
    const size_t n = n_;
    const int32_t bits = static_cast<int32_t>(64 * n) - std::countl_zero(m_[n - 1]);
    std::fill(rr, rr + n, u64{0});
    rr[(bits - 1) / 64] = u64{1} << ((bits - 1) % 64);
    const int32_t total = static_cast<int32_t>(64 * n);
    const int32_t j = std::countr_zero(static_cast<uint32_t>(total));
    const int32_t c = total >> j;
    for (int32_t k = bits - 1; k < total + c; ++k) doubleModulo(rr);
    for (int32_t k = 0; k < j; ++k) square(rr, rr);
  }

 private:
  struct Accumulator {
    u128 low = 0;  // limbs 0 and 1
    u64 high = 0;  // limb 2
    void add(u64 x, u64 y) noexcept {
      const u128 p = static_cast<u128>(x) * y;
      low += p;
      high += low < p;
    }
    void add(const Accumulator& other) noexcept {
      low += other.low;
      high += other.high + (low < other.low);
    }
    void twice() noexcept {
      high = (high << 1) | static_cast<u64>(low >> 127);
      low <<= 1;
    }
    u64 shiftOut() noexcept {
      const u64 limb = static_cast<u64>(low);
      low = (low >> 64) | (static_cast<u128>(high) << 64);
      high = 0;
      return limb;
    }
  };

  template <bool SQUARE>
  void columns(const u64* a, const u64* b, u64* out) const noexcept {
    const size_t n = n_;
    const u64* __restrict m = m_;
    u64* __restrict q = t_;  // the quotient limbs, then the result
    Accumulator acc;
    auto products = [&](size_t from, size_t to, size_t k) {  // a[i] * b[k - i] for i in [from, to)
      if constexpr (SQUARE) {
        Accumulator pairs;
        size_t i = from, j = k - from;
        for (; i < j && i < to; ++i, --j) pairs.add(a[i], a[j]);
        pairs.twice();
        acc.add(pairs);
        if (i == j && i < to) acc.add(a[i], a[i]);
      } else {
        for (size_t i = from; i < to; ++i) acc.add(a[i], b[k - i]);
      }
    };
    for (size_t k = 0; k < n; ++k) {
      products(0, k + 1, k);
      for (size_t i = 0; i < k; ++i) acc.add(q[i], m[k - i]);
      q[k] = static_cast<u64>(acc.low) * minv_;
      acc.add(q[k], m[0]);
      acc.shiftOut();  // zero by the choice of q[k]
    }
    u64* r = out == a || out == b ? q + n : out;  // room for n + 1 limbs after q in the scratch
    for (size_t k = n; k < 2 * n - 1; ++k) {
      products(k - n + 1, n, k);
      for (size_t i = k - n + 1; i < n; ++i) acc.add(q[i], m[k - i]);
      r[k - n] = acc.shiftOut();
    }
    r[n - 1] = acc.shiftOut();
    const u64 carry = acc.shiftOut();
    if (carry != 0 || !below(r, m)) subtractModulus(r);
    if (r != out) std::copy(r, r + n, out);
  }

  bool below(const u64* a, const u64* b) const noexcept {
    for (size_t i = n_; i-- > 0;) {
      if (a[i] != b[i]) return a[i] < b[i];
    }
    return false;
  }
  void subtractModulus(u64* a) const noexcept {
    u64 borrow = 0;
    for (size_t i = 0; i < n_; ++i) {
      const u128 d = static_cast<u128>(a[i]) - m_[i] - borrow;
      a[i] = static_cast<u64>(d);
      borrow = static_cast<u64>(d >> 64) & 1;
    }
  }
  // a = 2a mod m, for a < m.
  void doubleModulo(u64* a) const noexcept {
    u64 carry = 0;
    for (size_t i = 0; i < n_; ++i) {
      const u64 v = a[i];
      a[i] = (v << 1) | carry;
      carry = v >> 63;
    }
    if (carry || !below(a, m_)) subtractModulus(a);
  }

  size_t n_;
  u64* m_;
  u64* t_;
  u64 minv_ = 0;
};

// base^e mod m for an odd m > 1 and e > 0; base (32-bit limbs) is below m.
Limbs montgomeryPower(const Limbs& base, const Limbs& e, const Limbs& m32) {
  using u64 = uint64_t;
  const size_t n = (m32.size() + 1) / 2;
  const int32_t bits = magnitudeBits(e);
  const int32_t w = bits <= 24 ? 1 : bits <= 80 ? 3 : bits <= 240 ? 4 : 5;
  const size_t entries = size_t{1} << w;
  // modulus, scratch (2n + 1), R^2, accumulator, the base, then the table of powers.
  const size_t words = n + (2 * n + 1) + n + n + n + entries * n;
  constexpr size_t ON_STACK = 4096;
  u64 stack[ON_STACK];
  std::vector<u64> heap;
  u64* ws = stack;
  if (words > ON_STACK) {
    heap.resize(words);
    ws = heap.data();
  }
  u64* mod = ws;
  u64* scratch = mod + n;
  u64* rr = scratch + 2 * n + 1;
  u64* acc = rr + n;
  u64* x = acc + n;
  u64* table = x + n;
  Montgomery64 engine(m32.data(), m32.size(), mod, scratch);
  // R^2 of the modulus last used on this thread: a key checks many signatures.
  thread_local Limbs lastModulus;
  thread_local std::vector<u64> lastSquareOfR;
  if (lastModulus == m32) {
    std::copy(lastSquareOfR.begin(), lastSquareOfR.end(), rr);
  } else {
    engine.squareOfR(rr);
    lastModulus = m32;
    lastSquareOfR.assign(rr, rr + n);
  }
  for (size_t i = 0; i < n; ++i) {
    x[i] = (2 * i < base.size() ? u64{base[2 * i]} : 0) | (2 * i + 1 < base.size() ? u64{base[2 * i + 1]} << 32 : 0);
  }
  auto entry = [&](uint32_t d) { return table + d * n; };
  // table[0] = R mod m (one), table[1] = base R mod m, table[d] = base^d R mod m.
  std::fill(acc, acc + n, u64{0});
  acc[0] = 1;
  engine.multiply(acc, rr, entry(0));
  engine.multiply(x, rr, entry(1));
  for (uint32_t d = 2; d < entries; ++d) engine.multiply(entry(d - 1), entry(1), entry(d));

  int32_t k = (bits + w - 1) / w - 1;
  std::copy(entry(bitsAt(e, k * w, w)), entry(bitsAt(e, k * w, w)) + n, acc);
  while (k-- > 0) {
    for (int32_t s = 0; s < w; ++s) engine.square(acc, acc);
    const uint32_t d = bitsAt(e, k * w, w);
    if (d) engine.multiply(acc, entry(d), acc);
  }
  // Out of Montgomery form: times 1.
  std::fill(x, x + n, u64{0});
  x[0] = 1;
  engine.multiply(acc, x, acc);
  Limbs out(2 * n);
  for (size_t i = 0; i < n; ++i) {
    out[2 * i] = static_cast<uint32_t>(acc[i]);
    out[2 * i + 1] = static_cast<uint32_t>(acc[i] >> 32);
  }
  trim(out);
  return out;
}

}  // namespace

math_BigInteger::math_BigInteger(int32_t sign, Limbs magnitude) noexcept
    : sign_(magnitude.empty() ? 0 : sign), mag_(std::move(magnitude)) {}

math_BigInteger__ref math_BigInteger::make(int32_t sign, Limbs magnitude) {
  trim(magnitude);
  return math_BigInteger__ref(new math_BigInteger(sign, std::move(magnitude)));
}

math_BigInteger::math_BigInteger(int32_t signum, const Array<int8_t>* magnitude) {
  const Array<int8_t>& m = need(magnitude);
  if (signum < -1 || signum > 1) kv_throw<lang_NumberFormatException>(std::string_view("invalid signum"));
  mag_ = limbsFromBytes(m.data, m.length, false);
  if (signum == 0 && !mag_.empty()) kv_throw<lang_NumberFormatException>(std::string_view("signum-magnitude mismatch"));
  sign_ = mag_.empty() ? 0 : signum;
}

math_BigInteger::math_BigInteger(const Array<int8_t>* twosComplement) {
  const Array<int8_t>& b = need(twosComplement);
  if (b.length == 0) kv_throw<lang_NumberFormatException>(std::string_view("zero-length BigInteger"));
  if (b.data[0] >= 0) {
    mag_ = limbsFromBytes(b.data, b.length, false);
    sign_ = mag_.empty() ? 0 : 1;
    return;
  }
  // -(~x + 1) read from the inverted bytes
  mag_ = limbsFromBytes(b.data, b.length, true);
  size_t i = 0;
  for (; i < mag_.size() && ++mag_[i] == 0; ++i) {
  }
  if (i == mag_.size()) mag_.push_back(1);
  sign_ = -1;
}

math_BigInteger__ref math_BigInteger::valueOf(int64_t value) {
  uint64_t m = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  return make(value < 0 ? -1 : 1, Limbs{static_cast<uint32_t>(m), static_cast<uint32_t>(m >> 32)});
}

int32_t math_BigInteger::bitLength() const noexcept {
  int32_t bits = magnitudeBits(mag_);
  if (sign_ < 0) {
    // -2^k needs one bit less than its magnitude
    bool powerOfTwo = std::has_single_bit(mag_.back()) &&
                      std::all_of(mag_.begin(), mag_.end() - 1, [](uint32_t v) { return v == 0; });
    if (powerOfTwo) --bits;
  }
  return bits;
}

bool math_BigInteger::testBit(int32_t n) const {
  if (n < 0) kv_throw<lang_ArithmeticException>(std::string_view("negative bit address"));
  size_t limb = static_cast<size_t>(n / 32);
  if (sign_ >= 0) return limb < mag_.size() && ((mag_[limb] >> (n % 32)) & 1);
  // -x = ~(x - 1): the bit of x - 1, inverted
  uint32_t borrow = 1;
  uint32_t v = 0;
  for (size_t i = 0; i <= limb; ++i) {
    uint32_t m = i < mag_.size() ? mag_[i] : 0;
    v = m - borrow;
    borrow = (m < borrow) ? 1 : 0;
  }
  return !((v >> (n % 32)) & 1);
}

int32_t math_BigInteger::compareTo(const math_BigInteger* other) const {
  const math_BigInteger& o = need(other);
  if (sign_ != o.sign_) return sign_ < o.sign_ ? -1 : 1;
  int c = compareMagnitude(mag_.data(), mag_.size(), o.mag_.data(), o.mag_.size());
  return sign_ < 0 ? -c : c;
}

math_BigInteger__ref math_BigInteger::mod(const math_BigInteger* m) const {
  const math_BigInteger& mm = need(m);
  if (mm.sign_ <= 0) kv_throw<lang_ArithmeticException>(std::string_view("modulus not positive"));
  Limbs r = remainderOf(mag_, mm.mag_);
  if (sign_ < 0 && !r.empty()) {
    Limbs d = mm.mag_;
    r.resize(d.size(), 0);
    subtract(d.data(), r.data(), d.size());
    r = std::move(d);
  }
  return make(1, std::move(r));
}

math_BigInteger__ref math_BigInteger::modPow(const math_BigInteger* exponent, const math_BigInteger* m) const {
  const math_BigInteger& e = need(exponent);
  const math_BigInteger& mm = need(m);
  if (mm.sign_ <= 0) kv_throw<lang_ArithmeticException>(std::string_view("modulus not positive"));
  if (e.sign_ < 0) kv_throw<lang_ArithmeticException>(std::string_view("negative exponent"));
  const Limbs& modulus = mm.mag_;
  if (modulus.size() == 1 && modulus[0] == 1) return make(0, {});
  if (e.sign_ == 0) return make(1, {1});
  Limbs base = mod(m)->mag_;
  if (modulus[0] & 1) return make(1, montgomeryPower(base, e.mag_, modulus));
  base.resize(modulus.size(), 0);
  DivisionEngine engine(modulus);
  return make(1, power(engine, base, e.mag_));
}

ArrayRef<int8_t> math_BigInteger::toByteArray() const {
  const int32_t length = bitLength() / 8 + 1;
  ArrayRef<int8_t> out = Array<int8_t>::make(length);
  auto magnitudeByte = [&](int32_t i) -> uint32_t {
    size_t limb = static_cast<size_t>(i / 4);
    return limb < mag_.size() ? (mag_[limb] >> (8 * (i % 4))) & 0xFF : 0;
  };
  uint32_t carry = 1;
  for (int32_t i = 0; i < length; ++i) {
    uint32_t b = magnitudeByte(i);
    if (sign_ < 0) {  // two's complement: invert and add one
      b = (~b & 0xFF) + carry;
      carry = b >> 8;
    }
    (*out)[length - 1 - i] = static_cast<int8_t>(b & 0xFF);
  }
  return out;
}

int32_t math_BigInteger::hashCode() {
  uint32_t h = 0;
  for (size_t i = mag_.size(); i-- > 0;) h = 31 * h + mag_[i];
  return static_cast<int32_t>(h * static_cast<uint32_t>(sign_));
}

bool math_BigInteger::equals(lang_Object* other) {
  auto* o = dynamic_cast<math_BigInteger*>(other);
  return o && o->sign_ == sign_ && o->mag_ == mag_;
}

lang_String__ref math_BigInteger::toString() {
  if (sign_ == 0) return lang_String::fromUtf8("0");
  Limbs q = mag_;
  std::string digits;  // least significant first
  while (!q.empty()) {
    uint64_t rem = 0;
    for (size_t i = q.size(); i-- > 0;) {
      uint64_t cur = (rem << 32) | q[i];
      q[i] = static_cast<uint32_t>(cur / 1000000000u);
      rem = cur % 1000000000u;
    }
    trim(q);
    for (int d = 0; d < 9 && (rem != 0 || !q.empty()); ++d) {
      digits.push_back(static_cast<char>('0' + rem % 10));
      rem /= 10;
    }
  }
  if (sign_ < 0) digits.push_back('-');
  std::reverse(digits.begin(), digits.end());
  return lang_String::fromUtf8(digits);
}
