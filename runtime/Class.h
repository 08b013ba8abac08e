#pragma once
// Class objects: one per class, made on first use, never freed. getClass() returns it.

#include "runtime/Object.h"

class lang_Class : public lang_Object {
 public:
  lang_Class(const char* name, lang_Class* superclass) noexcept;
  lang_Class* getClass() const override;
  lang_String__ref toString() override;
  static lang_Class* classObject();

  const char* name() const noexcept { return name_; }
  lang_Class* superclass() const noexcept { return super_; }
  // True when this class is c or derives from it.
  bool isSubclassOf(const lang_Class* c) const noexcept;

 private:
  const char* name_;
  lang_Class* super_;
};

// Put at the top of a class body: gives the class its class object and getClass().
#define KV_CLASS(X, SUPER)                                     \
 public:                                                       \
  static lang_Class* classObject() {                           \
    static lang_Class c(#X, SUPER::classObject());             \
    return &c;                                                 \
  }                                                            \
  lang_Class* getClass() const override { return classObject(); }
