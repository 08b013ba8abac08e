#pragma once
// A typed-object reader over a fuzz input, as the framework's readers take their files.

#include <cstdint>
#include <cstring>

#include "framework/core/Resource.h"

inline kivo_Resource__ref readerOver(const uint8_t* data, size_t size) {
  ArrayRef<int8_t> a = Array<int8_t>::make(static_cast<int32_t>(size));
  if (size) std::memcpy(a->data, data, size);
  kivo_Resource__ref r = new kivo_Resource();
  r->init(a.get(), 0, a->length);
  return r;
}
