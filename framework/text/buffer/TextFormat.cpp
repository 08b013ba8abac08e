#include "framework/text/buffer/TextFormat.h"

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

}  // namespace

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
