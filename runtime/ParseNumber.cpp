/*
 * Turns text into an integer within the caller's bounds, or throws a number-format error quoting
 * the text.
 */
#include "runtime/ParseNumber.h"

#include <string>

#include "runtime/NumberFormatException.h"

void kv_throw_number_format(const lang_String* text) {
  std::string m = "not a number: \"";
  if (text) m += text->toUtf8().substr(0, 40);
  kv_throw<lang_NumberFormatException>(std::string_view(m + "\""));
}

namespace {

int digitValue(uint16_t u) {
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'z') return u - 'a' + 10;
  if (u >= 'A' && u <= 'Z') return u - 'A' + 10;
  // Above the largest radix, 36, so the d >= radix test rejects it.
  return 99;
}

}  // namespace

// Accumulates negatively so that the most negative value parses without overflow.
int64_t kv_parse_integer(const lang_String* text, int32_t radix, int64_t min, int64_t max) {
  if (!text || radix < 2 || radix > 36 || text->count == 0) kv_throw_number_format(text);
  const uint16_t* u = text->units();
  int32_t i = 0;
  bool negative = false;
  if (u[0] == '-' || u[0] == '+') {
    negative = u[0] == '-';
    i = 1;
    if (text->count == 1) kv_throw_number_format(text);
  }
  int64_t limit = negative ? min : -max;
  int64_t multmin = limit / radix;
  int64_t acc = 0;
  for (; i < text->count; ++i) {
    int d = digitValue(u[i]);
    // Testing against multmin before multiplying keeps the product from passing limit. With max
    // 127 and "128", limit is -127 and multmin -12: "12" gives -12, then -120, which is below -127
    // + 8, so the text is rejected.
    if (d >= radix || acc < multmin) kv_throw_number_format(text);
    acc *= radix;
    if (acc < limit + d) kv_throw_number_format(text);
    acc -= d;
  }
  return negative ? acc : -acc;
}
