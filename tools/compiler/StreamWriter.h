#pragma once
// Writes the big-endian typed stream that kivo_Resource reads: the exact mirror of every read.
// A value the reader could not read back (out of range, too long, too many) is refused with
// WriteError and nothing of it is written.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace contentc {

class WriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Counts (arrays, tables) and references are signed shorts.
inline constexpr int32_t MAX_COUNT = 32767;
// A string's encoding is at most an unsigned short of bytes.
inline constexpr int32_t MAX_STRING_BYTES = 65535;

// UTF-8 to UTF-16 units; throws WriteError for malformed UTF-8.
std::u16string utf16FromUtf8(std::string_view utf8);
// The modified UTF-8 of each unit on its own: U+0000 as C0 80, surrogates as three bytes each.
std::string modifiedUtf8(std::u16string_view units);

class StreamWriter {
 public:
  void writeByte(int64_t v);          // -128..127
  void writeUnsignedByte(int64_t v);  // 0..255
  void writeShort(int64_t v);         // -32768..32767
  void writeUnsignedShort(int64_t v); // 0..65535
  void writeInt(int64_t v);           // -2^31..2^31-1
  void writeBooleanByte(bool v);
  // Text in UTF-8; written as modified UTF-8 with its unsigned short byte length.
  void writeUTF(std::string_view utf8);
  void writeUTF16(std::u16string_view units);
  void writeByteArray(const std::vector<int64_t>& values);
  void writeShortArray(const std::vector<int64_t>& values);
  void writeIntArray(const std::vector<int64_t>& values);
  void writeStringArray(const std::vector<std::string>& utf8);
  // A name list: one string array of (asset file name, key) pairs. File names must be printable
  // ASCII, since the program narrows them to bytes.
  void writeNameList(const std::vector<std::pair<std::string, std::string>>& items);
  // Without a count: the reader knows how many.
  void writeRawBytes(const std::vector<uint8_t>& bytes);
  void writeRawShorts(const std::vector<int64_t>& values);
  void append(const StreamWriter& other);

  const std::vector<uint8_t>& bytes() const noexcept { return bytes_; }
  size_t size() const noexcept { return bytes_.size(); }

 private:
  void writeCount(size_t n, const char* what);
  std::vector<uint8_t> bytes_;
};

// A datum table: the object count, the class ids, the packed boolean block, then each object's
// fields in index order. Fields are written object by object; the table is framed on finish.
class DatumTableWriter {
 public:
  explicit DatumTableWriter(std::vector<int32_t> classIds);

  // The fields of the objects, in index order.
  StreamWriter& fields() noexcept { return fields_; }
  // The next packed boolean of the table, in reading order.
  void writeBoolean(bool v) { booleans_.push_back(v); }
  // A reference to object `index` of this table.
  void writeReference(int64_t index);

  // The whole table.
  StreamWriter finish() const;

 private:
  std::vector<int32_t> classIds_;
  std::vector<bool> booleans_;
  StreamWriter fields_;
};

}  // namespace contentc
