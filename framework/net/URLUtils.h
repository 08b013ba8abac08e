#pragma once
// Form encoding (application/x-www-form-urlencoded) of parameter values for URLs and bodies:
// a space becomes "+", A-Z a-z 0-9 - _ . * stay, everything else is the percent escapes of its
// UTF-8 bytes, hex digits as kivo_TextFormat::DIGITS writes them.

#include <cstdint>

#include "framework/text/buffer/TextBuffer.h"
#include "runtime/Runtime.h"

class kivo_net_URLUtils {
 public:
  kivo_net_URLUtils() = delete;
  static lang_Class* classObject();

  // Appends the encoding of value (nothing for null). The bytes are standard UTF-8 (a surrogate
  // pair is one four-byte character, a lone surrogate U+FFFD, U+0000 one zero byte), so a standard
  // server reads back exactly the text sent.
  static void encode(kivo_TextBuffer* buffer, const lang_String* value);
  // True for the units that are written unchanged; the tilde is escaped.
  static bool isUnreserved(uint16_t unit) noexcept;
  // Appends "%XX" for one byte.
  static void appendEscaped(kivo_TextBuffer* buffer, uint8_t byte);
};
