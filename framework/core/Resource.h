#pragma once
// The data reader: a read cursor over the whole content of one asset file held in memory.
// Every value is big-endian with no padding; nothing in the stream describes itself, so each
// loader reads the values in the order the writer wrote them. Every read is checked against the
// limit: bad data throws lang_IndexOutOfBoundsException and never reads outside the bytes.

#include <cstdint>

#include "framework/core/Base.h"
#include "runtime/Runtime.h"

KV_REF(kivo_Resource);
KV_REF(kivo_Datum);
KV_REF(kivo_DatumManager);

class kivo_Resource : public kivo_Base {
  KV_CLASS(kivo_Resource, kivo_Base)

 public:
  kivo_Resource();
  ~kivo_Resource() override;

  // Shared empty arrays: every empty array of a type read from any file is the same object.
  // They are never written.
  static const ArrayRef<int8_t> EMPTY_BYTES;
  static const ArrayRef<int16_t> EMPTY_SHORTS;
  static const ArrayRef<int32_t> EMPTY_INTS;
  static const ArrayRef<lang_String__ref> EMPTY_STRINGS;

  // A reader over the asset file `name`, or null when it cannot be read whole (or the name is
  // not a plain asset name).
  static kivo_Resource__ref load(lang_String* name);

  // Reads data[offset .. offset + length). Throws lang_IndexOutOfBoundsException for a range
  // outside the array.
  void init(Array<int8_t>* data, int32_t offset, int32_t length);

  int32_t readByte();
  int32_t readUnsignedByte();
  int32_t readShort();
  int32_t readUnsignedShort();
  int32_t readInt();
  // The next packed bit of the current datum table; consumes no byte.
  bool readBoolean();
  // One byte, true when not 0.
  bool readBooleanByte();
  void skipBytes(int32_t count);
  // Unsigned short byte length, then modified UTF-8.
  lang_String__ref readUTF();
  void readFully(Array<int8_t>* destination, int32_t offset, int32_t count);
  void readShorts(Array<int16_t>* destination, int32_t offset, int32_t count);
  ArrayRef<int8_t> readByteArray();
  ArrayRef<int16_t> readShortArray();
  ArrayRef<int32_t> readIntArray();
  ArrayRef<lang_String__ref> readStringArray();
  // Valid only while a datum table's objects read their fields.
  kivo_Datum__ref readReference();
  // Creates every object through the manager's factory, then lets each read its fields in
  // index order, so references may point forwards.
  ArrayRef<kivo_Datum__ref> readDatumTable(kivo_DatumManager* manager);
  // Drops the bytes.
  void close();

  // Bytes left before the limit (0 after close).
  int32_t remaining() const noexcept { return data ? limit - position : 0; }

  int32_t position = 0;
  int32_t limit = 0;
  ArrayRef<int8_t> data;
  int32_t booleanIndex = 0;
  ArrayRef<int32_t> booleanBits;
  ArrayRef<kivo_Datum__ref> objects;

 private:
  // Checks that n more bytes can be read and returns the index of the first.
  int32_t take(int32_t n);
  // An array count: not negative, and each element takes at least minimumBytes.
  int32_t readCount(int32_t minimumBytes);
};
