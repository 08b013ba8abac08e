#pragma once
// Integers to digits written straight into a text buffer, numbers to characters, and decimal text
// to 64-bit integers.
// Only statics.

#include <cstdint>
#include <string_view>

#include "runtime/Runtime.h"

class kivo_TextBuffer;

class kivo_TextFormat {
 public:
  kivo_TextFormat() = delete;

  // Digit d is DIGITS[d]. Lower case: every hexadecimal text on the wire (percent escapes,
  // JSON escapes, nonces) takes its case from here.
  static constexpr std::u16string_view DIGITS = u"0123456789abcdefghijklmnopqrstuvwxyz";
  static constexpr int32_t POWERS_OF_TEN[10] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000,
                                                100000000, 1000000000};
  static constexpr int64_t LONG_POWERS_OF_TEN[19] = {
      1LL, 10LL, 100LL, 1000LL, 10000LL, 100000LL, 1000000LL, 10000000LL, 100000000LL, 1000000000LL,
      10000000000LL, 100000000000LL, 1000000000000LL, 10000000000000LL, 100000000000000LL,
      1000000000000000LL, 10000000000000000LL, 100000000000000000LL, 1000000000000000000LL};

  static void formatIntToBuffer(kivo_TextBuffer* b, int32_t v);
  // Sign and magnitude in any radix 2..36 (other radixes throw lang_IllegalArgumentException).
  static void formatRadixToBuffer(kivo_TextBuffer* b, int32_t v, int32_t radix);
  // The digits of -n (n <= 0), most significant first, no sign.
  static void formatDigitsToBuffer(kivo_TextBuffer* b, int32_t n, int32_t radix);
  static void formatToBuffer(kivo_TextBuffer* b, int64_t v);

  // Room for every text of formatFloat and formatLong.
  static constexpr int32_t NUMBER_TEXT_MAX = 24;
  // The float widened to a double as "%.10g" prints it in the C locale (the exact value rounded
  // to ten significant digits, ties to even), with no locale and no allocation: its characters
  // into out; returns their count.
  static int32_t formatFloat(float v, char* out);
  // Decimal, a "-" first when negative; returns the count.
  static int32_t formatLong(int64_t v, char* out);

  // An optional "+" or "-", then digits of the radix; anything else, an empty text, a lone
  // sign or a value outside 64 bits throws lang_NumberFormatException.
  static int64_t parseLongRadix(const lang_String* s, int32_t radix);
  static int64_t parseLong(const lang_String* s) { return parseLongRadix(s, 10); }
  // The same over count units.
  static int64_t parseLongRadix(const uint16_t* units, int32_t count, int32_t radix);
  // 0..9 for the decimal digits, 10..35 for the letters in either case, -1 for anything else.
  static int32_t digitValue(uint16_t unit);
};
