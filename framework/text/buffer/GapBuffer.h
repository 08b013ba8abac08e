#pragma once
// Editable UTF-16 text with a gap at the last edit, so typing and deleting at a caret moves
// only the units between the old and the new edit point.

#include "runtime/Array.h"
#include "runtime/String.h"

KV_REF(kivo_util_GapBuffer);
KV_REF(kivo_TextBuffer);

class kivo_util_GapBuffer : public lang_Object {
  KV_CLASS(kivo_util_GapBuffer, lang_Object)

 public:
  // Room for capacity units at first; a full buffer grows by at least growth units.
  kivo_util_GapBuffer(int32_t capacity, int32_t growth);

  int32_t length() const noexcept { return static_cast<int32_t>(chars->length) - (gapEnd - gapStart); }
  // 0 <= index <= length; throws lang_IndexOutOfBoundsException otherwise.
  void insert(int32_t index, uint16_t unit);
  // 0 <= index < length for these two.
  void remove(int32_t index);
  uint16_t charAt(int32_t index) const;
  // Replaces the whole content (null empties it).
  void setText(const lang_String* text);
  // Units start .. start + count - 1 into out[0 .. count), reading around the gap.
  void getChars(int32_t start, int32_t count, uint16_t* out) const;
  // Appends units start .. start + count - 1 to buffer, in order.
  void appendRange(kivo_TextBuffer* buffer, int32_t start, int32_t count) const;
  lang_String__ref toString() override;

 private:
  void moveGap(int32_t index) noexcept;
  void ensureGap(int32_t units);
  void checkRange(int32_t start, int32_t count) const;

  ArrayRef<uint16_t> chars;
  int32_t gapStart = 0;
  int32_t gapEnd;
  int32_t growth;
};
