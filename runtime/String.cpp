/*
 * Holds UTF-16 text as a window, offset and count, over a reference-counted unit array. The
 * factories widen, copy or decode their input into a fresh array and pass it to adoptUnits, while
 * substring opens another window on the same array. Readers therefore go through units() or
 * view(), not through value directly. No method here writes to the units of an existing string,
 * which is what lets strings share arrays, return themselves and cache their hash.
 */
#include "runtime/String.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "runtime/IndexOutOfBoundsException.h"
#include "runtime/RuntimeException.h"
#include "runtime/Utf8.h"

namespace {

bool badRange(int32_t offset, int32_t count, int32_t length) {
  // Written as a subtraction because offset + count could wrap: 2147483647 + 1 turns negative and
  // would pass. With both known to be non-negative, length - count cannot overflow.
  return offset < 0 || count < 0 || offset > length - count;
}

// Checked before anything is allocated: a bad count must not size an allocation.
ArrayRef<uint16_t> copyRange(Array<uint16_t>* units, int32_t off, int32_t n) {
  if (!units || badRange(off, n, units->length)) {
    kv_throw<lang_RuntimeException>(std::string_view("string range outside its array"));
  }
  // Empty text holds no array, so value may be null whenever count is 0.
  if (n == 0) return nullptr;
  ArrayRef<uint16_t> copy = Array<uint16_t>::make(n);
  std::memcpy(copy->data, units->data + off, static_cast<size_t>(n) * sizeof(uint16_t));
  return copy;
}

}  // namespace

lang_String::lang_String() : count(0), offset(0), value(nullptr) {}

// Copies the range, so later changes to the caller's array do not reach the string.
lang_String::lang_String(Array<uint16_t>* units, int32_t off, int32_t n)
    : count(n), offset(0), value(copyRange(units, off, n)) {}

// Neither copies nor checks: the caller must pass a range that lies inside the array. The handle
// keeps the array alive for this window.
lang_String::lang_String(ArrayRef<uint16_t> shared, int32_t off, int32_t n) noexcept
    : count(n), offset(off), value(std::move(shared)) {}

lang_String__ref lang_String::adoptUnits(ArrayRef<uint16_t> units, kv_Arena* arena) {
  // The length is read before the move below empties the handle.
  int32_t n = units ? units->length : 0;
  return kv_Arena::make<lang_String>(arena, n > 0 ? std::move(units) : nullptr, 0, n);
}

lang_String__ref lang_String::fromLatin1(std::string_view bytes, kv_Arena* arena) {
  ArrayRef<uint16_t> a = Array<uint16_t>::make(static_cast<int32_t>(bytes.size()), arena);
  // The unsigned cast prevents sign extension: byte 0xE9 becomes unit 0x00E9, not 0xFFE9.
  for (size_t i = 0; i < bytes.size(); ++i) a->data[i] = static_cast<unsigned char>(bytes[i]);
  return adoptUnits(std::move(a), arena);
}

lang_String__ref lang_String::fromUtf16(std::u16string_view s, kv_Arena* arena) {
  ArrayRef<uint16_t> a = Array<uint16_t>::make(static_cast<int32_t>(s.size()), arena);
  if (!s.empty()) std::memcpy(a->data, s.data(), s.size() * sizeof(uint16_t));
  return adoptUnits(std::move(a), arena);
}

lang_String__ref lang_String::fromUtf8(std::string_view s) {
  std::u16string out;
  kv_decode_utf8(s, out);
  return fromUtf16(out);
}

lang_String__ref lang_String::valueOf(int32_t v) {
  // The longest result, "-2147483648", takes 11 characters and a terminator.
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", static_cast<int>(v));
  return fromLatin1(buf);
}

lang_String__ref lang_String::valueOf(int64_t v) {
  // The longest result, "-9223372036854775808", takes 20 characters and a terminator.
  char buf[24];
  std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
  return fromLatin1(buf);
}

lang_String__ref lang_String::valueOf(lang_Object* o) {
  return o ? o->toString() : fromLatin1("null");
}

uint16_t lang_String::charAt(int32_t index) const {
  if (index < 0 || index >= count) kv_throw_index_out_of_bounds(index, count);
  return units()[index];
}

std::string lang_String::toUtf8() const {
  std::string out;
  const uint16_t* u = units();
  for (int32_t i = 0; i < count; ++i) {
    uint32_t cp = u[i];
    // Joins a high and a low surrogate into one code point: D83D DE00 gives 0x10000 + 0xF400 +
    // 0x200 = 0x1F600. The i + 1 < count test keeps the look-ahead inside the window, so a high
    // surrogate at the end counts as lone.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < count && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (u[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;  // a lone surrogate has no UTF-8 form
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      // Three bytes carry 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

bool lang_String::equalsAscii(std::string_view ascii) const noexcept {
  if (ascii.size() != static_cast<size_t>(count)) return false;
  const uint16_t* u = units();
  for (int32_t i = 0; i < count; ++i) {
    // Compares at full width, so unit 0x0141 does not match 'A' (0x41).
    if (u[i] != static_cast<unsigned char>(ascii[static_cast<size_t>(i)])) return false;
  }
  return true;
}

bool lang_String::contentEquals(const lang_String* o) const noexcept {
  if (!o) return false;
  if (o == this) return true;
  // The length in bytes is twice the count. Two empty strings are equal without calling memcmp, as
  // they may have no array.
  return count == o->count && (count == 0 || std::memcmp(units(), o->units(), static_cast<size_t>(count) * 2) == 0);
}

// Orders by code unit, then by length: "ab" against "abc" gives -1. The argument must not be null.
int32_t lang_String::compareTo(const lang_String* o) const noexcept {
  int32_t n = std::min(count, o->count);
  const uint16_t* a = units();
  const uint16_t* b = o->units();
  for (int32_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return static_cast<int32_t>(a[i]) - static_cast<int32_t>(b[i]);
  }
  return count - o->count;
}

bool lang_String::startsWith(const lang_String* p) const noexcept {
  return p && p->count <= count && view().substr(0, static_cast<size_t>(p->count)) == p->view();
}

bool lang_String::endsWith(const lang_String* p) const noexcept {
  // The count test must come first: a negative start would convert to a huge position, and substr
  // would throw out of a noexcept function.
  return p && p->count <= count && view().substr(static_cast<size_t>(count - p->count)) == p->view();
}

int32_t lang_String::indexOf(uint16_t unit, int32_t from) const noexcept {
  const uint16_t* u = units();
  for (int32_t i = std::max(from, 0); i < count; ++i) {
    if (u[i] == unit) return i;
  }
  return -1;
}

int32_t lang_String::indexOf(const lang_String* text, int32_t from) const noexcept {
  if (!text) return -1;
  from = std::max(from, 0);
  // A start equal to count is allowed, so empty text is found there and count is returned.
  if (from > count) return -1;
  size_t at = view().find(text->view(), static_cast<size_t>(from));
  return at == std::u16string_view::npos ? -1 : static_cast<int32_t>(at);
}

int32_t lang_String::lastIndexOf(uint16_t unit) const noexcept {
  const uint16_t* u = units();
  for (int32_t i = count - 1; i >= 0; --i) {
    if (u[i] == unit) return i;
  }
  return -1;
}

lang_String__ref lang_String::substring(int32_t begin, int32_t end) const {
  if (begin < 0 || end > count || begin > end) {
    kv_throw<lang_IndexOutOfBoundsException>(std::string_view("substring range outside the string"));
  }
  // The whole range needs no new object; the handle adds a reference to this one.
  if (begin == 0 && end == count) return lang_String__ref(const_cast<lang_String*>(this));
  if (begin == end) return lang_String__ref(new lang_String());
  // Offsets add up, so windows do not nest: substring(2, 6) and then substring(1, 3) of a fresh
  // string starts at 3 with count 2. A short result keeps the whole array alive.
  return lang_String__ref(new lang_String(value, offset + begin, end - begin));
}

lang_String__ref lang_String::concat(const lang_String* o) const {
  // Null counts as empty text, and the result is then this same object.
  if (!o || o->count == 0) return lang_String__ref(const_cast<lang_String*>(this));
  ArrayRef<uint16_t> a = Array<uint16_t>::make(count + o->count);
  if (count) std::memcpy(a->data, units(), static_cast<size_t>(count) * 2);
  std::memcpy(a->data + count, o->units(), static_cast<size_t>(o->count) * 2);
  return adoptUnits(std::move(a));
}

// Returns a copy, so the caller may change it without altering the string.
ArrayRef<uint16_t> lang_String::toCharArray() const {
  ArrayRef<uint16_t> a = Array<uint16_t>::make(count);
  if (count) std::memcpy(a->data, units(), static_cast<size_t>(count) * 2);
  return a;
}

int32_t lang_String::hashCode() {
  int32_t h = hash_.load(std::memory_order_relaxed);
  // Zero means not yet computed, so text that really hashes to 0 is hashed again on each call.
  // Threads racing here compute the same value from the same units, which is why relaxed order is
  // enough. For "ab" the result is 31 * 97 + 98 = 3105.
  if (h == 0 && count > 0) {
    const uint16_t* u = units();
    for (int32_t i = 0; i < count; ++i) h = 31 * h + u[i];  // wraps (-fwrapv)
    hash_.store(h, std::memory_order_relaxed);
  }
  return h;
}

bool lang_String::equals(lang_Object* other) {
  // The cast gives null for another type, which contentEquals answers with false.
  return contentEquals(dynamic_cast<lang_String*>(other));
}

lang_String__ref lang_String::toString() { return lang_String__ref(this); }
