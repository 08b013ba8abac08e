#include "framework/text/buffer/TextFormat.h"

#include <cstring>
#include <limits>

#include "framework/text/buffer/TextBuffer.h"

namespace {

const lang_String__ref INT_MIN_TEXT = lang_String::literal(u"-2147483648");
const lang_String__ref LONG_MIN_TEXT = lang_String::literal(u"-9223372036854775808");

[[noreturn]] void badNumber() { kv_throw<lang_NumberFormatException>(); }

void checkRadix(int32_t radix) {
  if (radix < 2 || radix > static_cast<int32_t>(kivo_TextFormat::DIGITS.size())) {
    kv_throw<lang_IllegalArgumentException>(std::string_view("radix outside 2..36"));
  }
}

// Digit count from the power table, then one division per digit, straight into the buffer.
// The minimum value has no positive counterpart and comes from its fixed text.
template <class T, size_t N>
void formatDecimal(kivo_TextBuffer* b, T v, const T (&powers)[N], const lang_String* minText) {
  if (v <= 0) {
    if (v == std::numeric_limits<T>::min()) {
      b->appendString(minText);
      return;
    }
    if (v == 0) {
      b->appendChar(u'0');
      return;
    }
    b->appendChar(u'-');
    v = -v;
  }
  size_t k = 1;
  while (k < N && v >= powers[k]) ++k;
  for (size_t j = k; j-- > 0;) {
    T d = v / powers[j];
    v -= d * powers[j];
    b->appendChar(kivo_TextFormat::DIGITS[static_cast<size_t>(d)]);
  }
}

// 5^s for s = 0..55, exact in 128 bits.
struct PowersOfFive {
  unsigned __int128 v[56];
  constexpr PowersOfFive() : v() {
    v[0] = 1;
    for (int s = 1; s < 56; ++s) v[s] = v[s - 1] * 5;
  }
};
constexpr PowersOfFive FIVES;

constexpr char DIGIT_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The ten digits of q (below 10^10), most significant first.
void tenDigits(uint64_t q, char* d) {
  for (int i = 8; i >= 0; i -= 2) {
    std::memcpy(d + i, DIGIT_PAIRS + 2 * (q % 100), 2);
    q /= 100;
  }
}

}  // namespace

int32_t kivo_TextFormat::formatFloat(float f, char* out) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  char* p = out;
  if (bits >> 31) *p++ = '-';
  const uint32_t biased = (bits >> 23) & 0xFF, fraction = bits & 0x7FFFFF;
  if (biased == 0xFF) {
    // Not a number: what printf writes.
    const char* word = fraction ? "nan" : "inf";
    std::memcpy(p, word, 3);
    return static_cast<int32_t>(p + 3 - out);
  }
  if (biased == 0 && fraction == 0) {
    *p++ = '0';
    return static_cast<int32_t>(p - out);
  }
  // The value is exactly m * 2^e.
  const uint64_t m = biased == 0 ? fraction : fraction | (1u << 23);
  const int32_t e = biased == 0 ? -149 : static_cast<int32_t>(biased) - 150;
  const int32_t log2 = e + 63 - __builtin_clzll(m);
  // floor(log2 * log10(2)): 10^x <= value < 10^(x + 2).
  int32_t x = (log2 * 78913) >> 18;
  const int32_t s = 9 - x;
  // n = value * 10^s lies in [10^9, 10^11): its integer part q, and how its fraction compares
  // with one half (above, exactly half) and with zero.
  uint64_t q;
  bool above = false, half = false, nonzero = false;
  if (s >= 0) {
    // n = m * 5^s * 2^(e + s), m * 5^s = hi * 2^64 + lo below 2^152.
    const unsigned __int128 five = FIVES.v[s];
    const unsigned __int128 low = static_cast<unsigned __int128>(m) * static_cast<uint64_t>(five);
    const uint64_t lo = static_cast<uint64_t>(low);
    const unsigned __int128 hi = static_cast<unsigned __int128>(m) * static_cast<uint64_t>(five >> 64) + (low >> 64);
    const int32_t k = e + s;
    if (k >= 0) {
      q = lo << k;  // n is below 2^37, so hi is 0 and no bit is lost
    } else {
      // The fraction is the low r bits; bit r - 1 is its half.
      const int32_t r = -k;
      if (r < 64) {
        q = static_cast<uint64_t>(hi << (64 - r)) | (lo >> r);
        const uint64_t rest = lo & ((uint64_t{1} << r) - 1), h = uint64_t{1} << (r - 1);
        above = rest > h;
        half = rest == h;
        nonzero = rest != 0;
      } else {
        q = static_cast<uint64_t>(hi >> (r - 64));
        const unsigned __int128 one = 1;
        const bool halfBit = r == 64 ? (lo >> 63) != 0 : ((hi >> (r - 65)) & 1) != 0;
        const bool below = r == 64 ? (lo << 1) != 0 : lo != 0 || (hi & ((one << (r - 65)) - 1)) != 0;
        above = halfBit && below;
        half = halfBit && !below;
        nonzero = halfBit || below;
      }
    }
  } else {
    // n = m * 2^(e + s) / 5^-s, and e + s >= 0 for values this large; 5^-s is odd, so never
    // exactly half.
    const unsigned __int128 five = FIVES.v[-s];
    const unsigned __int128 num = static_cast<unsigned __int128>(m) << (e + s);
    q = static_cast<uint64_t>(num / five);
    const unsigned __int128 rest = num % five;
    above = rest * 2 > five;
    nonzero = rest != 0;
  }
  if (q >= 10000000000u) {
    const uint32_t d = static_cast<uint32_t>(q % 10);
    q /= 10;
    ++x;
    above = d > 5 || (d == 5 && nonzero);
    half = d == 5 && !nonzero;
  }
  if (above || (half && (q & 1))) ++q;
  if (q == 10000000000u) {
    q = 1000000000u;
    ++x;
  }
  char d[10];
  tenDigits(q, d);
  int32_t n = 10;
  while (d[n - 1] == '0') --n;
  if (x >= -4 && x < 10) {
    if (x >= 0) {
      const int32_t whole = x + 1;
      std::memcpy(p, d, static_cast<size_t>(whole));
      p += whole;
      if (n > whole) {
        *p++ = '.';
        std::memcpy(p, d + whole, static_cast<size_t>(n - whole));
        p += n - whole;
      }
    } else {
      *p++ = '0';
      *p++ = '.';
      for (int32_t i = -1; i > x; --i) *p++ = '0';
      std::memcpy(p, d, static_cast<size_t>(n));
      p += n;
    }
  } else {
    *p++ = d[0];
    if (n > 1) {
      *p++ = '.';
      std::memcpy(p, d + 1, static_cast<size_t>(n - 1));
      p += n - 1;
    }
    *p++ = 'e';
    *p++ = x < 0 ? '-' : '+';
    std::memcpy(p, DIGIT_PAIRS + 2 * (x < 0 ? -x : x), 2);
    p += 2;
  }
  return static_cast<int32_t>(p - out);
}

int32_t kivo_TextFormat::formatLong(int64_t v, char* out) {
  char* p = out;
  uint64_t u = static_cast<uint64_t>(v);
  if (v < 0) {
    *p++ = '-';
    u = 0 - u;
  }
  char digits[20];
  char* d = digits + sizeof digits;
  while (u >= 100) {
    d -= 2;
    std::memcpy(d, DIGIT_PAIRS + 2 * (u % 100), 2);
    u /= 100;
  }
  if (u >= 10) {
    d -= 2;
    std::memcpy(d, DIGIT_PAIRS + 2 * u, 2);
  } else {
    *--d = static_cast<char>('0' + u);
  }
  const size_t n = static_cast<size_t>(digits + sizeof digits - d);
  std::memcpy(p, d, n);
  return static_cast<int32_t>(p + n - out);
}

int32_t kivo_TextFormat::digitValue(uint16_t u) {
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'A' && u <= 'Z') return u - 'A' + 10;
  if (u >= 'a' && u <= 'z') return u - 'a' + 10;
  return -1;
}

void kivo_TextFormat::formatIntToBuffer(kivo_TextBuffer* b, int32_t v) {
  formatDecimal(b, v, POWERS_OF_TEN, INT_MIN_TEXT.get());
}

void kivo_TextFormat::formatToBuffer(kivo_TextBuffer* b, int64_t v) {
  formatDecimal(b, v, LONG_POWERS_OF_TEN, LONG_MIN_TEXT.get());
}

void kivo_TextFormat::formatRadixToBuffer(kivo_TextBuffer* b, int32_t v, int32_t radix) {
  if (radix == 10) {
    formatIntToBuffer(b, v);
    return;
  }
  checkRadix(radix);
  // Work on the non-positive value so that INT32_MIN needs no special case.
  if (v < 0) {
    b->appendChar(u'-');
  } else {
    v = -v;
  }
  formatDigitsToBuffer(b, v, radix);
}

void kivo_TextFormat::formatDigitsToBuffer(kivo_TextBuffer* b, int32_t n, int32_t radix) {
  checkRadix(radix);
  if (n > 0) kv_throw<lang_IllegalArgumentException>(std::string_view("digits of a positive value"));
  if (n > -radix) {
    b->appendChar(DIGITS[static_cast<size_t>(-n)]);
    return;
  }
  formatDigitsToBuffer(b, n / radix, radix);
  b->appendChar(DIGITS[static_cast<size_t>(-(n % radix))]);
}

int64_t kivo_TextFormat::parseLongRadix(const lang_String* s, int32_t radix) {
  if (!s) badNumber();
  return parseLongRadix(s->units(), s->count, radix);
}

int64_t kivo_TextFormat::parseLongRadix(const uint16_t* u, int32_t len, int32_t radix) {
  if (radix < 2 || radix > 36 || len <= 0) badNumber();
  int32_t i = 0;
  bool negative = false;
  if (u[0] == '-' || u[0] == '+') {
    if (len == 1) badNumber();
    negative = u[0] == '-';
    i = 1;
  }
  // Accumulate the negated magnitude, checking the bound before each step so that no
  // overflow slips through a wrapped product.
  const int64_t limit = INT64_MIN / radix;
  int64_t acc = 0;
  for (; i < len; ++i) {
    int32_t d = digitValue(u[i]);
    if (d < 0 || d >= radix) badNumber();
    if (acc < limit) badNumber();
    acc *= radix;
    if (acc < INT64_MIN + d) badNumber();
    acc -= d;
  }
  if (negative) return acc;
  if (acc == INT64_MIN) badNumber();
  return -acc;
}
