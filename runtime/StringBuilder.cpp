/*
 * Gathers UTF-16 units in one growing buffer and makes a string from them on request. Numbers,
 * bools and objects are first turned into text and then go through the string or char overload,
 * which do the writing. Appends return the builder itself, so calls can be chained.
 */
#include "runtime/StringBuilder.h"

#include "runtime/Numbers.h"

lang_StringBuilder::lang_StringBuilder(const lang_String* initial) { append(initial); }

lang_StringBuilder* lang_StringBuilder::append(const lang_String* s) {
  if (!s) return append("null");
  units_.append(s->view());
  return this;
}

lang_StringBuilder* lang_StringBuilder::append(lang_Object* o) {
  if (!o) return append("null");
  // The handle keeps the text alive until its units are appended; a toString that gives null ends
  // as "null" too.
  lang_String__ref s = o->toString();
  return append(s.get());
}

lang_StringBuilder* lang_StringBuilder::append(const char* ascii) {
  if (!ascii) return append("null");
  // Going through unsigned char stops sign extension: byte 0xE9 becomes unit 0x00E9, not 0xFFE9.
  for (const char* p = ascii; *p; ++p) units_.push_back(static_cast<unsigned char>(*p));
  return this;
}

lang_StringBuilder* lang_StringBuilder::append(int32_t v) {
  return append(lang_String::valueOf(v).get());
}

lang_StringBuilder* lang_StringBuilder::append(int64_t v) {
  return append(lang_String::valueOf(v).get());
}

lang_StringBuilder* lang_StringBuilder::append(float v) {
  return append(native_float_to_string(v).get());
}

lang_StringBuilder* lang_StringBuilder::append(bool v) { return append(v ? "true" : "false"); }

lang_StringBuilder* lang_StringBuilder::appendChar(uint16_t unit) {
  units_.push_back(static_cast<char16_t>(unit));
  return this;
}

uint16_t lang_StringBuilder::charAt(int32_t index) const {
  // Tested as signed values, before the cast could turn -1 into a huge index.
  if (index < 0 || index >= length()) kv_throw_index_out_of_bounds(index, length());
  return units_[static_cast<size_t>(index)];
}

void lang_StringBuilder::setLength(int32_t n) {
  if (n < 0) kv_throw_index_out_of_bounds(n, length());
  units_.resize(static_cast<size_t>(n), u'\0');
}

lang_String__ref lang_StringBuilder::toString() { return lang_String::fromUtf16(units_); }
