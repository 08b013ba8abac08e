/*
 * Gives exceptions their message, cause and text form, and raises the index error shared by the
 * runtime's range checks. The text constructor decodes UTF-8, so a malformed message still yields
 * a string.
 */
#include "runtime/Throwable.h"

#include <cstdio>

#include "runtime/IndexOutOfBoundsException.h"
#include "runtime/String.h"
#include "runtime/StringBuilder.h"

lang_Throwable::lang_Throwable(lang_String__ref m, lang_Throwable__ref c) noexcept
    : message(std::move(m)), cause(std::move(c)) {}

lang_Throwable::lang_Throwable(std::string_view m, lang_Throwable__ref c)
    : message(lang_String::fromUtf8(m)), cause(std::move(c)) {}

lang_String__ref lang_Throwable::toString() {
  lang_StringBuilder__ref b = new lang_StringBuilder();
  b->append(getClass()->name());
  if (message) {
    b->append(": ");
    b->append(message.get());
  }
  return b->toString();
}

void kv_throw_index_out_of_bounds(int32_t index, int32_t length) {
  char buf[64];
  // The longest text, with -2147483648 twice, is 6 + 11 + 9 + 11 = 37 characters, well inside buf.
  std::snprintf(buf, sizeof buf, "index %d, length %d", static_cast<int>(index), static_cast<int>(length));
  kv_throw<lang_IndexOutOfBoundsException>(std::string_view(buf));
}
