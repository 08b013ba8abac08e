#include "runtime/Numbers.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <locale.h>

#include "runtime/RuntimeException.h"

namespace {

locale_t cLocale() {
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return loc;
}

// Formats in the C locale on this thread only.
lang_String__ref formatC(const char* fmt, double v) {
  locale_t old = uselocale(cLocale());
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, v);
  uselocale(old);
  return lang_String::fromLatin1(buf);
}

[[noreturn]] void badNumber() { kv_throw<lang_RuntimeException>(); }

// [+-]digits[.digits] whose digits make an integer of at most 2^53 and with at most 22 after
// the point: the integer and the power of ten are exact doubles, so one division gives the
// correctly rounded value strtod would (Clinger's fast path). False for anything else.
template <class Unit>
bool fastDecimal(const Unit* u, int32_t n, double* out) {
  constexpr double POWERS[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  int32_t i = 0;
  const bool negative = n > 0 && u[0] == '-';
  if (n > 0 && (u[0] == '-' || u[0] == '+')) i = 1;
  uint64_t mantissa = 0;
  int32_t digits = 0, fraction = 0;
  bool point = false;
  for (; i < n; ++i) {
    const Unit c = u[i];
    if (c >= '0' && c <= '9') {
      if (++digits > 18) return false;
      mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
      if (point) ++fraction;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (digits == 0 || fraction > 22 || mantissa > (uint64_t{1} << 53)) return false;
  const double v = static_cast<double>(mantissa) / POWERS[fraction];
  *out = negative ? -v : v;
  return true;
}

}  // namespace

lang_String__ref native_float_to_string(float v) { return formatC("%.10g", static_cast<double>(v)); }

lang_String__ref native_double_to_string(double v) { return formatC("%.19g", v); }

double native_parse_double(const lang_String* text) {
  if (!text || text->count > 63) badNumber();
  return native_parse_double_units(text->units(), text->count);
}

template <class Unit>
double native_parse_double_units(const Unit* u, int32_t count) {
  if (count < 0) badNumber();
  double fast;
  if (fastDecimal(u, count, &fast)) return fast;
  // Short texts, nearly all of them, in a buffer on the stack.
  char small[64];
  std::string large;
  char* buf = small;
  if (count >= static_cast<int32_t>(sizeof small)) {
    large.resize(static_cast<size_t>(count));
    buf = large.data();
  }
  for (int32_t i = 0; i < count; ++i) {
    // Narrowing a wider unit would turn other text into digits.
    if (u[i] == 0 || u[i] > 0x7F) badNumber();
    buf[i] = static_cast<char>(u[i]);
  }
  buf[count] = '\0';
  char* end = nullptr;
  errno = 0;
  double v = strtod_l(buf, &end, cLocale());
  if (errno != 0 || end == buf || *end != '\0') badNumber();
  return v;
}

namespace {

// 5^0 .. 5^27: 5^27 < 2^63.
struct PowersOfFive {
  uint64_t v[28];
  constexpr PowersOfFive() : v() {
    v[0] = 1;
    for (int s = 1; s < 28; ++s) v[s] = v[s - 1] * 5;
  }
};

// m * 2^e (m > 0, sticky: nonzero bits were already dropped below m's last) rounded to 53 bits,
// ties to even. False when the double would be subnormal or infinite.
bool roundToDouble(unsigned __int128 m, int32_t e, bool sticky, double* out) {
  const int32_t hi = static_cast<int32_t>(m >> 64 ? 128 - __builtin_clzll(static_cast<uint64_t>(m >> 64))
                                                  : 64 - __builtin_clzll(static_cast<uint64_t>(m)));
  uint64_t top;
  if (hi > 53) {
    const int32_t drop = hi - 53;
    const unsigned __int128 rest = m & ((static_cast<unsigned __int128>(1) << drop) - 1);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (drop - 1);
    top = static_cast<uint64_t>(m >> drop);
    e += drop;
    if (rest > half || (rest == half && (sticky || (top & 1)))) ++top;
    if (top >> 53) {
      top >>= 1;
      ++e;
    }
  } else {
    // Nothing dropped: exact.
    top = static_cast<uint64_t>(m) << (53 - hi);
    e -= 53 - hi;
  }
  // top is 53 bits: the value is top * 2^e, biased exponent e + 52 + 1023.
  const int32_t biased = e + 52 + 1023;
  if (biased < 1 || biased > 2046) return false;
  const uint64_t bits = (static_cast<uint64_t>(biased) << 52) | (top & ((uint64_t{1} << 52) - 1));
  std::memcpy(out, &bits, sizeof bits);
  return true;
}

// The same for a 64-bit m of more than 53 bits.
bool roundToDouble64(uint64_t m, int32_t e, bool sticky, double* out) {
  const int32_t drop = 11 - __builtin_clzll(m);
  const uint64_t rest = m & ((uint64_t{1} << drop) - 1), half = uint64_t{1} << (drop - 1);
  uint64_t top = m >> drop;
  e += drop;
  if (rest > half || (rest == half && (sticky || (top & 1)))) ++top;
  if (top >> 53) {
    top >>= 1;
    ++e;
  }
  const int32_t biased = e + 52 + 1023;
  if (biased < 1 || biased > 2046) return false;
  const uint64_t bits = (static_cast<uint64_t>(biased) << 52) | (top & ((uint64_t{1} << 52) - 1));
  std::memcpy(out, &bits, sizeof bits);
  return true;
}

}  // namespace

bool kv_decimal_to_double(uint64_t w, int32_t q, double* out) {
  static constexpr double POWERS[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  // Both exact: one operation rounds correctly.
  if (w <= (uint64_t{1} << 53) && q >= -22 && q <= 22) {
    *out = q < 0 ? static_cast<double>(w) / POWERS[-q] : static_cast<double>(w) * POWERS[q];
    return true;
  }
  // 10^q = 5^q * 2^q: up to |q| = 27 integer arithmetic in 128 bits is exact.
  static constexpr PowersOfFive FIVES;
  if (q >= 0 && q <= 27) return roundToDouble(static_cast<unsigned __int128>(w) * FIVES.v[q], q, false, out);
  if (q < 0 && q >= -27) {
    // w / 5^t with 54 to 56 quotient bits (more only when w alone has them): the numerator
    // stays below 2^119 and its high word below 5^t, so the quotient fits 64 bits.
    const uint64_t d = FIVES.v[-q];
    const int32_t shift = std::max(0, 55 + (64 - __builtin_clzll(d)) - (64 - __builtin_clzll(w)));
    const unsigned __int128 n = static_cast<unsigned __int128>(w) << shift;
    const uint64_t quotient = static_cast<uint64_t>(n / d);
    const uint64_t remainder = static_cast<uint64_t>(n % d);
    return roundToDouble64(quotient, q - shift, remainder != 0, out);
  }
  // Far exponents are rare: the library's exact reading of the same number.
  char text[40];
  char* p = std::to_chars(text, text + 20, w).ptr;
  *p++ = 'e';
  p = std::to_chars(p, text + sizeof text, q).ptr;
  double v;
  const auto r = std::from_chars(text, p, v);
  // Near either end of the range strtod's range error is not the library's: leave those to it.
  if (r.ec != std::errc() || !(v >= 0x1p-1021 && v < 0x1p1023)) return false;
  *out = v;
  return true;
}

template double native_parse_double_units(const uint16_t* units, int32_t count);
template double native_parse_double_units(const uint8_t* units, int32_t count);

float native_parse_float(const lang_String* text) { return static_cast<float>(native_parse_double(text)); }

int32_t native_float_to_int_bits(float v) {
  int32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

int64_t native_double_to_long_bits(double v) {
  int64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}
