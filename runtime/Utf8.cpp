/*
 * Decodes UTF-8 by hand into UTF-16. The pointer form does the work in a buffer the caller has
 * sized; the string form appends to its output by making worst-case room, decoding into it and
 * trimming the rest.
 */
#include "runtime/Utf8.h"

#include <cstdint>

bool kv_decode_utf8_to(const char* s, size_t n, char16_t* out, size_t* written, size_t* errorAt) {
  size_t i = 0, o = 0;
  while (i < n) {
    const size_t start = i;
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out[o++] = b;
      ++i;
      continue;
    }
    uint32_t cp = 0xFFFD;
    size_t need = 0;
    // The smallest code point that needs this length; C0 80 decodes to 0, below 0x80, and is
    // refused as overlong.
    uint32_t min = 0;
    bool bad = false;
    if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1F, need = 1, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F, need = 2, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07, need = 3, min = 0x10000;
    } else {
      bad = true;
    }
    ++i;
    if (need > 0) {
      size_t k = 0;
      // A byte that is no continuation is left unread and starts the next round: E2 41 gives
      // U+FFFD, then "A".
      while (k < need && i < n && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) {
        cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
        ++i, ++k;
      }
      bad = k < need || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF);
    }
    if (bad) {
      if (errorAt) {
        *errorAt = start;
        *written = o;
        return false;
      }
      cp = 0xFFFD;
    }
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600, which splits into 0xD83D and 0xDE00.
      cp -= 0x10000;
      out[o++] = static_cast<char16_t>(0xD800 + (cp >> 10));
      out[o++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out[o++] = static_cast<char16_t>(cp);
    }
  }
  *written = o;
  return true;
}

bool kv_decode_utf8(std::string_view s, std::u16string& out, size_t* errorAt) {
  const size_t before = out.size();
  out.resize(before + s.size());
  size_t written = 0;
  const bool ok = kv_decode_utf8_to(s.data(), s.size(), out.data() + before, &written, errorAt);
  // Also runs after a failure, so the units before the error stay in out.
  out.resize(before + written);
  return ok;
}
