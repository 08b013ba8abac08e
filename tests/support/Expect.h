/*
 * Wraps a statement so that a thrown object is caught by pointer and handed to a Ref, which
 * releases it at the end of the handler. In the throw check the handler for E comes first, since
 * the lang_Throwable one would also take it; a wrong class is reported there and marked as thrown,
 * so that it does not fail a second time as missing. Failures are non-fatal and the test goes on.
 * Exceptions outside lang_Throwable pass through both macros, unless E itself names them.
 */
#pragma once
// Test helpers for the object model's exceptions, which are thrown as pointers.

#include <gtest/gtest.h>

#include "runtime/Runtime.h"

// Expects `stmt` to throw an exception of class E (or a subclass); the object is released.
#define KV_EXPECT_THROW(stmt, E)                                                     \
  do {                                                                               \
    bool kv_thrown_ = false;                                                         \
    try {                                                                            \
      stmt;                                                                          \
    } catch (E* kv_e_) {                                                             \
      Ref<E> kv_guard_(kv_e_);                                                       \
      kv_thrown_ = true;                                                             \
    } catch (lang_Throwable* kv_t_) {                                                \
      Ref<lang_Throwable> kv_guard_(kv_t_);                                          \
      ADD_FAILURE() << #stmt " threw " << kv_t_->getClass()->name() << ", not " #E; \
      kv_thrown_ = true;                                                             \
    }                                                                                \
    if (!kv_thrown_) ADD_FAILURE() << #stmt " did not throw " #E;                    \
  } while (0)

// Runs `stmt`, failing the test (and releasing the object) if it throws.
#define KV_EXPECT_NO_THROW(stmt)                                                          \
  do {                                                                                    \
    try {                                                                                 \
      stmt;                                                                               \
    } catch (lang_Throwable* kv_t_) {                                                     \
      Ref<lang_Throwable> kv_guard_(kv_t_);                                               \
      ADD_FAILURE() << #stmt " threw " << kv_guard_->toString()->toUtf8();                \
    }                                                                                     \
  } while (0)

// The returned reference holds the string. In a call such as f(S("x").get()) the temporary lasts
// until the full expression ends, so keep the reference, not the raw pointer, for later use.
inline lang_String__ref S(const char* utf8) { return lang_String::fromUtf8(utf8); }
