#pragma once
// The byte buffer every datagram and match message is built and parsed in: bytes, a position
// and a limit, with bounded big-endian reads and writes. A failed check throws
// lang_RuntimeException before anything changes (readString has consumed its length byte).

#include <cstdint>

#include "runtime/Array.h"
#include "runtime/String.h"

KV_REF(kivo_net_Message);

class kivo_net_Message : public lang_Object {
  KV_CLASS(kivo_net_Message, lang_Object)

 public:
  // No storage.
  kivo_net_Message() noexcept = default;

  // New zero-filled storage of n bytes; position 0, limit n.
  void allocate(int32_t n);
  // The array itself, not a copy: position offset, limit offset + length. A range outside the
  // array throws, so no checked read can leave it.
  void wrap(ArrayRef<int8_t> array, int32_t offset, int32_t length);
  // Throws for a position outside 0..limit.
  void setPosition(int32_t p);
  int32_t remaining() const noexcept { return limit - position; }
  // After writing: limit = position, position = 0.
  void flip() noexcept;
  // To write again from the start: position 0, limit = the storage's length.
  void clear() noexcept;

  int32_t readByte();
  int32_t readUnsignedByte();
  int32_t readShort();
  int32_t readInt();
  // A length byte, then that many bytes, one unit each (0..255).
  lang_String__ref readString();

  void writeByte(int32_t v);
  void writeShort(int32_t v);
  void writeInt(int32_t v);
  // A length byte (the length's low 8 bits), then each unit's low 8 bits; null as "".
  void writeString(const lang_String* s);
  // A 16-bit length, then modified UTF-8; null as length 0. Throws above 65535 bytes.
  void writeUTF(const lang_String* s);
  void writeBytes(const Array<int8_t>* src, int32_t offset, int32_t length);

  ArrayRef<int8_t> data;
  int32_t position = 0;
  int32_t limit = 0;
};
