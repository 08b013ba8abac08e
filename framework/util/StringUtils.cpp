/*
 * Converts between UTF-16 units and bytes and offers a few text helpers, with no state beyond the
 * class object. toUTF8 makes two passes, utf8Length to size the array and encodeUTF8 to fill it,
 * so those two have to sort units into the same ranges. decodeUTF8 reverses that form and also
 * takes four-byte sequences.
 */
#include "framework/util/StringUtils.h"

#include <string>

#include "runtime/IndexOutOfBoundsException.h"
#include "runtime/String.h"

lang_Class* kivo_util_StringUtils::classObject() {
  static lang_Class c("kivo_util_StringUtils", lang_Object::classObject());
  return &c;
}

ArrayRef<int8_t> kivo_util_StringUtils::toBytes(const lang_String* text) {
  int32_t n = text ? text->length() : 0;
  ArrayRef<int8_t> out = Array<int8_t>::make(n);
  for (int32_t i = 0; i < n; ++i) (*out)[i] = static_cast<int8_t>(text->units()[i]);
  return out;
}

int64_t kivo_util_StringUtils::utf8Length(const uint16_t* units, int32_t count) noexcept {
  int64_t n = 0;
  for (int32_t i = 0; i < count; ++i) {
    uint16_t c = units[i];
    // Unit 0 fails the first test and counts 2, matching its encoded form C0 80, which has no zero
    // byte.
    n += (c >= 1 && c <= 127) ? 1 : c <= 2047 ? 2 : 3;
  }
  return n;
}

void kivo_util_StringUtils::encodeUTF8(const uint16_t* units, int32_t count, uint8_t* out) noexcept {
  for (int32_t i = 0; i < count; ++i) {
    uint16_t c = units[i];
    if (c >= 1 && c <= 127) {
      *out++ = static_cast<uint8_t>(c);
    } else if (c <= 2047) {
      *out++ = static_cast<uint8_t>(0xC0 | ((c >> 6) & 0x1F));
      *out++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
    } else {
      *out++ = static_cast<uint8_t>(0xE0 | (c >> 12));
      *out++ = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
      *out++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
    }
  }
}

ArrayRef<int8_t> kivo_util_StringUtils::toUTF8(const lang_String* text) {
  int32_t n = text ? text->length() : 0;
  int64_t size = n > 0 ? utf8Length(text->units(), n) : 0;
  // Three bytes per unit at most: a string of 2^31 - 1 units cannot exceed what we can address,
  // but an array length can; such a text is refused rather than cut.
  if (size > INT32_MAX) kv_throw_index_out_of_bounds(n, n);
  ArrayRef<int8_t> out = Array<int8_t>::make(static_cast<int32_t>(size));
  if (n > 0) encodeUTF8(text->units(), n, reinterpret_cast<uint8_t*>(out->data));
  return out;
}

lang_String__ref kivo_util_StringUtils::decodeUTF8(const Array<int8_t>* bytes, int32_t offset, int32_t length) {
  int32_t size = bytes ? bytes->length : 0;
  // Compares with size - length because offset + length could overflow; a null array has size 0
  // and admits only the empty range at 0.
  if (offset < 0 || length < 0 || offset > size - length) kv_throw_index_out_of_bounds(offset, size);
  const auto* p = reinterpret_cast<const uint8_t*>(length > 0 ? bytes->data + offset : nullptr);
  std::u16string out;
  // No branch below yields more units than the bytes it reads, so this is enough.
  out.reserve(static_cast<size_t>(length));
  int32_t i = 0;
  // Checks the bound before reading, so a sequence cut off by the end of the range counts as
  // malformed.
  auto continuation = [&](int32_t k) { return i + k < length && (p[i + k] & 0xC0) == 0x80; };
  while (i < length) {
    uint8_t b = p[i];
    if (b < 0x80) {
      out += static_cast<char16_t>(b);
      i += 1;
    } else if ((b & 0xE0) == 0xC0 && continuation(1)) {
      // C0 80 comes back as unit 0 here.
      out += static_cast<char16_t>(((b & 0x1F) << 6) | (p[i + 1] & 0x3F));
      i += 2;
    } else if ((b & 0xF0) == 0xE0 && continuation(1) && continuation(2)) {
      out += static_cast<char16_t>(((b & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F));
      i += 3;
    } else if ((b & 0xF8) == 0xF0 && continuation(1) && continuation(2) && continuation(3)) {
      uint32_t cp = ((b & 0x07u) << 18) | ((p[i + 1] & 0x3Fu) << 12) | ((p[i + 2] & 0x3Fu) << 6) | (p[i + 3] & 0x3Fu);
      if (cp >= 0x10000 && cp <= 0x10FFFF) {
        // The 20 bits left are split ten and ten: F0 9F 98 80 is 0x1F600, which leaves 0xF600 and
        // gives the pair D83D DE00.
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 | (cp >> 10));
        out += static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
      } else {
        out += u'\uFFFD';
      }
      // Steps over all four bytes even when the value is out of range: F0 80 80 80 gives one
      // U+FFFD.
      i += 4;
    } else {
      out += u'\uFFFD';
      i += 1;
    }
  }
  return lang_String::fromUtf16(out);
}

lang_String__ref kivo_util_StringUtils::replaceAll(lang_String* text, const lang_String* target,
                                                   const lang_String* replacement) {
  // An empty target would never move from past a match in the loop below.
  if (!text || !target || target->isEmpty()) return text;
  int32_t at = text->indexOf(target, 0);
  if (at < 0) return text;
  std::u16string out;
  int32_t from = 0;
  while (at >= 0) {
    out.append(text->view().substr(static_cast<size_t>(from), static_cast<size_t>(at - from)));
    if (replacement) out.append(replacement->view());
    // The search resumes in text after the match, so inserted text is not searched and matches do
    // not overlap: replacing aa by b in aaa gives ba.
    from = at + target->length();
    at = text->indexOf(target, from);
  }
  out.append(text->view().substr(static_cast<size_t>(from)));
  return lang_String::fromUtf16(out);
}

bool kivo_util_StringUtils::isBlank(const lang_String* text) noexcept {
  if (!text) return true;
  for (uint16_t c : text->view()) {
    if (c > 32) return false;
  }
  return true;
}
