/*
 * Writes integers as text into a buffer and parses text back into 64-bit integers. Decimal output
 * divides by tables of powers of ten, while other radixes recurse over a negated value. Parsing
 * also accumulates below zero, because the negative range reaches one further than the positive.
 */
#include "framework/text/TextFormat.h"

#include "framework/text/TextBuffer.h"

namespace {

// The minimum values have fixed texts because negating them would overflow.
const lang_String__ref INT_MIN_TEXT = lang_String::literal(u"-2147483648");
const lang_String__ref LONG_MIN_TEXT = lang_String::literal(u"-9223372036854775808");

[[noreturn]] void badNumber() { kv_throw<lang_NumberFormatException>(); }

void checkRadix(int32_t radix) {
  if (radix < 2 || radix > static_cast<int32_t>(kivo_TextFormat::DIGITS.size())) {
    kv_throw<lang_IllegalArgumentException>(std::string_view("radix outside 2..36"));
  }
}

// Accepts both letter cases and gives up to 35; the caller must still compare the digit with its
// radix.
int32_t digitValue(uint16_t u) {
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'A' && u <= 'Z') return u - 'A' + 10;
  if (u >= 'a' && u <= 'z') return u - 'a' + 10;
  return -1;
}

}  // namespace

void kivo_TextFormat::formatIntToBuffer(kivo_TextBuffer* b, int32_t v) {
  if (v < 1) {
    if (v == INT32_MIN) {
      b->appendString(INT_MIN_TEXT.get());
      return;
    }
    if (v == 0) {
      b->appendChar(u'0');
      return;
    }
    b->appendChar(u'-');
    v = -v;
  }
  // k becomes the number of digits, at most 10. For 305 it is 3, and the loop writes 305 / 100 =
  // 3, then 5 / 10 = 0, then 5.
  int32_t k = 1;
  while (k < 10 && v >= POWERS_OF_TEN[k]) ++k;
  for (int32_t j = k - 1; j >= 0; --j) {
    int32_t d = v / POWERS_OF_TEN[j];
    v -= d * POWERS_OF_TEN[j];
    b->appendChar(DIGITS[static_cast<size_t>(d)]);
  }
}

void kivo_TextFormat::formatToBuffer(kivo_TextBuffer* b, int64_t v) {
  if (v <= 0) {
    if (v == INT64_MIN) {
      b->appendString(LONG_MIN_TEXT.get());
      return;
    }
    if (v == 0) {
      b->appendChar(u'0');
      return;
    }
    b->appendChar(u'-');
    v = -v;
  }
  int32_t k = 1;
  while (k < 19 && v >= LONG_POWERS_OF_TEN[k]) ++k;
  for (int32_t j = k - 1; j >= 0; --j) {
    int64_t d = v / LONG_POWERS_OF_TEN[j];
    v -= d * LONG_POWERS_OF_TEN[j];
    b->appendChar(DIGITS[static_cast<size_t>(d)]);
  }
}

void kivo_TextFormat::formatRadixToBuffer(kivo_TextBuffer* b, int32_t v, int32_t radix) {
  if (radix == 10) {
    formatIntToBuffer(b, v);
    return;
  }
  // Checked before the sign is written, so a bad radix leaves the buffer unchanged.
  checkRadix(radix);
  // Work on the non-positive value so that INT32_MIN needs no special case.
  if (v < 0) {
    b->appendChar(u'-');
  } else {
    v = -v;
  }
  formatDigitsToBuffer(b, v, radix);
}

// Takes zero or a negative value and recurses first, so the leading digits come out first. For
// -255 in radix 16 it recurses with -15, which writes digit 15, then writes 15 again from the
// remainder. Radix 2 needs at most 32 calls.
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
  if (!s || radix < 2 || radix > 36) badNumber();
  int32_t len = s->count;
  if (len == 0) badNumber();
  const uint16_t* u = s->units();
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
    // In radix 10 the limit is -922337203685477580. Below it the product would overflow; exactly
    // at it, the second check still admits a last digit up to 8.
    if (acc < limit) badNumber();
    acc *= radix;
    if (acc < INT64_MIN + d) badNumber();
    acc -= d;
  }
  if (negative) return acc;
  // The magnitude 9223372036854775808 fits only with a minus sign.
  if (acc == INT64_MIN) badNumber();
  return -acc;
}
