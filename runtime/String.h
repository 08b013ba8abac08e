#pragma once
// Immutable text of UTF-16 code units: a count, an offset and shared units, with a cached hash.
// The unit at index i is value[offset + i]. Substrings share the units of their source.

#include <atomic>
#include <string>
#include <string_view>

#include "runtime/Array.h"

class lang_String : public lang_Object {
  KV_CLASS(lang_String, lang_Object)

 public:
  // The empty text.
  lang_String();
  // Copies count units from index offset of units; throws lang_RuntimeException on a bad range.
  lang_String(Array<uint16_t>* units, int32_t offset, int32_t count);

  // One unit per byte (the way texts come back from C calls). With an arena, here and in
  // fromUtf16, the string and its units are made in it.
  static lang_String__ref fromLatin1(std::string_view bytes, kv_Arena* arena = nullptr);
  // Decodes UTF-8; a malformed sequence becomes U+FFFD.
  static lang_String__ref fromUtf8(std::string_view text);
  static lang_String__ref fromUtf16(std::u16string_view units, kv_Arena* arena = nullptr);
  // The program's literals: built once, kept for the whole run.
  static lang_String__ref literal(std::u16string_view units) { return fromUtf16(units); }
  static lang_String__ref valueOf(int32_t v);
  static lang_String__ref valueOf(int64_t v);
  static lang_String__ref valueOf(lang_Object* o);  // "null" for null

  int32_t length() const noexcept { return count; }
  bool isEmpty() const noexcept { return count == 0; }
  // Throws lang_IndexOutOfBoundsException outside 0..length-1.
  uint16_t charAt(int32_t index) const;
  // The units, contiguous; valid while this string lives.
  const uint16_t* units() const noexcept { return value ? value->data + offset : nullptr; }
  std::u16string_view view() const noexcept {
    return {reinterpret_cast<const char16_t*>(units()), static_cast<size_t>(count)};
  }

  std::string toUtf8() const;
  bool equalsAscii(std::string_view ascii) const noexcept;
  bool contentEquals(const lang_String* other) const noexcept;
  int32_t compareTo(const lang_String* other) const noexcept;
  bool startsWith(const lang_String* prefix) const noexcept;
  bool endsWith(const lang_String* suffix) const noexcept;
  int32_t indexOf(uint16_t unit, int32_t from = 0) const noexcept;
  int32_t indexOf(const lang_String* text, int32_t from = 0) const noexcept;
  int32_t lastIndexOf(uint16_t unit) const noexcept;
  // [begin, end); throws lang_IndexOutOfBoundsException on a bad range.
  lang_String__ref substring(int32_t begin, int32_t end) const;
  lang_String__ref substring(int32_t begin) const { return substring(begin, count); }
  lang_String__ref concat(const lang_String* other) const;
  ArrayRef<uint16_t> toCharArray() const;

  int32_t hashCode() override;
  bool equals(lang_Object* other) override;
  lang_String__ref toString() override;

  const int32_t count;
  const int32_t offset;
  const ArrayRef<uint16_t> value;

 private:
  friend class kv_Arena;
  lang_String(ArrayRef<uint16_t> shared, int32_t offset, int32_t count) noexcept;
  static lang_String__ref adoptUnits(ArrayRef<uint16_t> units, kv_Arena* arena = nullptr);

  std::atomic<int32_t> hash_{0};
};
