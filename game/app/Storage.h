#pragma once
// The save slots' frame: magic FA CE, the total length, a CRC-32 of everything after the
// header, a body version byte, then the body. One buffer serves writing and reading.

#include <string>

#include "framework/util/ByteArrayBuffer.h"
#include "framework/util/CRC32.h"

KV_REF(velmarch_Storage);

class velmarch_Storage : public lang_Object {
  KV_CLASS(velmarch_Storage, lang_Object)

 public:
  static constexpr int32_t HEADER = 8;
  static constexpr int32_t FORMAT_VERSION = 3;

  explicit velmarch_Storage(int32_t capacity);

  // The buffer over the storage's own array, positioned after the version byte (written 3).
  kivo_util_ByteArrayBuffer* begin();
  // Frames what was written since begin and writes it as the slot. False when the slot could
  // not be written (reported on standard error); the previous file then stays.
  bool commit(int32_t slot);
  // The slot's body, limited to its framed length; null when the slot is missing or rejected.
  // version is then -1 (no file) or 0 (rejected, with `problem` saying why); 0 also for slot
  // 1's old headerless layout. A file longer than the capacity is rejected unread.
  kivo_util_ByteArrayBuffer* read(int32_t slot);
  // The old headerless layout: first byte 1, then the story's progress byte alone.
  static bool isLegacy(const Array<int8_t>* bytes);
  // A slot that cannot be used is kept beside the slot (replacing an older one there) rather
  // than overwritten by the next save, and one line on standard error says so.
  void setAside(int32_t slot, const std::string& problem);

  // Why the last read rejected its slot (empty after a read that was not rejected).
  std::string problem;

  int32_t version = -1;
  kivo_util_CRC32__ref crc;
  ArrayRef<int8_t> data;
  kivo_util_ByteArrayBuffer__ref buffer;
};
