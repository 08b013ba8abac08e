#pragma once

#include "runtime/String.h"

KV_REF(lang_Boolean);

class lang_Boolean : public lang_Object {
  KV_CLASS(lang_Boolean, lang_Object)

 public:
  // The two shared values; permanent.
  static lang_Boolean* const TRUE;
  static lang_Boolean* const FALSE;
  // Safe during static initialisation, unlike TRUE and FALSE.
  static lang_Boolean* valueOf(bool v);
  // True for "true" in any case, false for anything else.
  static bool parseBoolean(const lang_String* text) noexcept;

  bool booleanValue() const noexcept { return value; }
  int32_t hashCode() override { return value ? 1231 : 1237; }
  bool equals(lang_Object* other) override;
  lang_String__ref toString() override;

  const bool value;

 private:
  explicit lang_Boolean(bool v) noexcept : value(v) { retain(); }
};
