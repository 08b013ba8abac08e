/*
 * Turns text into form-encoded characters, one UTF-8 byte at a time, appending to a buffer the
 * caller supplies.
 */
#include "framework/net/URLUtils.h"

#include "framework/text/buffer/TextFormat.h"

lang_Class* kivo_net_URLUtils::classObject() {
  static lang_Class c("kivo_net_URLUtils", lang_Object::classObject());
  return &c;
}

bool kivo_net_URLUtils::isUnreserved(uint16_t c) noexcept {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '*';
}

void kivo_net_URLUtils::appendEscaped(kivo_TextBuffer* buffer, uint8_t byte) {
  // The high four bits come first: byte 0xE9 uses digits 14 and 9.
  buffer->appendChar('%');
  buffer->appendChar(kivo_TextFormat::DIGITS[byte >> 4]);
  buffer->appendChar(kivo_TextFormat::DIGITS[byte & 0xF]);
}

void kivo_net_URLUtils::encode(kivo_TextBuffer* buffer, const lang_String* value) {
  if (!value) return;
  // Standard UTF-8: a surrogate pair is one code point, a lone surrogate U+FFFD.
  for (char ch : value->toUtf8()) {
    // The cast keeps bytes from 0x80 up positive where char is signed. They fail isUnreserved, so
    // é, the bytes C3 A9, becomes two escapes.
    const auto byte = static_cast<uint8_t>(ch);
    if (byte == ' ') {
      buffer->appendChar('+');
    } else if (isUnreserved(byte)) {
      buffer->appendChar(byte);
    } else {
      appendEscaped(buffer, byte);
    }
  }
}
