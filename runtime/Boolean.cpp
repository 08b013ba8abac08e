/*
 * Makes the two shared truth objects and parses, compares and prints them. TRUE and FALSE are
 * filled through valueOf, so either route yields the same pair.
 */
#include "runtime/Boolean.h"

lang_Boolean* lang_Boolean::valueOf(bool v) {
  static lang_Boolean* const t = new lang_Boolean(true);
  static lang_Boolean* const f = new lang_Boolean(false);
  return v ? t : f;
}

lang_Boolean* const lang_Boolean::TRUE = lang_Boolean::valueOf(true);
lang_Boolean* const lang_Boolean::FALSE = lang_Boolean::valueOf(false);

bool lang_Boolean::parseBoolean(const lang_String* text) noexcept {
  // Fixing the length at 4 first keeps the loop inside the text.
  if (!text || text->count != 4) return false;
  const char* t = "true";
  for (int i = 0; i < 4; ++i) {
    uint16_t c = text->units()[i];
    // Folds A-Z alone: 'R' (82) becomes 'r' (114).
    if (c >= 'A' && c <= 'Z') c = static_cast<uint16_t>(c + 32);
    if (c != t[i]) return false;
  }
  return true;
}

bool lang_Boolean::equals(lang_Object* other) {
  auto* o = dynamic_cast<lang_Boolean*>(other);
  return o && o->value == value;
}

lang_String__ref lang_Boolean::toString() { return lang_String::fromLatin1(value ? "true" : "false"); }
