#include "native/Arrays.h"

#include <cstring>

namespace {

template <class T>
void moveElements(Array<T>* src, int32_t srcIndex, Array<T>* dst, int32_t dstIndex, int32_t count) {
  if (count <= 0) return;
  std::memmove(dst->data + dstIndex, src->data + srcIndex, static_cast<size_t>(count) * sizeof(T));
}

}  // namespace

void native_array_copy_bytes(Array<int8_t>* src, int32_t srcIndex, Array<int8_t>* dst, int32_t dstIndex,
                             int32_t count) {
  moveElements(src, srcIndex, dst, dstIndex, count);
}

void native_array_copy_shorts(Array<int16_t>* src, int32_t srcIndex, Array<int16_t>* dst, int32_t dstIndex,
                              int32_t count) {
  moveElements(src, srcIndex, dst, dstIndex, count);
}

void native_array_copy_chars(Array<uint16_t>* src, int32_t srcIndex, Array<uint16_t>* dst, int32_t dstIndex,
                             int32_t count) {
  moveElements(src, srcIndex, dst, dstIndex, count);
}

void native_array_copy_ints(Array<int32_t>* src, int32_t srcIndex, Array<int32_t>* dst, int32_t dstIndex,
                            int32_t count) {
  moveElements(src, srcIndex, dst, dstIndex, count);
}
