#pragma once
// A cursor over a fixed byte array: big-endian integers, arrays of them and length-prefixed
// modified UTF-8 texts, every access tested against a limit. The buffer never grows.
// A read or write that does not fit throws lang_RuntimeException and changes nothing: neither
// the position nor any byte (nor, for the array readers, any element of the destination).

#include "runtime/Array.h"
#include "runtime/String.h"

KV_REF(kivo_util_ByteArrayBuffer);

class kivo_util_ByteArrayBuffer : public lang_Object {
  KV_CLASS(kivo_util_ByteArrayBuffer, lang_Object)

 public:
  // No array yet: every access fails until allocate or setData.
  kivo_util_ByteArrayBuffer() noexcept = default;
  explicit kivo_util_ByteArrayBuffer(int32_t capacity) { allocate(capacity); }

  // A new zero-filled array of capacity bytes; position 0, limit capacity.
  void allocate(int32_t capacity);
  // Uses array[offset .. offset + length): position offset, limit offset + length. Throws for a
  // null array or a range outside it (the buffer is then left as it was).
  void setData(Array<int8_t>* array, int32_t offset, int32_t length);
  ArrayRef<int8_t> getArray() const { return array; }
  int32_t getPosition() const noexcept { return position; }
  int32_t getLimit() const noexcept { return limit; }
  // Position 0, limit the array's length.
  void reset() noexcept;
  // Moves forward by count bytes; a negative count or one past the limit throws.
  void skip(int32_t count);

  int32_t readByte();
  int32_t readShort();
  int32_t readChar();
  int32_t readInt();
  int64_t readLong();
  // count values into dst[offset ..]; a count <= 0 does nothing. Throws when the values do not
  // all fit before the limit or the destination range is not inside dst.
  void readShorts(Array<int16_t>* dst, int32_t offset, int32_t count);
  void readInts(Array<int32_t>* dst, int32_t offset, int32_t count);
  // A 16-bit byte count, then modified UTF-8. A count of 0 gives the shared empty text.
  lang_String__ref readString();

  void writeByte(int32_t v);
  void writeShort(int32_t v);
  void writeInt(int32_t v);
  void writeLong(int64_t v);
  // A 16-bit count, then the elements. The count is read back with readShort, so an array of
  // more than 32767 elements throws; a null array writes only a count of 0.
  void writeShortArray(const Array<int16_t>* values);
  void writeIntArray(const Array<int32_t>* values);
  // A 16-bit byte count, then modified UTF-8; null writes only a count of 0. A text whose
  // encoding needs more than 65535 bytes throws.
  void writeString(const lang_String* text);

  static constexpr int32_t MAX_ARRAY_COUNT = 32767;
  static constexpr int32_t MAX_STRING_BYTES = 65535;

 private:
  // Throws unless n more bytes fit before the limit.
  void require(int64_t n) const;
  uint8_t* at() const noexcept { return reinterpret_cast<uint8_t*>(array->data) + position; }
  uint64_t readBig(int bytes);
  void writeBig(uint64_t v, int bytes);

  ArrayRef<int8_t> array;
  int32_t position = 0;
  int32_t limit = 0;
};
