#pragma once
// Growable, mutable UTF-16 text: a unit array with a separate length. Fonts read the units and
// the length directly; requests, the JSON writer and game labels are built in one.

#include <cstdint>

#include "framework/core/Base.h"
#include "runtime/Runtime.h"

KV_REF(kivo_TextBuffer);

class kivo_TextBuffer : public kivo_Base {
  KV_CLASS(kivo_TextBuffer, kivo_Base)

 public:
  // Empty, capacity 16.
  kivo_TextBuffer();
  // Empty, with that capacity (below 1: no storage).
  explicit kivo_TextBuffer(int32_t capacity);
  // A copy of s, capacity s's length + 16; a null s throws lang_IllegalArgumentException.
  explicit kivo_TextBuffer(const lang_String* s);
  static kivo_TextBuffer__ref initWithString(const lang_String* s) { return new kivo_TextBuffer(s); }

  int32_t length() const noexcept { return length_; }
  int32_t capacity() const noexcept { return chars_ ? chars_->length : 0; }
  // The storage: units 0..length()-1 are the text. Replaced (not resized) when the buffer grows.
  Array<uint16_t>* chars() const noexcept { return chars_.get(); }
  const uint16_t* units() const noexcept { return chars_ ? chars_->data : nullptr; }

  // Length 0; the storage stays.
  void clear() noexcept { length_ = 0; }
  // Grows to n, then sets the length: units beyond the old length are whatever storage holds.
  // A negative n throws lang_IndexOutOfBoundsException.
  void setLength(int32_t n);
  // Never shrinks; grows to max(n, (capacity + 1) * 2).
  void ensureCapacity(int32_t n);

  // Every append returns this buffer, so calls chain.
  kivo_TextBuffer* appendChar(uint16_t unit);
  kivo_TextBuffer* appendCharCode(int32_t unit) { return appendChar(static_cast<uint16_t>(unit)); }
  // a[offset, offset + count); a bad range throws lang_IndexOutOfBoundsException.
  kivo_TextBuffer* appendChars(const Array<uint16_t>* a, int32_t offset, int32_t count);
  // s's units [begin, end); a bad range throws lang_IndexOutOfBoundsException, length unchanged.
  kivo_TextBuffer* appendSubstring(const lang_String* s, int32_t begin, int32_t end);
  // The whole of s ("null" for null).
  kivo_TextBuffer* appendString(const lang_String* s);
  // The object's text form ("null" for null); a string as it is.
  kivo_TextBuffer* appendObject(lang_Object* o);
  template <class T>
  kivo_TextBuffer* appendObject(const Ref<T>& o) {
    return appendObject(static_cast<lang_Object*>(o.get()));
  }
  // The JSON words "true" and "false".
  kivo_TextBuffer* appendValue(bool b);
  kivo_TextBuffer* appendInt(int32_t v);
  // Radix 16, sign and magnitude: -1 gives "-1".
  kivo_TextBuffer* appendHex(int32_t v);
  // appendHex, then left-padded with pad to width units (the pad goes before a minus sign).
  kivo_TextBuffer* appendHexPadded(int32_t v, uint16_t pad, int32_t width);
  // Left-pads the last tailLength units to width units with pad; nothing when already as wide.
  // tailLength outside 0..length() throws lang_IndexOutOfBoundsException.
  void insertRepeated(int32_t tailLength, uint16_t pad, int32_t width);

  lang_String__ref toString() override;
  // Modified UTF-8 of the text (see encodeUTF8).
  ArrayRef<int8_t> toUTF8() const;
  // Each unit on its own: 1..7F one byte, 0 and 80..7FF two, the rest three; so a surrogate pair
  // is six bytes and the result never holds a zero byte. A bad range throws
  // lang_IndexOutOfBoundsException.
  static ArrayRef<int8_t> encodeUTF8(const Array<uint16_t>* a, int32_t offset, int32_t count);

 private:
  int32_t length_ = 0;
  ArrayRef<uint16_t> chars_;
};
