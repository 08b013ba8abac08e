#pragma once
// Root of the exception classes. Code throws a pointer to a new exception object and catches it
// by the class it can handle, taking it into a handle at once so that nothing leaks:
//   try { ... } catch (lang_RuntimeException* e) { lang_RuntimeException__ref guard(e); ... }

#include <string_view>
#include <utility>

#include "runtime/Object.h"

KV_REF(lang_Throwable);

class lang_Throwable : public lang_Object {
  KV_CLASS(lang_Throwable, lang_Object)

 public:
  lang_Throwable() noexcept : message(nullptr), cause(nullptr) {}
  explicit lang_Throwable(lang_String__ref message, lang_Throwable__ref cause = nullptr) noexcept;
  explicit lang_Throwable(std::string_view message, lang_Throwable__ref cause = nullptr);

  lang_String* getMessage() const noexcept { return message.get(); }
  lang_Throwable* getCause() const noexcept { return cause.get(); }
  // "<class>" or "<class>: <message>".
  lang_String__ref toString() override;

  const lang_String__ref message;
  const lang_Throwable__ref cause;
};

// Defines an exception class that adds nothing but its place in the hierarchy.
#define KV_EXCEPTION_CLASS(X, SUPER) \
  KV_REF(X);                         \
  class X : public SUPER {           \
    KV_CLASS(X, SUPER)               \
   public:                           \
    using SUPER::SUPER;              \
  }

template <class E, class... A>
[[noreturn]] void kv_throw(A&&... args) {
  throw new E(std::forward<A>(args)...);
}
