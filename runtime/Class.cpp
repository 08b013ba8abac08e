#include "runtime/Class.h"

#include "runtime/String.h"

lang_Class::lang_Class(const char* name, lang_Class* superclass) noexcept
    : name_(name), super_(superclass) {
  // Class objects are static: a permanent reference keeps any handle from freeing one.
  retain();
}

lang_Class* lang_Class::classObject() {
  static lang_Class c("lang_Class", lang_Object::classObject());
  return &c;
}

lang_Class* lang_Class::getClass() const { return classObject(); }

lang_String__ref lang_Class::toString() { return lang_String::fromLatin1(name_); }

bool lang_Class::isSubclassOf(const lang_Class* c) const noexcept {
  for (const lang_Class* k = this; k; k = k->super_) {
    if (k == c) return true;
  }
  return false;
}
