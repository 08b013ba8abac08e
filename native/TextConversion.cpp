#include "native/TextConversion.h"

#include <cstdlib>
#include <cstring>

bool native_string_to_cbuffer(const lang_String* text, char* buffer, size_t size) {
  if (!text || !buffer || size < static_cast<size_t>(text->count) + 1) return false;
  const uint16_t* u = text->units();
  for (int32_t i = 0; i < text->count; ++i) buffer[i] = static_cast<char>(u[i] & 0xFF);
  buffer[text->count] = '\0';
  return true;
}

char* native_string_to_cstring(const lang_String* text) {
  if (!text) return nullptr;
  size_t size = static_cast<size_t>(text->count) + 1;
  char* out = static_cast<char*>(std::malloc(size));
  if (out) native_string_to_cbuffer(text, out, size);
  return out;
}

lang_String__ref native_cstring_to_string(const char* text) {
  if (!text) return nullptr;
  return lang_String::fromLatin1(std::string_view(text, std::strlen(text)));
}

bool native_string_to_plain_text(const lang_String* text, std::string& out) {
  out.clear();
  if (!text) return false;
  const uint16_t* u = text->units();
  out.reserve(static_cast<size_t>(text->count));
  for (int32_t i = 0; i < text->count; ++i) {
    if (u[i] < 0x20 || u[i] > 0x7E) {
      out.clear();
      return false;
    }
    out += static_cast<char>(u[i]);
  }
  return true;
}
