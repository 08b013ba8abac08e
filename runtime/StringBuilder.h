#pragma once
// Growable UTF-16 text.

#include <string>
#include <string_view>

#include "runtime/String.h"

KV_REF(lang_StringBuilder);

class lang_StringBuilder : public lang_Object {
  KV_CLASS(lang_StringBuilder, lang_Object)

 public:
  lang_StringBuilder() = default;
  explicit lang_StringBuilder(const lang_String* initial);

  lang_StringBuilder* append(const lang_String* s);  // "null" for null
  lang_StringBuilder* append(lang_Object* o);        // the object's text form, "null" for null
  template <class T>
  lang_StringBuilder* append(const Ref<T>& r) {
    return append(r.get());
  }
  lang_StringBuilder* append(const char* ascii);  // one unit per byte
  lang_StringBuilder* append(int32_t v);
  lang_StringBuilder* append(int64_t v);
  lang_StringBuilder* append(float v);  // the float text form of lang_Float
  lang_StringBuilder* append(bool v);
  lang_StringBuilder* appendChar(uint16_t unit);

  int32_t length() const noexcept { return static_cast<int32_t>(units_.size()); }
  uint16_t charAt(int32_t index) const;
  // Cuts or pads with U+0000; a negative length throws lang_IndexOutOfBoundsException.
  void setLength(int32_t length);
  lang_String__ref toString() override;

 private:
  std::u16string units_;
};
