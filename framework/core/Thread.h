#pragma once
// A native thread that runs its target's run slot once.

#include "framework/core/Base.h"

KV_REF(kivo_Thread);

class kivo_Thread : public kivo_Base {
  KV_CLASS(kivo_Thread, kivo_Base)

 public:
  explicit kivo_Thread(lang_Object* target) : target(target) {}

  // Starts the thread (detached); 0 on success, else the system's error code.
  int32_t start();

  lang_Object__ref target;
};
