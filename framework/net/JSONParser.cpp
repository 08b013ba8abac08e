#include "framework/net/JSONParser.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string>
#include <vector>

#include "framework/net/JSONException.h"
#include "framework/text/buffer/TextFormat.h"
#include "runtime/Numbers.h"
#include "runtime/Utf8.h"

const kivo_util_ObjectList__ref kivo_net_JSONParser::EMPTY_LIST = new kivo_util_ObjectList();

namespace {

// Units that end a bare word: everything that can follow a value, and what starts another; and
// every unit below U+0020.
struct Terminators {
  bool table[128] = {};
  constexpr Terminators() {
    for (int c = 0; c < 0x20; ++c) table[c] = true;
    for (char c : std::string_view(",;:=]}[{\"'/#\\")) table[static_cast<unsigned char>(c)] = true;
  }
};
constexpr Terminators TERMINATORS;

// Units that end the plain run of a string: what needs the careful reading.
struct StringStops {
  bool table[256] = {};
  constexpr StringStops() {
    for (char c : std::string_view("\0\\\n\r\"'", 6)) table[static_cast<unsigned char>(c)] = true;
  }
};
constexpr StringStops STRING_STOPS;

template <class Unit>
inline bool stopsString(Unit c) {
  return c < 256 && STRING_STOPS.table[c];
}

// Keys are shared only when plain ASCII (for bytes: what they decode to is their bytes).
template <class Unit>
inline bool stopsKey(Unit c) {
  if constexpr (sizeof(Unit) == 1) return c >= 0x80 || STRING_STOPS.table[c];
  return stopsString(c);
}

template <class Unit>
inline bool endsWord(Unit c) {
  return c < 128 && TERMINATORS.table[c];
}

template <class Unit>
bool equalsIgnoreCase(const Unit* u, int32_t n, const char* word) {
  for (int32_t i = 0; i < n; ++i) {
    if (word[i] == '\0') return false;
    uint32_t c = u[i];
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    if (c != static_cast<uint8_t>(word[i])) return false;
  }
  return word[n] == '\0';
}

// Digits with an exponent and no fraction ("1e5", "-2E+3"): a number, though it has no ".".
template <class Unit>
bool isExponentNumber(const Unit* u, int32_t n) {
  auto digit = [](Unit c) { return c >= '0' && c <= '9'; };
  int32_t i = u[0] == '-' || u[0] == '+' ? 1 : 0;
  const int32_t mantissa = i;
  while (i < n && digit(u[i])) ++i;
  if (i == mantissa || i == n || (u[i] != 'e' && u[i] != 'E')) return false;
  ++i;
  if (i < n && (u[i] == '-' || u[i] == '+')) ++i;
  const int32_t exponent = i;
  while (i < n && digit(u[i])) ++i;
  return i == n && i > exponent;
}

// Replies are full of ranks, counts and flags: their boxes are made once and shared.
constexpr int32_t SHARED_MIN = -128, SHARED_MAX = 1023;

lang_Integer* sharedInteger(int32_t v) {
  static const ArrayRef<lang_Integer__ref> boxes = [] {
    ArrayRef<lang_Integer__ref> a = Array<lang_Integer__ref>::make(SHARED_MAX - SHARED_MIN + 1);
    for (int32_t i = SHARED_MIN; i <= SHARED_MAX; ++i) (*a)[i - SHARED_MIN] = lang_Integer::valueOf(i);
    return a;
  }();
  return (*boxes)[v - SHARED_MIN].get();
}

template <class Unit>
inline bool isDigit(Unit c) {
  return static_cast<uint32_t>(c - '0') <= 9u;
}

// The bytes of v that are not decimal digits, as their high bits: exact up to the first of them,
// which is all the reading needs.
inline uint64_t nonDigits(uint64_t v) {
  const uint64_t t =
      ((v & 0xF0F0F0F0F0F0F0F0u) | (((v + 0x0606060606060606u) & 0xF0F0F0F0F0F0F0F0u) >> 4)) ^ 0x3333333333333333u;
  return (((t & 0x7F7F7F7F7F7F7F7Fu) + 0x7F7F7F7F7F7F7F7Fu) | t) & 0x8080808080808080u;
}

// The value of eight digit bytes, the first the most significant.
inline uint32_t eightDigitsValue(uint64_t v) {
  v -= 0x3030303030303030u;
  v = v * 10 + (v >> 8);
  v = (((v & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
       (((v >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >>
      32;
  return static_cast<uint32_t>(v);
}

// The digits from u[*i] to the first unit that is not one, onto m; the count read. Bytes go
// eight at a time, and the last few of a run in one step too, left-padded with zeros.
template <class Unit>
inline int32_t readDigits(const Unit* u, int32_t* i, int32_t length, uint64_t* m) {
  static constexpr uint32_t POWERS[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
  int32_t at = *i;
  uint64_t v = *m;
  if constexpr (sizeof(Unit) == 1) {
    while (at + 8 <= length) {
      uint64_t eight;
      std::memcpy(&eight, u + at, 8);
      const uint64_t stops = nonDigits(eight);
      if (stops == 0) {
        v = v * 100000000u + eightDigitsValue(eight);
        at += 8;
        continue;
      }
      const int32_t k = __builtin_ctzll(stops) >> 3;
      if (k > 0) {
        v = v * POWERS[k] + eightDigitsValue(eight << (8 * (8 - k)) | 0x3030303030303030u >> (8 * k));
        at += k;
      }
      const int32_t n = at - *i;
      *i = at;
      *m = v;
      return n;
    }
  }
  for (; at < length && isDigit(u[at]); ++at) v = v * 10 + static_cast<uint32_t>(u[at] - '0');
  const int32_t n = at - *i;
  *i = at;
  *m = v;
  return n;
}

// The float of w * 10^q (w > 0) from a quick double, when the exact double cannot narrow to
// another float; false when it might. The quick double is three roundings off the exact value
// (w, the power, the product), so within 8 units in its last place of the exact double; the two
// narrow alike unless a float midpoint lies between them, i.e. unless the 29 bits narrowing drops
// are that close to half. Normal floats only: subnormals drop other bits.
inline bool quickFloat(uint64_t w, int32_t q, float* out) {
  static constexpr double POWERS[45] = {1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12,
                                        1e-11, 1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,
                                        1e0,   1e1,   1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,
                                        1e11,  1e12,  1e13,  1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,
                                        1e22};
  if (q < -22 || q > 22) return false;
  const double d = static_cast<double>(w) * POWERS[q + 22];
  if (!(d >= 0x1p-125 && d < 0x1p126)) return false;
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  constexpr uint64_t DROPPED = (uint64_t{1} << 29) - 1, HALF = uint64_t{1} << 28, MARGIN = 64;
  const uint64_t low = bits & DROPPED;
  if (low + MARGIN >= HALF && low <= HALF + MARGIN) return false;
  *out = static_cast<float>(d);
  return true;
}

// A decimal of at most 19 significant digits, [+-]digits[.digits][(e|E)[+-]digits] with a "." or
// an exponent, whose sign and integer digits [from, i) are read (their value in mantissa): read
// on from u[i] up to the first unit that is not part of it (*end). Its value correctly rounded to
// a double, then narrowed, which is what the general reading gives for the same word. False when
// the text is not of that form, or the double would be subnormal or out of range (the general
// reading refuses those): the general reading then decides.
template <class Unit>
bool fastFloat(const Unit* u, int32_t from, int32_t i, int32_t length, uint64_t mantissa, bool negative,
               int32_t* end, float* out) {
  // Leading zeros are not significant; with a zero integer part, neither are the fraction's.
  int32_t zeros = 0;
  while (from + zeros < i && u[from + zeros] == '0') ++zeros;
  int32_t significant = i - from - zeros;
  bool digits = i > from;
  int32_t exponent = 0;
  const bool point = i < length && u[i] == '.';
  if (point) {
    ++i;
    const int32_t fraction = i;
    if (significant == 0) {
      while (i < length && u[i] == '0') ++i;
    }
    significant += readDigits(u, &i, length, &mantissa);
    digits = digits || i > fraction;
    exponent = fraction - i;
  }
  if (!digits || significant > 19) return false;
  if (i < length && (u[i] == 'e' || u[i] == 'E')) {
    ++i;
    const bool down = i < length && u[i] == '-';
    if (i < length && (u[i] == '-' || u[i] == '+')) ++i;
    if (i >= length || !isDigit(u[i])) return false;
    int32_t e = 0;
    for (int32_t n = 0; i < length && isDigit(u[i]); ++i, ++n) {
      if (n == 5) return false;
      e = e * 10 + (u[i] - '0');
    }
    exponent += down ? -e : e;
  } else if (!point) {
    return false;
  }
  *end = i;
  // Above 2^53 the exact double takes 128-bit arithmetic; most such words do not need it.
  float f;
  if (mantissa > (uint64_t{1} << 53) && quickFloat(mantissa, exponent, &f)) {
    *out = negative ? -f : f;
    return true;
  }
  double v = 0.0;
  if (mantissa != 0 && !kv_decimal_to_double(mantissa, exponent, &v)) return false;
  *out = static_cast<float>(negative ? -v : v);
  return true;
}

lang_Object__ref boxInteger(int64_t v, kv_Arena& arena) {
  if (v >= SHARED_MIN && v <= SHARED_MAX) return sharedInteger(static_cast<int32_t>(v));
  if (v >= INT32_MIN && v <= INT32_MAX) return kv_Arena::make<lang_Integer>(&arena, static_cast<int32_t>(v));
  return kv_Arena::make<lang_Long>(&arena, v);
}

// Strings are immutable: every empty one read is the same.
lang_String__ref emptyString() {
  static const lang_String__ref EMPTY = lang_String::literal(u"");
  return EMPTY;
}

// Keys seen in this document, by a hash of their units: a repeated key is one shared string.
constexpr int32_t KEY_SLOTS = 64;
// Float values seen, by their bits: a document's repeated coordinates and weights share boxes.
constexpr int32_t FLOAT_SLOTS = 256;

// One parse over units of UTF-16 text (uint16_t) or UTF-8 bytes (uint8_t). Positions count
// units of the input; bytes above 0x7F only ever appear inside strings and bare words, which
// are decoded as they are taken.
template <class Unit>
class Reader {
 public:
  Reader(const Unit* units, int32_t length) : units(units), length(length) {
    std::memset(follows, NO_SLOT, sizeof follows);
  }

  lang_Object__ref nextValue();

 private:
  Unit next() {
    if (pos < length) return units[pos++];
    // One past the text, so that the back() that follows does not step back over a real unit:
    // a truncated text then fails instead of being read again for ever.
    pos = length + 1;
    return 0;
  }
  void back() {
    if (pos > 0) --pos;
  }
  // The next unit that is not a blank or in a comment; 0 past the end.
  Unit nextClean() {
    if (pos < length) {
      const Unit c = units[pos];
      if (c > 0x20 && c != '/' && c != '#') {
        ++pos;
        return c;
      }
    }
    return nextCleanSlow();
  }
  Unit nextCleanSlow();
  void skipLine() {
    Unit c;
    do {
      c = next();
    } while (c != '\n' && c != '\r' && c != 0);
  }
  uint16_t hexUnits(int32_t n);
  lang_Object__ref nextString(Unit quote);
  // previous: the slot of the object's previous key, KEY_SLOTS before its first.
  lang_String__ref quotedKey(Unit quote, int32_t& previous);
  lang_Object__ref bareValue(int32_t start);
  lang_Object__ref floatBox(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    const uint32_t at = (bits * 2654435761u) >> 24;
    lang_Float__ref& slot = floats[at];
    // The bits beside the boxes: a miss does not touch the old box.
    if (!slot || floatBits[at] != bits) {
      slot = kv_Arena::make<lang_Float>(&arena, v);
      floatBits[at] = bits;
    }
    return unsharedHandle(slot.get());
  }
  lang_Object__ref readArray();
  lang_Object__ref readObject();
  bool endOfEntry(Unit close, const char* error);
  void enter() {
    if (++depth > kivo_net_JSONParser::MAX_DEPTH) syntaxError("nesting too deep");
  }
  [[noreturn]] void syntaxError(const char* what) const;

  // Another handle to a box or key this reader made: the tree being read is this thread's alone.
  static lang_Object__ref unsharedHandle(lang_Object* made) {
    made->retainUnshared();
    return lang_Object__ref::adopt(made);
  }

  // A string of the units of input [from, from + n), decoded from UTF-8 for bytes.
  lang_String__ref stringOf(const Unit* from, int32_t n);

  // The values' memory: most are small, and they die together.
  kv_Arena arena;
  const Unit* const units;
  const int32_t length;
  int32_t pos = 0;
  int32_t depth = 0;
  std::u16string scratch;
  lang_String__ref keys[KEY_SLOTS];
  // Each slot's key as input units (length 0: too long to keep), and the slot of the key that
  // followed each key last time (KEY_SLOTS: an object's first key; NO_SLOT: none yet): the
  // objects of an array repeat their keys in order, so the next key is mostly known.
  static constexpr int32_t KEY_UNITS = 32;
  static constexpr uint8_t NO_SLOT = 0xFF;
  Unit keyUnits[KEY_SLOTS][KEY_UNITS];
  int32_t keyLength[KEY_SLOTS] = {};
  uint8_t follows[KEY_SLOTS + 1];
  lang_Float__ref floats[FLOAT_SLOTS];
  uint32_t floatBits[FLOAT_SLOTS] = {};
  // Elements of the arrays being read, innermost last: each list is made once, at its size.
  std::vector<lang_Object__ref> pending;
};

template <class Unit>
Unit Reader<Unit>::nextCleanSlow() {
  for (;;) {
    // Blanks first, straight over the units; runs of spaces (indentation) eight bytes at a time.
    if constexpr (sizeof(Unit) == 1) {
      uint64_t eight;
      while (pos + 8 <= length && (std::memcpy(&eight, units + pos, 8), eight == 0x2020202020202020u)) pos += 8;
    }
    while (pos < length && units[pos] <= 0x20 && units[pos] != 0) ++pos;
    Unit c = next();
    if (c == '/') {
      Unit n = next();
      if (n == '*') {
        for (;;) {
          c = next();
          if (c == 0) syntaxError("unclosed comment");
          if (c == '*') {
            if (next() == '/') break;
            back();
          }
        }
        continue;
      }
      if (n == '/') {
        skipLine();
        continue;
      }
      back();
      return '/';
    }
    if (c == '#') {
      skipLine();
      continue;
    }
    return c;
  }
}

template <class Unit>
uint16_t Reader<Unit>::hexUnits(int32_t n) {
  // At least one unit must follow the digits.
  if (pos + n >= length) syntaxError("substring bounds");
  int32_t v = 0;
  for (int32_t i = 0; i < n; ++i) {
    const Unit u = units[pos + i];
    const int32_t d = u < 128 ? kivo_TextFormat::digitValue(static_cast<uint16_t>(u)) : -1;
    if (d < 0 || d >= 16) kv_throw<lang_NumberFormatException>();
    v = v * 16 + d;
  }
  pos += n;
  return static_cast<uint16_t>(v);
}

// Each string owns exactly its units: a string kept from a reply keeps at most one arena chunk
// of the tree alive, never the reply's text.
lang_String__ref ownString(const char16_t* units, size_t n, kv_Arena& arena) {
  if (n == 0) return emptyString();
  return lang_String::fromUtf16(std::u16string_view(units, n), &arena);
}

template <class Unit>
lang_String__ref Reader<Unit>::stringOf(const Unit* from, int32_t n) {
  if (n == 0) return emptyString();
  if constexpr (sizeof(Unit) == 2) {
    return ownString(reinterpret_cast<const char16_t*>(from), static_cast<size_t>(n), arena);
  } else {
    int32_t i = 0;
    while (i < n && from[i] < 0x80) ++i;
    if (i == n) {
      return lang_String::fromLatin1(std::string_view(reinterpret_cast<const char*>(from), static_cast<size_t>(n)), &arena);
    }
    scratch.resize(static_cast<size_t>(n));
    size_t written = 0;
    kv_decode_utf8_to(reinterpret_cast<const char*>(from), static_cast<size_t>(n), scratch.data(), &written);
    return ownString(scratch.data(), written, arena);
  }
}

template <class Unit>
lang_Object__ref Reader<Unit>::nextString(Unit quote) {
  // Most strings hold no escape: take them straight from the input.
  int32_t i = pos;
  while (i < length && !stopsString(units[i])) ++i;
  if (i < length && units[i] == quote) {
    lang_String__ref s = stringOf(units + pos, i - pos);
    pos = i + 1;
    return s;
  }
  std::u16string& b = scratch;
  b.clear();
  for (;;) {
    Unit c = next();
    if (c == 0 || c == '\n' || c == '\r') syntaxError("unterminated string");
    if (c == '\\') {
      c = next();
      uint16_t u = c;
      switch (c) {
        case 'b': u = 0x08; break;
        case 't': u = 0x09; break;
        case 'n': u = 0x0A; break;
        case 'f': u = 0x0C; break;
        case 'r': u = 0x0D; break;
        case 'u': u = hexUnits(4); break;
        case 'x': u = hexUnits(2); break;
        case 0: syntaxError("unterminated string");
        default: break;  // the escaped unit itself
      }
      if (sizeof(Unit) == 2 || c < 0x80) {
        b.push_back(static_cast<char16_t>(u));
        continue;
      }
    } else if (c == quote) {
      return ownString(b.data(), b.size(), arena);
    } else if (sizeof(Unit) == 2 || c < 0x80) {
      b.push_back(static_cast<char16_t>(c));
      continue;
    }
    // The bytes of non-ASCII characters, up to the next ASCII byte, decoded together (an
    // escaped one included: the escape keeps the character itself).
    const int32_t from = pos - 1;
    int32_t to = pos;
    while (to < length && units[to] >= 0x80) ++to;
    const size_t at = b.size();
    b.resize(at + static_cast<size_t>(to - from));
    size_t written = 0;
    kv_decode_utf8_to(reinterpret_cast<const char*>(units + from), static_cast<size_t>(to - from), b.data() + at,
                      &written);
    b.resize(at + written);
    pos = to;
  }
}

// A quoted key without escapes, shared with earlier equal keys of the document; null when the
// key needs the general reading (escapes, line breaks, non-ASCII bytes).
template <class Unit>
lang_String__ref Reader<Unit>::quotedKey(Unit quote, int32_t& previous) {
  if (const uint8_t guess = follows[previous]; guess != NO_SLOT) {
    const int32_t n = keyLength[guess];
    if (n > 0 && n < length - pos && units[pos + n] == quote &&
        std::memcmp(units + pos, keyUnits[guess], static_cast<size_t>(n) * sizeof(Unit)) == 0) {
      pos += n + 1;
      previous = guess;
      keys[guess]->retainUnshared();
      return lang_String__ref::adopt(keys[guess].get());
    }
  }
  int32_t i = pos;
  while (i < length && !stopsKey(units[i])) ++i;
  if (i >= length || units[i] != quote) return nullptr;
  const int32_t n = i - pos;
  if (n == 0) {
    pos = i + 1;
    return emptyString();
  }
  // Length and three units tell a document's keys apart well enough; the units are compared.
  const uint32_t h = static_cast<uint32_t>(n) * 31u + units[pos] * 7u + units[pos + n / 2] * 3u + units[i - 1];
  // Two slots to look in, so that two keys of one object rarely push each other out.
  const uint32_t first = (h * 2654435761u) >> 26;  // 64 slots
  const uint32_t second = (first + 1) % KEY_SLOTS;
  for (uint32_t at : {first, second}) {
    lang_String__ref& slot = keys[at];
    if (!slot || slot->count != n) continue;
    const uint16_t* k = slot->units();
    int32_t j = 0;
    while (j < n && k[j] == units[pos + j]) ++j;
    if (j == n) {
      pos = i + 1;
      follows[previous] = static_cast<uint8_t>(at);
      previous = static_cast<int32_t>(at);
      slot->retainUnshared();
      return lang_String__ref::adopt(slot.get());
    }
  }
  const uint32_t at = keys[first] && !keys[second] ? second : first;
  lang_String__ref& slot = keys[at];
  slot = stringOf(units + pos, n);
  keyLength[at] = n <= KEY_UNITS ? n : 0;
  if (n <= KEY_UNITS) std::memcpy(keyUnits[at], units + pos, static_cast<size_t>(n) * sizeof(Unit));
  follows[previous] = static_cast<uint8_t>(at);
  previous = static_cast<int32_t>(at);
  pos = i + 1;
  slot->retainUnshared();
  return lang_String__ref::adopt(slot.get());
}

template <class Unit>
lang_Object__ref Reader<Unit>::nextValue() {
  const Unit c = nextClean();
  if (c == '"' || c == '\'') return nextString(c);
  if (c == '[') {
    back();
    return readArray();
  }
  if (c == '{') {
    back();
    return readObject();
  }
  return bareValue(pos - 1);
}

// What ends a value in a list or map; a word that runs straight up to one of them has no blanks
// to trim.
template <class Unit>
inline bool closesEntry(Unit c) {
  return c == ',' || c == '}' || c == ']';
}

template <class Unit>
lang_Object__ref Reader<Unit>::bareValue(int32_t start) {
  if (start < 0) start = 0;
  // Most words are plain integers and literals followed at once by a comma or a close: read
  // them in one pass, the general reading below gives the same for them.
  if (start < length) {
    int32_t i = start;
    const bool negative = units[i] == '-';
    if (negative || units[i] == '+') ++i;
    const int32_t digits = i;
    uint64_t v = 0;
    readDigits(units, &i, length, &v);
    // Up to 18 digits cannot overflow.
    if (i > digits && i - digits <= 18 && i < length && closesEntry(units[i])) {
      pos = i;
      const int64_t magnitude = static_cast<int64_t>(v);
      return boxInteger(negative ? -magnitude : magnitude, arena);
    }
    // Decimals too. A word that ends at once, where the general reading's word would end too, is
    // read the same here.
    if (i < length && (units[i] == '.' || units[i] == 'e' || units[i] == 'E')) {
      int32_t end = 0;
      float f = 0;
      if (fastFloat(units, digits, i, length, v, negative, &end, &f) &&
          (end == length || closesEntry(units[end]) || units[end] < 0x20)) {
        pos = end;
        return floatBox(f);
      }
    }
    auto literal = [&](const char* word, int32_t n) {
      if (n >= length - start || !closesEntry(units[start + n])) return false;
      for (int32_t k = 0; k < n; ++k) {
        if (units[start + k] != static_cast<Unit>(word[k])) return false;
      }
      pos = start + n;
      return true;
    };
    switch (units[start]) {
      case 't':
        if (literal("true", 4)) return lang_Boolean::TRUE;
        break;
      case 'f':
        if (literal("false", 5)) return lang_Boolean::FALSE;
        break;
      case 'n':
        if (literal("null", 4)) return nullptr;
        break;
      default: break;
    }
  }
  // The word runs to a terminator or a unit below U+0020 (blanks inside it stay, then trim).
  int32_t end = start;
  while (end < length && !endsWord(units[end])) ++end;
  pos = end;
  while (start < end && units[start] <= 0x20) ++start;
  while (end > start && units[end - 1] <= 0x20) --end;
  const int32_t n = end - start;
  if (n == 0) syntaxError("missing value");
  const Unit* t = units + start;
  const Unit first = t[0];
  if ((first >= '0' && first <= '9') || first == '.' || first == '-' || first == '+') {
    if (std::find(t, t + n, Unit('.')) == t + n && !isExponentNumber(t, n)) {
      // Up to 18 digits cannot overflow; anything else takes the general reading.
      int32_t i = first == '-' || first == '+' ? 1 : 0;
      if (n - i >= 1 && n - i <= 18) {
        int64_t v = 0;
        int32_t j = i;
        while (j < n && t[j] >= '0' && t[j] <= '9') v = v * 10 + (t[j++] - '0');
        if (j == n) return boxInteger(first == '-' ? -v : v, arena);
      }
      if constexpr (sizeof(Unit) == 2) {
        return boxInteger(kivo_TextFormat::parseLongRadix(t, n, 10), arena);
      } else {
        lang_String__ref token = stringOf(t, n);
        return boxInteger(kivo_TextFormat::parseLongRadix(token->units(), token->count, 10), arena);
      }
    }
    // Any length: a service may send more digits than a float holds.
    return floatBox(static_cast<float>(native_parse_double_units(t, n)));
  }
  if (n == 4 && equalsIgnoreCase(t, n, "true")) return lang_Boolean::TRUE;
  if (n == 5 && equalsIgnoreCase(t, n, "false")) return lang_Boolean::FALSE;
  if (n == 4 && equalsIgnoreCase(t, n, "null")) return nullptr;
  return stringOf(t, n);
}

// After an entry: "," or ";" (a trailing one before the close is allowed) or the close itself.
// True when the container is closed.
template <class Unit>
bool Reader<Unit>::endOfEntry(Unit close, const char* error) {
  const Unit c = nextClean();
  if (c == close) return true;
  if (c != ',' && c != ';') syntaxError(error);
  if (nextClean() == close) return true;
  back();
  return false;
}

template <class Unit>
lang_Object__ref Reader<Unit>::readArray() {
  if (nextClean() != '[') syntaxError("array must start with an opening bracket");
  if (nextClean() == ']') return kivo_net_JSONParser::emptyList();
  back();
  enter();
  const size_t first = pending.size();
  for (;;) {
    if (nextClean() == ',') {
      back();
      pending.emplace_back();
    } else {
      back();
      lang_Object__ref v = nextValue();
      pending.push_back(std::move(v));
    }
    if (endOfEntry(']', "expected a comma or a closing bracket")) break;
  }
  --depth;
  const auto n = static_cast<int32_t>(pending.size() - first);
  kivo_util_ObjectList__ref list = kv_Arena::make<kivo_util_ObjectList>(&arena, n, &arena);
  for (int32_t i = 0; i < n; ++i) (*list->elements)[i] = std::move(pending[first + static_cast<size_t>(i)]);
  list->count = n;
  pending.resize(first);
  return list;
}

template <class Unit>
lang_Object__ref Reader<Unit>::readObject() {
  kivo_util_ObjectMap__ref map = kv_Arena::make<kivo_util_ObjectMap>(&arena, kivo_util_ObjectMap::DEFAULT_CAPACITY, &arena);
  if (nextClean() != '{') syntaxError("object must begin with an opening brace");
  enter();
  int32_t previousKey = KEY_SLOTS;
  for (;;) {
    Unit c = nextClean();
    if (c == 0) syntaxError("object must end with a closing brace");
    if (c == '}') break;
    lang_String__ref key;
    if (c == '"' || c == '\'') key = quotedKey(c, previousKey);
    if (!key) {
      back();
      lang_Object__ref keyValue = nextValue();
      key = lang_String::valueOf(keyValue.get());
    }
    c = nextClean();
    if (c == '=') {
      if (next() != '>') back();
    } else if (c != ':') {
      syntaxError("expected a colon after a key");
    }
    map->put(std::move(key), nextValue());
    if (endOfEntry('}', "expected a comma or a closing brace")) break;
  }
  --depth;
  return map;
}

template <class Unit>
void Reader<Unit>::syntaxError(const char* what) const {
  std::string m = what;
  m += " at position ";
  m += std::to_string(pos);
  kv_throw<kivo_net_JSONException>(std::string_view(m));
}

template <class Unit>
lang_Object__ref read(const Unit* units, int32_t length, lang_Object* defaultValue) {
  try {
    Reader<Unit> reader(units, length);
    return reader.nextValue();
  } catch (lang_Exception* e) {
    lang_Exception__ref guard(e);
    return defaultValue;
  }
}

}  // namespace

// The list type has no read-only form, so a caller that adds to the shared list is a bug: caught
// in debug builds, and mended in others so that later parses still read [] as empty.
kivo_util_ObjectList* kivo_net_JSONParser::emptyList() {
  kivo_util_ObjectList* list = EMPTY_LIST.get();
  assert(list->size() == 0 && "the shared empty list was changed");
  if (list->size() != 0) list->clear();
  return list;
}

lang_Object__ref kivo_net_JSONParser::parse(const lang_String* text, lang_Object* defaultValue) {
  if (!text) return defaultValue;
  return read(text->units(), text->count, defaultValue);
}

lang_Object__ref kivo_net_JSONParser::parseUtf8(const uint8_t* bytes, int32_t length, lang_Object* defaultValue) {
  if (!bytes || length < 0) return defaultValue;
  return read(bytes, length, defaultValue);
}

lang_Object__ref kivo_net_JSONParser::parseUtf8(const Array<int8_t>* bytes, int32_t offset, int32_t length,
                                                lang_Object* defaultValue) {
  if (!bytes || offset < 0 || length < 0 || offset > bytes->length - length) return defaultValue;
  return read(reinterpret_cast<const uint8_t*>(bytes->data) + offset, length, defaultValue);
}
