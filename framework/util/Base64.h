#pragma once
// Base64 of RFC 4648. Encoding writes the URL-safe alphabet without padding; decoding accepts
// both alphabets (even mixed), skips whitespace, and strips trailing "=".

#include "runtime/Array.h"
#include "runtime/String.h"

class kivo_util_Base64 {
 public:
  static lang_Class* classObject();

  // The standard alphabet; digit i is the unit at index i.
  static const lang_String__ref ALPHABET;

  // Throws lang_IndexOutOfBoundsException when the range is not inside the array.
  static lang_String__ref encodeString(const Array<int8_t>* data, int32_t offset, int32_t length);
  // Throws lang_IllegalArgumentException for a unit that is neither a digit nor whitespace, and
  // for an "=" followed by a digit. A lone last digit carries no whole byte and is ignored.
  static ArrayRef<int8_t> decode(const lang_String* text);
};
