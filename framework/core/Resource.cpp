/*
 * Decodes big-endian values from a byte array held in memory, front to back. init sets the window
 * from position to limit, and take checks each request for bytes against it and moves position on.
 * Array reads first pass readCount, which bounds a 16-bit count by the bytes left. readDatumTable
 * adds a second state, objects and booleanBits, which lasts only while the table is read;
 * readReference and readBoolean throw without it.
 */
#include "framework/core/Resource.h"

#include <string>

#include "framework/core/Datum.h"
#include "framework/core/DatumManager.h"
#include "framework/util/BitSet.h"
#include "native/Arrays.h"
#include "native/Files.h"

// Shared results for a count of zero, so separate reads can return the same array object.
const ArrayRef<int8_t> kivo_Resource::EMPTY_BYTES = Array<int8_t>::make(0);
const ArrayRef<int16_t> kivo_Resource::EMPTY_SHORTS = Array<int16_t>::make(0);
const ArrayRef<int32_t> kivo_Resource::EMPTY_INTS = Array<int32_t>::make(0);
const ArrayRef<lang_String__ref> kivo_Resource::EMPTY_STRINGS = Array<lang_String__ref>::make(0);

namespace {

const lang_String__ref EMPTY_TEXT = lang_String::literal(u"");

[[noreturn]] void fault(const std::string& why) { kv_throw<lang_IndexOutOfBoundsException>(std::string_view(why)); }

// One UTF-16 unit and the bytes it took; length is at least 1, which is what ends the loops in
// readUTF.
struct Sequence {
  uint16_t unit;
  int32_t length;
};

// One modified UTF-8 sequence at p, with avail > 0 bytes left in the string. The counting and the
// decoding pass both step with this, so they always agree: a stray lead byte is one U+FFFD, and a
// sequence cut by the end of the string is one U+FFFD that takes the rest of the bytes.
Sequence decodeAt(const uint8_t* p, int32_t avail) {
  uint8_t b = p[0];
  if (b < 0x80) return {b, 1};
  if ((b & 0xE0) == 0xC0) {
    if (avail < 2) return {0xFFFD, avail};
    return {static_cast<uint16_t>(((b & 0x1F) << 6) | (p[1] & 0x3F)), 2};
  }
  if ((b & 0xF0) == 0xE0) {
    if (avail < 3) return {0xFFFD, avail};
    // E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC. A sequence yields a single unit, so a
    // character above U+FFFF has to be stored as two surrogates of three bytes each.
    return {static_cast<uint16_t>(((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F)), 3};
  }
  // Reached by 0x80 to 0xBF and 0xF0 to 0xFF.
  return {0xFFFD, 1};
}

// Clears the table state of the reader however the table's reading ends.
struct TableScope {
  kivo_Resource* reader;
  ~TableScope() {
    reader->objects = nullptr;
    reader->booleanBits = nullptr;
  }
};

}  // namespace

kivo_Resource::kivo_Resource() = default;
kivo_Resource::~kivo_Resource() = default;

kivo_Resource__ref kivo_Resource::load(lang_String* name) {
  std::string path;
  // A null name, a name without a path and a failed file read all give null; damaged contents show
  // only later, as exceptions from the reads.
  if (!name || !native_asset_path(name, path)) return nullptr;
  int32_t length = 0;
  int8_t* block = native_file_read(path.c_str(), &length);
  if (!block) return nullptr;
  ArrayRef<int8_t> bytes = Array<int8_t>::adopt(block, length);
  kivo_Resource__ref reader = new kivo_Resource();
  reader->init(bytes.get(), 0, length);
  return reader;
}

void kivo_Resource::init(Array<int8_t>* bytes, int32_t offset, int32_t length) {
  int32_t size = bytes ? bytes->length : 0;
  // Subtracts because offset + length could overflow: with 10 bytes, offset 8 and length 3, 8 > 7
  // faults. A null array counts as 0 bytes.
  if (offset < 0 || length < 0 || offset > size - length) {
    fault("reader range " + std::to_string(offset) + "+" + std::to_string(length) + " outside " +
          std::to_string(size) + " bytes");
  }
  booleanIndex = 0;
  data = bytes;
  position = offset;
  limit = offset + length;
}

// Claims n bytes and returns the index of the first. A throw leaves position unchanged. With
// position 7 and limit 10, a request for 4 fails as 4 > 3.
int32_t kivo_Resource::take(int32_t n) {
  if (!data) kv_throw<lang_IllegalStateException>(std::string_view("reader is closed"));
  if (n < 0 || n > limit - position) {
    fault("read of " + std::to_string(n) + " bytes at " + std::to_string(position) + " past the limit " +
          std::to_string(limit));
  }
  int32_t at = position;
  position += n;
  return at;
}

int32_t kivo_Resource::readByte() {
  int32_t at = take(1);
  return data->data[at];
}

int32_t kivo_Resource::readUnsignedByte() {
  int32_t at = take(1);
  return static_cast<uint8_t>(data->data[at]);
}

int32_t kivo_Resource::readShort() {
  int32_t at = take(2);
  // Without the uint8_t casts a low byte of 0x80 or more would sign-extend over the high one. FF
  // FE becomes 0xFFFE, then -2.
  return static_cast<int16_t>((static_cast<uint8_t>(data->data[at]) << 8) | static_cast<uint8_t>(data->data[at + 1]));
}

int32_t kivo_Resource::readUnsignedShort() {
  int32_t at = take(2);
  return (static_cast<uint8_t>(data->data[at]) << 8) | static_cast<uint8_t>(data->data[at + 1]);
}

int32_t kivo_Resource::readInt() {
  int32_t at = take(4);
  const int8_t* p = data->data + at;
  // Widened to uint32_t first, since a top byte of 0x80 or more shifted by 24 does not fit an int.
  uint32_t v = (uint32_t{static_cast<uint8_t>(p[0])} << 24) | (uint32_t{static_cast<uint8_t>(p[1])} << 16) |
               (uint32_t{static_cast<uint8_t>(p[2])} << 8) | uint32_t{static_cast<uint8_t>(p[3])};
  return static_cast<int32_t>(v);
}

bool kivo_Resource::readBoolean() {
  // Bits come from the table's word array, so position does not move. Objects must ask for their
  // booleans in the order they were packed.
  if (!booleanBits) kv_throw<lang_IllegalStateException>(std::string_view("packed boolean outside a datum table"));
  bool bit = kivo_util_BitSet::get(booleanBits.get(), booleanIndex) != 0;  // checked against the words
  ++booleanIndex;
  return bit;
}

bool kivo_Resource::readBooleanByte() {
  int32_t at = take(1);
  return data->data[at] != 0;
}

void kivo_Resource::skipBytes(int32_t count) { take(count); }

lang_String__ref kivo_Resource::readUTF() {
  int32_t length = readUnsignedShort();
  if (length == 0) return EMPTY_TEXT;
  int32_t at = take(length);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data->data + at);
  int32_t units = 0;
  // The stored length is in bytes, so a first pass counts units to size the array: 41 C3 A9 is 3
  // bytes but 2 units.
  for (int32_t i = 0; i < length; i += decodeAt(bytes + i, length - i).length) ++units;
  ArrayRef<uint16_t> text = Array<uint16_t>::make(units);
  int32_t k = 0;
  for (int32_t i = 0; i < length;) {
    Sequence s = decodeAt(bytes + i, length - i);
    (*text)[k++] = s.unit;
    i += s.length;
  }
  return lang_String__ref(new lang_String(text.get(), 0, units));
}

void kivo_Resource::readFully(Array<int8_t>* destination, int32_t offset, int32_t count) {
  int32_t size = destination ? destination->length : 0;
  if (offset < 0 || count < 0 || offset > size - count) {
    fault("copy of " + std::to_string(count) + " bytes to " + std::to_string(offset) + " outside " +
          std::to_string(size));
  }
  // Taken after the destination check, so a refused range consumes nothing.
  int32_t at = take(count);
  native_array_copy_bytes(data.get(), at, destination, offset, count);
}

void kivo_Resource::readShorts(Array<int16_t>* destination, int32_t offset, int32_t count) {
  int32_t size = destination ? destination->length : 0;
  if (offset < 0 || count < 0 || offset > size - count) {
    fault("copy of " + std::to_string(count) + " shorts to " + std::to_string(offset) + " outside " +
          std::to_string(size));
  }
  if (count > (limit - position) / 2) take(2 * count);  // throws before anything is written
  for (int32_t i = 0; i < count; ++i) (*destination)[offset + i] = static_cast<int16_t>(readShort());
}

// minimumBytes is the least one element occupies: 4 for an int, 2 for a string's length prefix.
// With 10 bytes left an int count of 3 fails, as 10 / 4 = 2. For strings this is only a lower
// bound, and readUTF checks the rest.
int32_t kivo_Resource::readCount(int32_t minimumBytes) {
  int32_t n = readShort();
  if (n < 0) fault("negative array count " + std::to_string(n));
  // A count the rest of the file cannot hold must not size an allocation.
  if (n > remaining() / minimumBytes) fault("count " + std::to_string(n) + " beyond the data");
  return n;
}

ArrayRef<int8_t> kivo_Resource::readByteArray() {
  int32_t n = readCount(1);
  if (n == 0) return EMPTY_BYTES;
  ArrayRef<int8_t> a = Array<int8_t>::make(n);
  readFully(a.get(), 0, n);
  return a;
}

ArrayRef<int16_t> kivo_Resource::readShortArray() {
  int32_t n = readCount(2);
  if (n == 0) return EMPTY_SHORTS;
  ArrayRef<int16_t> a = Array<int16_t>::make(n);
  readShorts(a.get(), 0, n);
  return a;
}

ArrayRef<int32_t> kivo_Resource::readIntArray() {
  int32_t n = readCount(4);
  if (n == 0) return EMPTY_INTS;
  ArrayRef<int32_t> a = Array<int32_t>::make(n);
  for (int32_t i = 0; i < n; ++i) (*a)[i] = readInt();
  return a;
}

ArrayRef<lang_String__ref> kivo_Resource::readStringArray() {
  int32_t n = readCount(2);
  if (n == 0) return EMPTY_STRINGS;
  ArrayRef<lang_String__ref> a = Array<lang_String__ref>::make(n);
  for (int32_t i = 0; i < n; ++i) (*a)[i] = readUTF();
  return a;
}

kivo_Datum__ref kivo_Resource::readReference() {
  if (!objects) kv_throw<lang_IllegalStateException>(std::string_view("reference outside a datum table"));
  int32_t index = readShort();
  if (index < 0 || index >= objects->length) {
    fault("reference " + std::to_string(index) + " outside the table of " + std::to_string(objects->length));
  }
  // The target may stand later in the table with its fields still unread, so a read method can
  // keep the reference but not rely on its contents.
  return (*objects)[index];
}

// The data holds the count, the class ids, the boolean words, then the fields. All objects are
// made before any is read, so references can point forward or form cycles: object 0 may name
// object 2.
ArrayRef<kivo_Datum__ref> kivo_Resource::readDatumTable(kivo_DatumManager* manager) {
  int32_t n = readCount(2);
  ArrayRef<kivo_Datum__ref> list = Array<kivo_Datum__ref>::make(n);
  for (int32_t i = 0; i < n; ++i) {
    int32_t id = readShort();
    kivo_Datum__ref made = manager->createDatum(id);
    // Stops here because the read loop below calls each entry without a null test.
    if (!made) {
      kv_throw<lang_IllegalStateException>(std::string_view("the factory made nothing for class " + std::to_string(id)));
    }
    (*list)[i] = std::move(made);
  }
  manager->objects = list;
  // In place before the state is set, so a throw from readIntArray or from an object's read clears
  // it too.
  TableScope scope{this};
  booleanIndex = 0;
  booleanBits = readIntArray();
  objects = list;
  // Fields carry no separators: an object that reads too few or too many bytes shifts all those
  // after it.
  for (int32_t i = 0; i < n; ++i) (*list)[i]->read(this);
  return list;
}

// take tests data first, so later reads throw even with bytes left. Arrays and strings already
// returned are copies and stay valid.
void kivo_Resource::close() { data = nullptr; }
