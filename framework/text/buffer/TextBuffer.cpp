/*
 * Appends text at length_ in an array that is replaced by a larger one when full. The append
 * methods check their arguments, make room through ensureCapacity and advance length_ last, so a
 * rejected range leaves the text as it was. Numbers go out to kivo_TextFormat, which writes its
 * digits back through appendChar. Since growth replaces chars_, the storage pointer has to be read
 * again after ensureCapacity.
 */
#include "framework/text/buffer/TextBuffer.h"

#include <algorithm>
#include <cstring>

#include "framework/text/buffer/TextFormat.h"
#include "framework/util/StringUtils.h"
#include "native/Arrays.h"

namespace {

const lang_String__ref TRUE_WORD = lang_String::literal(u"true");
const lang_String__ref FALSE_WORD = lang_String::literal(u"false");
const lang_String__ref NULL_TEXT = lang_String::literal(u"null");

bool badRange(int32_t offset, int32_t count, int32_t length) {
  // Subtracting count from length, once both are known not to be negative, avoids the overflow
  // that offset + count could cause.
  return offset < 0 || count < 0 || offset > length - count;
}

// Before any growth, so that a bad range changes nothing and sizes no allocation.
void checkRange(int32_t offset, int32_t count, int32_t length) {
  if (badRange(offset, count, length)) kv_throw_index_out_of_bounds(offset < 0 ? offset : offset + count, length);
}

}  // namespace

kivo_TextBuffer::kivo_TextBuffer() : kivo_TextBuffer(16) {}

kivo_TextBuffer::kivo_TextBuffer(int32_t capacity) : chars_(Array<uint16_t>::make(capacity)) {}

kivo_TextBuffer::kivo_TextBuffer(const lang_String* s) {
  if (!s) kv_throw<lang_IllegalArgumentException>(std::string_view("text buffer from a null string"));
  chars_ = Array<uint16_t>::make(s->count + 16);
  if (s->count > 0) std::memcpy(chars_->data, s->units(), static_cast<size_t>(s->count) * sizeof(uint16_t));
  length_ = s->count;
}

void kivo_TextBuffer::ensureCapacity(int32_t n) {
  int32_t cap = capacity();
  if (cap >= n) return;
  // Computed in 64 bits and capped at INT32_MAX. From capacity 16, a request for 17 gives 34 and a
  // request for 50 gives 50, so single appends seldom reallocate.
  int64_t doubled = (static_cast<int64_t>(cap) + 1) * 2;
  int32_t size = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(n, doubled), INT32_MAX));
  ArrayRef<uint16_t> grown = Array<uint16_t>::make(size);
  native_array_copy_chars(chars_.get(), 0, grown.get(), 0, length_);
  chars_ = std::move(grown);
}

void kivo_TextBuffer::setLength(int32_t n) {
  if (n < 0) kv_throw_index_out_of_bounds(n, length_);
  // Must run while length_ still has its old value, because growing copies length_ units out of
  // the old array.
  ensureCapacity(n);
  length_ = n;
}

kivo_TextBuffer* kivo_TextBuffer::appendChar(uint16_t unit) {
  ensureCapacity(length_ + 1);
  chars_->data[length_++] = unit;
  return this;
}

kivo_TextBuffer* kivo_TextBuffer::appendChars(const Array<uint16_t>* a, int32_t offset, int32_t count) {
  // A null array counts as length 0, so it passes only with offset 0 and count 0, and the next
  // line returns before it is used.
  checkRange(offset, count, a ? a->length : 0);
  if (count == 0) return this;
  // a may be this buffer's own storage: keep it alive across the growth, and copy overlap-safe.
  ArrayRef<uint16_t> source(const_cast<Array<uint16_t>*>(a));
  ensureCapacity(length_ + count);
  native_array_copy_chars(source.get(), offset, chars_.get(), length_, count);
  length_ += count;
  return this;
}

kivo_TextBuffer* kivo_TextBuffer::appendSubstring(const lang_String* s, int32_t begin, int32_t end) {
  // A null s is replaced before the range check, so begin and end are then measured against the
  // four units of "null".
  if (!s) s = NULL_TEXT.get();
  checkRange(begin, end - begin, s->count);
  int32_t n = end - begin;
  if (n == 0) return this;
  ensureCapacity(length_ + n);
  std::memcpy(chars_->data + length_, s->units() + begin, static_cast<size_t>(n) * sizeof(uint16_t));
  length_ += n;
  return this;
}

kivo_TextBuffer* kivo_TextBuffer::appendString(const lang_String* s) {
  if (!s) s = NULL_TEXT.get();
  return appendSubstring(s, 0, s->count);
}

kivo_TextBuffer* kivo_TextBuffer::appendObject(lang_Object* o) {
  if (auto* s = dynamic_cast<lang_String*>(o)) return appendString(s);
  lang_String__ref text = lang_String::valueOf(o);
  return appendString(text.get());
}

kivo_TextBuffer* kivo_TextBuffer::appendValue(bool b) { return appendString(b ? TRUE_WORD.get() : FALSE_WORD.get()); }

kivo_TextBuffer* kivo_TextBuffer::appendInt(int32_t v) {
  kivo_TextFormat::formatIntToBuffer(this, v);
  return this;
}

kivo_TextBuffer* kivo_TextBuffer::appendHex(int32_t v) {
  kivo_TextFormat::formatRadixToBuffer(this, v, 16);
  return this;
}

kivo_TextBuffer* kivo_TextBuffer::appendHexPadded(int32_t v, uint16_t pad, int32_t width) {
  int32_t before = length_;
  appendHex(v);
  // The digits just written, with any minus sign, are the tail to pad. For width 4 and pad '0', 10
  // becomes "000a" and -1 becomes "00-1".
  insertRepeated(length_ - before, pad, width);
  return this;
}

void kivo_TextBuffer::insertRepeated(int32_t tailLength, uint16_t pad, int32_t width) {
  if (tailLength < 0 || tailLength > length_) kv_throw_index_out_of_bounds(tailLength, length_);
  int32_t count = width - tailLength;
  if (count <= 0) return;
  ensureCapacity(length_ + count);
  int32_t start = length_ - tailLength;
  // The tail has to move right before the fill, which would otherwise overwrite it. Source and
  // target overlap when count is smaller than tailLength.
  native_array_copy_chars(chars_.get(), start, chars_.get(), start + count, tailLength);
  std::fill(chars_->data + start, chars_->data + start + count, pad);
  length_ += count;
}

lang_String__ref kivo_TextBuffer::toString() { return new lang_String(chars_.get(), 0, length_); }

ArrayRef<int8_t> kivo_TextBuffer::toUTF8() const { return encodeUTF8(chars_.get(), 0, length_); }

ArrayRef<int8_t> kivo_TextBuffer::encodeUTF8(const Array<uint16_t>* a, int32_t offset, int32_t count) {
  checkRange(offset, count, a ? a->length : 0);
  // For count 0 the array is not touched, since it may be null here.
  const uint16_t* u = count > 0 ? a->data + offset : nullptr;
  // The first pass only measures and the second writes into an array of exactly that size, so both
  // must apply the same encoding rules. The size is 64-bit because a unit can take three bytes.
  int64_t size = kivo_util_StringUtils::utf8Length(u, count);
  if (size > INT32_MAX) kv_throw<lang_IllegalArgumentException>(std::string_view("text too long to encode"));
  ArrayRef<int8_t> out = Array<int8_t>::make(static_cast<int32_t>(size));
  if (count > 0) kivo_util_StringUtils::encodeUTF8(u, count, reinterpret_cast<uint8_t*>(out->data));
  return out;
}
