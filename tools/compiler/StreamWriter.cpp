/*
 * Encodes values as big-endian bytes appended to a vector, checking each range or length before
 * the bytes go in and throwing WriteError on refusal. Strings pass from UTF-8 through UTF-16 to
 * modified UTF-8, and counted arrays are assembled in a temporary writer before being appended.
 * DatumTableWriter gathers class ids, booleans and field bytes separately, because the booleans
 * precede the fields in the stream yet are only all known once every object has been written;
 * finish joins the three.
 */
#include "tools/compiler/StreamWriter.h"

#include "runtime/Utf8.h"

namespace contentc {

namespace {

void checkRange(int64_t v, int64_t lo, int64_t hi, const char* what) {
  if (v < lo || v > hi) {
    throw WriteError(std::string(what) + " " + std::to_string(v) + " outside " + std::to_string(lo) + ".." +
                     std::to_string(hi));
  }
}

}  // namespace

std::u16string utf16FromUtf8(std::string_view s) {
  std::u16string out;
  size_t at = 0;
  if (!kv_decode_utf8(s, out, &at)) throw WriteError("malformed UTF-8 at byte " + std::to_string(at));
  return out;
}

std::string modifiedUtf8(std::u16string_view units) {
  std::string out;
  for (char16_t u : units) {
    // U+0000 fails this test and takes the two-byte branch as C0 80, so the output never contains
    // a zero byte. U+00E9 becomes C3 A9.
    if (u >= 0x01 && u <= 0x7F) {
      out.push_back(static_cast<char>(u));
    } else if (u <= 0x7FF) {
      out.push_back(static_cast<char>(0xC0 | (u >> 6)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
      // U+20AC becomes E2 82 AC. Each half of a surrogate pair also lands here, so a character
      // beyond U+FFFF takes six bytes instead of the four of standard UTF-8.
      out.push_back(static_cast<char>(0xE0 | (u >> 12)));
      out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
  }
  return out;
}

void StreamWriter::writeByte(int64_t v) {
  checkRange(v, -128, 127, "byte");
  bytes_.push_back(static_cast<uint8_t>(v));
}

void StreamWriter::writeUnsignedByte(int64_t v) {
  checkRange(v, 0, 255, "unsigned byte");
  bytes_.push_back(static_cast<uint8_t>(v));
}

void StreamWriter::writeShort(int64_t v) {
  checkRange(v, -32768, 32767, "short");
  // High byte first: 258 is written as 01 02 and -2 as FF FE.
  bytes_.push_back(static_cast<uint8_t>(v >> 8));
  bytes_.push_back(static_cast<uint8_t>(v));
}

void StreamWriter::writeUnsignedShort(int64_t v) {
  checkRange(v, 0, 65535, "unsigned short");
  bytes_.push_back(static_cast<uint8_t>(v >> 8));
  bytes_.push_back(static_cast<uint8_t>(v));
}

void StreamWriter::writeInt(int64_t v) {
  checkRange(v, INT32_MIN, INT32_MAX, "int");
  for (int shift = 24; shift >= 0; shift -= 8) bytes_.push_back(static_cast<uint8_t>(v >> shift));
}

void StreamWriter::writeBooleanByte(bool v) { bytes_.push_back(v ? 1 : 0); }

void StreamWriter::writeUTF(std::string_view utf8) { writeUTF16(utf16FromUtf8(utf8)); }

void StreamWriter::writeUTF16(std::u16string_view units) {
  std::string encoded = modifiedUtf8(units);
  // The limit and the length prefix count encoded bytes, not UTF-16 units. Testing before the
  // prefix is written keeps a refused string from leaving a stray length behind.
  if (encoded.size() > static_cast<size_t>(MAX_STRING_BYTES)) {
    throw WriteError("string of " + std::to_string(encoded.size()) + " encoded bytes; at most " +
                     std::to_string(MAX_STRING_BYTES));
  }
  writeUnsignedShort(static_cast<int64_t>(encoded.size()));
  bytes_.insert(bytes_.end(), encoded.begin(), encoded.end());
}

// Writes the element count that precedes an array; `what` names the array in the error.
void StreamWriter::writeCount(size_t n, const char* what) {
  if (n > static_cast<size_t>(MAX_COUNT)) {
    throw WriteError(std::string(what) + " of " + std::to_string(n) + " elements; at most " +
                     std::to_string(MAX_COUNT));
  }
  writeShort(static_cast<int64_t>(n));
}

// Each array is built apart and appended whole, so a refused element leaves nothing behind.
void StreamWriter::writeByteArray(const std::vector<int64_t>& values) {
  StreamWriter w;
  w.writeCount(values.size(), "byte array");
  for (int64_t v : values) w.writeByte(v);
  append(w);
}

void StreamWriter::writeShortArray(const std::vector<int64_t>& values) {
  StreamWriter w;
  w.writeCount(values.size(), "short array");
  for (int64_t v : values) w.writeShort(v);
  append(w);
}

void StreamWriter::writeIntArray(const std::vector<int64_t>& values) {
  StreamWriter w;
  w.writeCount(values.size(), "int array");
  for (int64_t v : values) w.writeInt(v);
  append(w);
}

void StreamWriter::writeStringArray(const std::vector<std::string>& utf8) {
  StreamWriter w;
  w.writeCount(utf8.size(), "string array");
  for (const std::string& s : utf8) w.writeUTF(s);
  append(w);
}

void StreamWriter::writeNameList(const std::vector<std::pair<std::string, std::string>>& items) {
  std::vector<std::string> entries;
  for (const auto& [file, key] : items) {
    for (char c : file) {
      // Where char is signed, bytes from 0x80 up are negative and fail the first comparison; where
      // it is unsigned they fail the second.
      if (c < 0x20 || c > 0x7E) throw WriteError("asset name '" + file + "' is not printable ASCII");
    }
    entries.push_back(file);
    entries.push_back(key);
  }
  // Each pair takes two entries, so the array limit of 32767 allows at most 16383 pairs.
  writeStringArray(entries);
}

void StreamWriter::writeRawBytes(const std::vector<uint8_t>& bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }

void StreamWriter::writeRawShorts(const std::vector<int64_t>& values) {
  // There is no count here, but the temporary writer still keeps the output unchanged if a value
  // is out of range.
  StreamWriter w;
  for (int64_t v : values) w.writeShort(v);
  append(w);
}

void StreamWriter::append(const StreamWriter& other) {
  bytes_.insert(bytes_.end(), other.bytes_.begin(), other.bytes_.end());
}

// The ids are given up front because their number fixes both the object count and the valid
// reference indices. Checking them here means finish cannot fail on them.
DatumTableWriter::DatumTableWriter(std::vector<int32_t> classIds) : classIds_(std::move(classIds)) {
  if (classIds_.size() > static_cast<size_t>(MAX_COUNT)) {
    throw WriteError("datum table of " + std::to_string(classIds_.size()) + " objects; at most " +
                     std::to_string(MAX_COUNT));
  }
  for (int32_t id : classIds_) checkRange(id, -32768, 32767, "class id");
}

void DatumTableWriter::writeReference(int64_t index) {
  // The bound is the size of the table, not how many objects have been written so far, so a
  // reference may point forward. In an empty table the range is 0..-1 and every index is refused.
  checkRange(index, 0, static_cast<int64_t>(classIds_.size()) - 1, "reference");
  fields_.writeShort(index);
}

// Builds a new stream and leaves the writer unchanged.
StreamWriter DatumTableWriter::finish() const {
  StreamWriter out;
  out.writeShort(static_cast<int64_t>(classIds_.size()));
  for (int32_t id : classIds_) out.writeShort(id);
  // Rounds up to whole 32-bit words: 33 booleans need 2 words, and none gives an empty array whose
  // zero count is still written.
  std::vector<int64_t> words((booleans_.size() + 31) / 32, 0);
  for (size_t k = 0; k < booleans_.size(); ++k) {
    // Booleans fill each word from the lowest bit: number 0 is bit 0 of the first word, number 33
    // is bit 1 of the second.
    if (booleans_[k]) words[k / 32] |= int64_t{1} << (k % 32);
  }
  // A word with only bit 31 set is 2147483648, which writeInt would refuse; the cast makes it
  // -2147483648 with the same bits.
  for (int64_t& w : words) w = static_cast<int32_t>(static_cast<uint32_t>(w));  // bit 31 is the sign
  out.writeIntArray(words);
  out.append(fields_);
  return out;
}

}  // namespace contentc
