#include "runtime/Numbers.h"

#include <cerrno>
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
