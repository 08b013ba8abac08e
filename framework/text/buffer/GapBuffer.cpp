/*
 * Holds the text as two runs of one array, [0, gapStart) and [gapEnd, chars->length), with free
 * room between them. An insert or remove slides the gap to the edit index, then takes a unit out
 * of the gap or gives one up to it. Reads leave the gap in place and step over it. Growth swaps in
 * a new array, so a raw pointer into the storage does not outlive ensureGap.
 */
#include "framework/text/buffer/GapBuffer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/text/buffer/TextBuffer.h"
#include "runtime/IndexOutOfBoundsException.h"
#include "runtime/String.h"

kivo_util_GapBuffer::kivo_util_GapBuffer(int32_t capacity, int32_t g)
    : chars(Array<uint16_t>::make(std::max(capacity, 1))), gapEnd(chars->length), growth(std::max(g, 1)) {}

// Expects an index already checked against 0..length(). With the gap at [5, 9) and index 2, units
// 2..4 move to 6..8 and the gap becomes [2, 6). The runs overlap when more units move than the gap
// is wide, hence memmove.
void kivo_util_GapBuffer::moveGap(int32_t index) noexcept {
  uint16_t* p = chars->data;
  if (index < gapStart) {
    int32_t n = gapStart - index;
    std::memmove(p + gapEnd - n, p + index, sizeof(uint16_t) * static_cast<size_t>(n));
    gapStart -= n, gapEnd -= n;
  } else if (index > gapStart) {
    int32_t n = index - gapStart;
    std::memmove(p + gapStart, p + gapEnd, sizeof(uint16_t) * static_cast<size_t>(n));
    gapStart += n, gapEnd += n;
  }
}

void kivo_util_GapBuffer::ensureGap(int32_t units) {
  if (gapEnd - gapStart >= units) return;
  int32_t len = length();
  // Summed in 64 bits so that a length near INT32_MAX reaches the check below instead of wrapping.
  int64_t want = int64_t{len} + std::max(units, growth);
  if (want > INT32_MAX) kv_throw_index_out_of_bounds(len, len);
  ArrayRef<uint16_t> grown = Array<uint16_t>::make(static_cast<int32_t>(want));
  int32_t tail = chars->length - gapEnd;
  std::memcpy(grown->data, chars->data, sizeof(uint16_t) * static_cast<size_t>(gapStart));
  // The tail goes to the far end of the new array, so all the added room joins the gap.
  std::memcpy(grown->data + grown->length - tail, chars->data + gapEnd, sizeof(uint16_t) * static_cast<size_t>(tail));
  gapEnd = grown->length - tail;
  chars = grown;
}

void kivo_util_GapBuffer::insert(int32_t index, uint16_t unit) {
  if (index < 0 || index > length()) kv_throw_index_out_of_bounds(index, length());
  ensureGap(1);
  moveGap(index);
  (*chars)[gapStart++] = unit;
}

void kivo_util_GapBuffer::remove(int32_t index) {
  if (index < 0 || index >= length()) kv_throw_index_out_of_bounds(index, length());
  moveGap(index);
  ++gapEnd;
}

uint16_t kivo_util_GapBuffer::charAt(int32_t index) const {
  if (index < 0 || index >= length()) kv_throw_index_out_of_bounds(index, length());
  return (*chars)[index < gapStart ? index : index + (gapEnd - gapStart)];
}

void kivo_util_GapBuffer::setText(const lang_String* text) {
  int32_t n = text ? text->length() : 0;
  // Turning the whole array into gap first makes length() 0, so growing copies none of the old
  // text.
  gapStart = 0;
  gapEnd = chars->length;
  ensureGap(n);
  if (n > 0) std::memcpy(chars->data, text->units(), sizeof(uint16_t) * static_cast<size_t>(n));
  gapStart = n;
}

void kivo_util_GapBuffer::checkRange(int32_t start, int32_t count) const {
  if (start < 0 || count < 0 || start > length() - count) kv_throw_index_out_of_bounds(start, length());
}

void kivo_util_GapBuffer::getChars(int32_t start, int32_t count, uint16_t* out) const {
  checkRange(start, count);
  // Counts the requested units that lie before the gap. With gapStart 5, start 3 and count 6 it is
  // 2, and the other 4 are read from gapEnd on; with start 7 it is 0 and reading begins at gapEnd
  // + 2.
  int32_t before = std::clamp(gapStart - start, 0, count);
  const uint16_t* p = chars->data;
  std::memcpy(out, p + start, sizeof(uint16_t) * static_cast<size_t>(before));
  std::memcpy(out + before, p + gapEnd + (start + before - gapStart), sizeof(uint16_t) * static_cast<size_t>(count - before));
}

void kivo_util_GapBuffer::appendRange(kivo_TextBuffer* buffer, int32_t start, int32_t count) const {
  checkRange(start, count);
  int32_t before = std::clamp(gapStart - start, 0, count);
  if (before > 0) buffer->appendChars(chars.get(), start, before);
  if (count > before) buffer->appendChars(chars.get(), gapEnd + (start + before - gapStart), count - before);
}

lang_String__ref kivo_util_GapBuffer::toString() {
  std::u16string s(static_cast<size_t>(length()), u'\0');
  getChars(0, length(), reinterpret_cast<uint16_t*>(s.data()));
  return lang_String::fromUtf16(s);
}
