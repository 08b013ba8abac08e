#pragma once
// The answer of a screen that asks the player something: a result code and a value, kept for
// whoever opened it, who listens to the dialog for the moment the answer is given.

#include "framework/core/EventSource.h"

KV_REF(kivo_Dialog);

class kivo_Dialog : public kivo_EventSource {
  KV_CLASS(kivo_Dialog, kivo_EventSource)

 public:
  static constexpr int32_t RESULT_NONE = 0;
  static constexpr int32_t RESULT_ACCEPTED = 1;
  static constexpr int32_t RESULT_CANCELLED = 2;

  void setResult(int32_t code, const lang_Object__ref& answer) {
    result = code;
    value = answer;
  }
  int32_t getResult() const noexcept { return result; }
  lang_Object__ref getValue() const { return value; }

  int32_t result = RESULT_NONE;
  lang_Object__ref value;
};
