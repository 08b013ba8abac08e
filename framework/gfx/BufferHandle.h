#pragma once
// Owns the GL name of a buffer object and deletes it when disposed or destroyed.

#include "runtime/Runtime.h"

KV_REF(kivo_BufferHandle);

class kivo_BufferHandle : public lang_Object {
  KV_CLASS(kivo_BufferHandle, lang_Object)

 public:
  ~kivo_BufferHandle() override;
  // Deletes the GL buffer once; later calls do nothing.
  void dispose() override;

  uint32_t name = 0;
};
