/*
 * Reads and writes integers, arrays and text at a moving position in a byte array. Integers pass
 * through readBig and writeBig, which call require first and move the position last. The bulk
 * methods test their whole size before touching anything, so their element loops cannot stop
 * halfway. Text reading can also fail on its content, so it remembers where it started and goes
 * back there.
 */
#include "framework/util/ByteArrayBuffer.h"

#include <cstring>
#include <vector>

#include "framework/util/StringUtils.h"
#include "runtime/RuntimeException.h"
#include "runtime/String.h"

namespace {

const lang_String__ref EMPTY_TEXT = lang_String::literal(u"");

[[noreturn]] void fail() { throw new lang_RuntimeException(); }

// The 64-bit sum keeps two large int arguments from wrapping to a small value that would pass.
bool badRange(int64_t offset, int64_t count, int64_t size) { return offset < 0 || count < 0 || offset + count > size; }

}  // namespace

void kivo_util_ByteArrayBuffer::allocate(int32_t capacity) {
  if (capacity < 0) fail();
  array = Array<int8_t>::make(capacity);
  position = 0;
  limit = capacity;
}

void kivo_util_ByteArrayBuffer::setData(Array<int8_t>* a, int32_t offset, int32_t length) {
  if (!a || badRange(offset, length, a->length)) fail();
  array = a;
  position = offset;
  // Cannot overflow, since badRange has already held the sum to the array's length.
  limit = offset + length;
}

void kivo_util_ByteArrayBuffer::reset() noexcept {
  position = 0;
  limit = array ? array->length : 0;
}

void kivo_util_ByteArrayBuffer::require(int64_t n) const {
  if (!array || n < 0 || position + n > limit) fail();
}

void kivo_util_ByteArrayBuffer::skip(int32_t count) {
  require(count);
  position += count;
}

uint64_t kivo_util_ByteArrayBuffer::readBig(int bytes) {
  require(bytes);
  uint64_t v = 0;
  const uint8_t* p = at();
  // The first byte ends up highest: 0x12, 0x34 gives 0x1234.
  for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
  position += bytes;
  return v;
}

void kivo_util_ByteArrayBuffer::writeBig(uint64_t v, int bytes) {
  require(bytes);
  uint8_t* p = at();
  // Fills from the last byte backwards, taking the low byte of v each time. Higher bits that find
  // no room are dropped, so writeByte(0x1FF) stores 0xFF.
  for (int i = bytes - 1; i >= 0; --i, v >>= 8) p[i] = static_cast<uint8_t>(v);
  position += bytes;
}

// The casts in these readers decide the sign: bytes 0xFF 0xFF give -1 from readShort but 65535
// from readChar.
int32_t kivo_util_ByteArrayBuffer::readByte() { return static_cast<int8_t>(readBig(1)); }
int32_t kivo_util_ByteArrayBuffer::readShort() { return static_cast<int16_t>(readBig(2)); }
int32_t kivo_util_ByteArrayBuffer::readChar() { return static_cast<uint16_t>(readBig(2)); }
int32_t kivo_util_ByteArrayBuffer::readInt() { return static_cast<int32_t>(readBig(4)); }
int64_t kivo_util_ByteArrayBuffer::readLong() { return static_cast<int64_t>(readBig(8)); }

void kivo_util_ByteArrayBuffer::readShorts(Array<int16_t>* dst, int32_t offset, int32_t count) {
  if (count <= 0) return;
  if (!dst || badRange(offset, count, dst->length)) fail();
  // readBig tests each element too, but this test must come first so that a short buffer leaves
  // dst and the position untouched.
  require(2 * static_cast<int64_t>(count));
  for (int32_t i = 0; i < count; ++i) (*dst)[offset + i] = static_cast<int16_t>(readBig(2));
}

void kivo_util_ByteArrayBuffer::readInts(Array<int32_t>* dst, int32_t offset, int32_t count) {
  if (count <= 0) return;
  if (!dst || badRange(offset, count, dst->length)) fail();
  require(4 * static_cast<int64_t>(count));
  for (int32_t i = 0; i < count; ++i) (*dst)[offset + i] = static_cast<int32_t>(readBig(4));
}

lang_String__ref kivo_util_ByteArrayBuffer::readString() {
  const int32_t start = position;
  // readChar moves the position past the count, so later failures must restore start.
  const int32_t n = readChar();
  if (n == 0) return EMPTY_TEXT;
  if (position + n > limit) {
    position = start;
    fail();
  }
  const uint8_t* p = at();
  std::vector<uint16_t> units;
  units.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n;) {
    uint8_t b = p[i];
    int hi = b >> 4;
    uint32_t unit;
    if (hi < 8) {
      unit = b, i += 1;
    } else if ((hi == 12 || hi == 13) && i + 1 < n && (p[i + 1] & 0xC0) == 0x80) {
      // 0xC3 0xA9 gives (3 << 6) | 0x29 = 0xE9. The i + 1 < n test keeps a cut-off sequence from
      // reading beyond the text's own bytes.
      unit = ((b & 0x1Fu) << 6) | (p[i + 1] & 0x3Fu), i += 2;
    } else if (hi == 14 && i + 2 < n && (p[i + 1] & 0xC0) == 0x80 && (p[i + 2] & 0xC0) == 0x80) {
      // The lead byte's marker bits land above bit 15 and vanish in the cast to uint16_t below:
      // 0xE2 0x82 0xAC gives 0xE20AC, kept as 0x20AC.
      unit = (static_cast<uint32_t>(b) << 12) | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu), i += 3;
    } else {
      // Malformed: the whole read is undone, count included, so a caller can skip or stop.
      position = start;
      fail();
    }
    units.push_back(static_cast<uint16_t>(unit));
  }
  position += n;
  // Surrogate halves arrive as separate three-byte sequences and are kept as separate units, which
  // together form the pair again in UTF-16.
  return lang_String::fromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(units.data()), units.size()));
}

void kivo_util_ByteArrayBuffer::writeByte(int32_t v) { writeBig(static_cast<uint32_t>(v), 1); }
void kivo_util_ByteArrayBuffer::writeShort(int32_t v) { writeBig(static_cast<uint32_t>(v), 2); }
void kivo_util_ByteArrayBuffer::writeInt(int32_t v) { writeBig(static_cast<uint32_t>(v), 4); }
void kivo_util_ByteArrayBuffer::writeLong(int64_t v) { writeBig(static_cast<uint64_t>(v), 8); }

void kivo_util_ByteArrayBuffer::writeShortArray(const Array<int16_t>* values) {
  int32_t n = values ? values->length : 0;
  if (n > MAX_ARRAY_COUNT) fail();
  // Covers the count and all elements at once, so a count is never written without its elements.
  require(2 + 2 * static_cast<int64_t>(n));
  writeBig(static_cast<uint32_t>(n), 2);
  for (int32_t i = 0; i < n; ++i) writeBig(static_cast<uint16_t>((*values)[i]), 2);
}

void kivo_util_ByteArrayBuffer::writeIntArray(const Array<int32_t>* values) {
  int32_t n = values ? values->length : 0;
  if (n > MAX_ARRAY_COUNT) fail();
  require(2 + 4 * static_cast<int64_t>(n));
  writeBig(static_cast<uint32_t>(n), 2);
  for (int32_t i = 0; i < n; ++i) writeBig(static_cast<uint32_t>((*values)[i]), 4);
}

void kivo_util_ByteArrayBuffer::writeString(const lang_String* text) {
  int32_t count = text ? text->length() : 0;
  int64_t n = count > 0 ? kivo_util_StringUtils::utf8Length(text->units(), count) : 0;
  // The length is measured before anything is written, because it goes in front of the text and
  // must fit 16 bits.
  if (n > MAX_STRING_BYTES) fail();
  require(2 + n);
  writeBig(static_cast<uint32_t>(n), 2);
  // at() is taken after writeBig has moved the position, so the text lands behind its count. The
  // encoder must write exactly the n bytes that utf8Length counted, as only those were tested for
  // room.
  if (count > 0) kivo_util_StringUtils::encodeUTF8(text->units(), count, at());
  position += static_cast<int32_t>(n);
}
