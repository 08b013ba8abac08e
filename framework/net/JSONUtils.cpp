#include "framework/net/JSONUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "framework/net/JSONParser.h"
#include "framework/text/buffer/TextFormat.h"
#include "runtime/IndexOutOfBoundsException.h"

namespace {

lang_Object__ref lookUp(kivo_util_ObjectMap* map, const lang_String* key) {
  if (!map) return nullptr;
  return map->get(const_cast<lang_String*>(key));
}

// A box of the wanted type gives its value; a float gives the default, whatever its value; any
// other value is read through its text form, and an unreadable one gives the default.
template <class Box, class T, class Parse>
T readNumber(const lang_Object__ref& v, T defaultValue, Parse parse) {
  if (!v || dynamic_cast<lang_Float*>(v.get())) return defaultValue;
  if (auto* box = dynamic_cast<Box*>(v.get())) return box->value;
  try {
    lang_String__ref text = lang_String::valueOf(v.get());
    return parse(text.get());
  } catch (lang_NumberFormatException* e) {
    lang_NumberFormatException__ref guard(e);
    return defaultValue;
  }
}

// Where the writer's units go: a block that grows by doubling, either a text buffer's own storage
// (UTF-16) or a malloc block that becomes the byte array (UTF-8). The writer asks for room for
// what it is about to write, then writes without further checks.
template <class Unit>
class Output {
 public:
  explicit Output(kivo_TextBuffer* text) : text(text) {
    if (text) {
      at = text->length();
      capacity = text->capacity();
      data = reinterpret_cast<Unit*>(text->chars() ? text->chars()->data : nullptr);
    }
  }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  // What was written stays in the text buffer, even when the writing throws.
  ~Output() {
    if (text) {
      text->setLength(static_cast<int32_t>(at));
    } else {
      std::free(data);
    }
  }

  // Room for n more units at the end.
  Unit* room(size_t n) {
    if (capacity - at < n) grow(n);
    return data + at;
  }
  Unit* end() { return data + at; }
  size_t count() const { return at; }
  void advance(Unit* to) { at = static_cast<size_t>(to - data); }

  // The bytes written, as an array of exactly their length (the block, shrunk, is taken over).
  ArrayRef<int8_t> bytes() {
    if (at > static_cast<size_t>(INT32_MAX)) kv_throw_index_out_of_bounds(INT32_MAX, INT32_MAX);
    void* block = at == 0 ? nullptr : std::realloc(data, at);
    if (at != 0 && !block) block = data;
    data = nullptr;
    const int32_t n = static_cast<int32_t>(at);
    at = capacity = 0;
    if (n == 0) return Array<int8_t>::make(0);
    return Array<int8_t>::adopt(static_cast<int8_t*>(block), n);
  }

 private:
  void grow(size_t n) {
    // Four times larger each time: fewer copies of what is written.
    size_t wanted = std::max(at + n, std::max<size_t>(capacity * 4, 1024));
    if (text) {
      if (at + n > static_cast<size_t>(INT32_MAX)) kv_throw_index_out_of_bounds(INT32_MAX, INT32_MAX);
      wanted = std::min<size_t>(wanted, INT32_MAX);
      text->setLength(static_cast<int32_t>(at));
      text->ensureCapacity(static_cast<int32_t>(wanted));
      data = reinterpret_cast<Unit*>(text->chars()->data);
      capacity = static_cast<size_t>(text->capacity());
      return;
    }
    void* grown = std::realloc(data, wanted * sizeof(Unit));
    if (!grown) throw std::bad_alloc();
    data = static_cast<Unit*>(grown);
    capacity = wanted;
  }

  kivo_TextBuffer* const text;
  Unit* data = nullptr;
  size_t at = 0;
  size_t capacity = 0;
};

// A comma, a line feed and up to MAX_TABS tabs: the line breaks of the first levels in one copy.
constexpr int32_t MAX_TABS = 64;
struct LineBreaks {
  char units[MAX_TABS + 2] = {};
  constexpr LineBreaks() {
    units[0] = ',';
    units[1] = '\n';
    for (int32_t i = 2; i < MAX_TABS + 2; ++i) units[i] = '\t';
  }
};
constexpr LineBreaks LINE_BREAKS;

// Units of strings that are written as they are: printable ASCII but for the quotation mark,
// the backslash and the slash (escaped after "<").
struct PlainUnits {
  bool table[128] = {};
  constexpr PlainUnits() {
    for (int c = 0x20; c < 0x80; ++c) table[c] = c != '"' && c != '\\' && c != '/';
  }
};
constexpr PlainUnits PLAIN;

// Four UTF-16 units (in the lanes of v) that are all plain: ASCII, none below U+0020 and none of
// the three that are escaped. Each test is exact for "some lane is": zero, or below a bound.
inline bool plainFour(uint64_t v) {
  constexpr uint64_t ONES = 0x0001000100010001u, HIGH = 0x8000800080008000u;
  auto hasZero = [](uint64_t x) { return ((x - ONES) & ~x & HIGH) != 0; };
  if (v & 0xFF80FF80FF80FF80u) return false;
  if (((v - 0x20 * ONES) & ~v & HIGH) != 0) return false;
  return !hasZero(v ^ ('"' * ONES)) && !hasZero(v ^ ('\\' * ONES)) && !hasZero(v ^ ('/' * ONES));
}

// The value tree written as JSON text in Unit: UTF-16 units, or UTF-8 bytes made of each unit
// on its own (what kivo_util_StringUtils::toUTF8 makes of the text).
template <class Unit>
class Writer {
 public:
  explicit Writer(Output<Unit>& out)
      : out(out),
        stringClass(lang_String::classObject()),
        integerClass(lang_Integer::classObject()),
        longClass(lang_Long::classObject()),
        floatClass(lang_Float::classObject()),
        booleanClass(lang_Boolean::classObject()),
        mapClass(kivo_util_ObjectMap::classObject()),
        listClass(kivo_util_ObjectList::classObject()) {}

  void value(lang_Object* v, int32_t level) {
    if (!v) return ascii("null");
    // The exact classes first, by their class objects; subclasses by the casts below.
    const lang_Class* c = v->getClass();
    if (c == stringClass) return string(static_cast<lang_String*>(v));
    if (c == integerClass) return number(static_cast<lang_Integer*>(v)->value);
    if (c == floatClass) return floatNumber(static_cast<lang_Float*>(v)->value);
    if (c == mapClass) return map(static_cast<kivo_util_ObjectMap*>(v), level);
    if (c == listClass) return list(static_cast<kivo_util_ObjectList*>(v), level);
    if (c == longClass) return number(static_cast<lang_Long*>(v)->value);
    if (c == booleanClass) return boolean(static_cast<lang_Boolean*>(v)->value);
    if (auto* s = dynamic_cast<lang_String*>(v)) return string(s);
    if (auto* z = dynamic_cast<lang_Boolean*>(v)) return boolean(z->value);
    if (auto* i = dynamic_cast<lang_Integer*>(v)) return number(i->value);
    if (auto* l = dynamic_cast<lang_Long*>(v)) return number(l->value);
    if (auto* f = dynamic_cast<lang_Float*>(v)) return floatNumber(f->value);
    if (auto* m = dynamic_cast<kivo_util_ObjectMap*>(v)) return map(m, level);
    if (auto* l = dynamic_cast<kivo_util_ObjectList*>(v)) return list(l, level);
    kv_throw<lang_IllegalArgumentException>();
  }

  void string(const lang_String* text) {
    if (!text || text->count == 0) return ascii("\"\"");
    const uint16_t* u = text->units();
    const int32_t n = text->count;
    // A chunk at a time, each with room for its worst case (six units per unit: "\u001f") and
    // the quotation marks.
    constexpr int32_t CHUNK = 1024;
    for (int32_t from = 0; from < n; from += CHUNK) {
      const int32_t to = std::min(n, from + CHUNK);
      Unit* p = out.room(static_cast<size_t>(to - from) * 6 + 2);
      if (from == 0) *p++ = '"';
      for (int32_t i = from; i < to; ++i) {
        // Four plain units at a time.
        uint64_t four;
        while (i + 4 <= to && (std::memcpy(&four, u + i, 8), plainFour(four))) {
          if constexpr (sizeof(Unit) == 2) {
            std::memcpy(p, &four, 8);
          } else {
            const uint64_t packed = (four & 0xFF) | ((four >> 8) & 0xFF00) | ((four >> 16) & 0xFF0000) |
                                    ((four >> 24) & 0xFF000000);
            const uint32_t bytes = static_cast<uint32_t>(packed);
            std::memcpy(p, &bytes, 4);
          }
          p += 4;
          i += 4;
        }
        if (i == to) break;
        const uint16_t c = u[i];
        if (c < 0x80 && PLAIN.table[c]) {
          *p++ = static_cast<Unit>(c);
        } else if (c >= 0x80) {
          if constexpr (sizeof(Unit) == 2) {
            *p++ = c;
          } else if (c < 0x800) {
            *p++ = static_cast<Unit>(0xC0 | (c >> 6));
            *p++ = static_cast<Unit>(0x80 | (c & 0x3F));
          } else {
            *p++ = static_cast<Unit>(0xE0 | (c >> 12));
            *p++ = static_cast<Unit>(0x80 | ((c >> 6) & 0x3F));
            *p++ = static_cast<Unit>(0x80 | (c & 0x3F));
          }
        } else {
          p = escape(p, c, i > 0 ? u[i - 1] : 0);
        }
      }
      if (to == n) *p++ = '"';
      out.advance(p);
    }
  }

 private:
  static Unit* escape(Unit* p, uint16_t c, uint16_t previous) {
    char e = 0;
    switch (c) {
      case '"':
      case '\\': e = static_cast<char>(c); break;
      case '/':
        // Keeps "</script>" out of a page that embeds the text.
        if (previous == '<') *p++ = '\\';
        *p++ = '/';
        return p;
      case 0x08: e = 'b'; break;
      case 0x09: e = 't'; break;
      case 0x0A: e = 'n'; break;
      case 0x0C: e = 'f'; break;
      case 0x0D: e = 'r'; break;
      default: {
        // Any other unit below U+0020.
        const std::u16string_view hex = kivo_TextFormat::DIGITS;
        *p++ = '\\';
        *p++ = 'u';
        *p++ = '0';
        *p++ = '0';
        *p++ = static_cast<Unit>(hex[c >> 4]);
        *p++ = static_cast<Unit>(hex[c & 15]);
        return p;
      }
    }
    *p++ = '\\';
    *p++ = static_cast<Unit>(e);
    return p;
  }

  template <size_t N>
  void ascii(const char (&word)[N]) {
    put(word, N - 1);
  }
  void put(const char* s, size_t n) {
    Unit* p = out.room(n);
    for (size_t i = 0; i < n; ++i) p[i] = static_cast<Unit>(s[i]);
    out.advance(p + n);
  }

  void boolean(bool b) {
    if (b) return ascii("true");
    ascii("false");
  }

  void number(int64_t v) {
    char digits[kivo_TextFormat::NUMBER_TEXT_MAX];
    put(digits, static_cast<size_t>(kivo_TextFormat::formatLong(v, digits)));
  }

  void floatNumber(float v) {
    // nan and inf are not JSON, and no reader would take them back.
    if (!std::isfinite(v)) kv_throw<lang_IllegalArgumentException>(std::string_view("float not finite"));
    char digits[kivo_TextFormat::NUMBER_TEXT_MAX];
    put(digits, static_cast<size_t>(kivo_TextFormat::formatFloat(v, digits)));
  }

  // A line feed and level tabs, after a comma when asked.
  void newline(int32_t level, bool comma = false) {
    const size_t n = static_cast<size_t>(level) + 1 + comma;
    // Room for a whole copy of sixteen: most line breaks are one fixed-size move.
    Unit* p = out.room(std::max<size_t>(n, 16));
    if (level <= MAX_TABS) {
      const char* from = LINE_BREAKS.units + !comma;
      if constexpr (sizeof(Unit) == 1) {
        if (n <= 16) {
          std::memcpy(p, from, 16);
        } else {
          std::memcpy(p, from, n);
        }
      } else {
        for (size_t i = 0; i < n; ++i) p[i] = static_cast<Unit>(from[i]);
      }
    } else {
      Unit* q = p;
      if (comma) *q++ = ',';
      *q++ = '\n';
      std::fill(q, p + n, static_cast<Unit>('\t'));
    }
    out.advance(p + n);
  }

  void list(kivo_util_ObjectList* l, int32_t level) {
    const int32_t n = l->size();
    if (n == 0) return ascii("[]");
    ascii("[");
    for (int32_t i = 0; i < n; ++i) {
      newline(level + 1, i > 0);
      value((*l->elements)[i].get(), level + 1);
    }
    newline(level);
    ascii("]");
  }

  void map(kivo_util_ObjectMap* m, int32_t level) {
    if (m->size() == 0) return ascii("{}");
    ascii("{");
    bool first = true;
    m->forEachEntry([&](lang_Object* key, lang_Object* v) {
      newline(level + 1, !first);
      first = false;
      if (key->getClass() == stringClass) {
        stringKey(static_cast<lang_String*>(key));
      } else {
        lang_String__ref name = lang_String::valueOf(key);
        string(name.get());
        ascii(":");
      }
      value(v, level + 1);
    });
    newline(level);
    ascii("}");
  }

  // A key and its colon. The maps of a tree mostly share their key strings (the reader makes
  // them so), so the written form of recent keys is kept by the strings' addresses: the tree,
  // and so every string in it, lives and stays unchanged while it is written.
  void stringKey(const lang_String* key) {
    KeyText& kept = keyTexts[(reinterpret_cast<uintptr_t>(key) >> 4) % KEY_TEXTS];
    if (kept.key == key) {
      Unit* p = out.room(KEY_UNITS);
      std::memcpy(p, kept.units, sizeof kept.units);
      out.advance(p + kept.length);
      return;
    }
    const size_t before = out.count();
    string(key);
    ascii(":");
    const size_t length = out.count() - before;
    if (length <= KEY_UNITS) {
      kept.key = key;
      kept.length = static_cast<uint32_t>(length);
      std::memcpy(kept.units, out.end() - length, length * sizeof(Unit));
    }
  }

  static constexpr size_t KEY_UNITS = 24;
  static constexpr size_t KEY_TEXTS = 64;
  struct KeyText {
    const lang_String* key = nullptr;
    uint32_t length = 0;
    Unit units[KEY_UNITS] = {};
  };

  Output<Unit>& out;
  const lang_Class* const stringClass;
  const lang_Class* const integerClass;
  const lang_Class* const longClass;
  const lang_Class* const floatClass;
  const lang_Class* const booleanClass;
  const lang_Class* const mapClass;
  const lang_Class* const listClass;
  KeyText keyTexts[KEY_TEXTS];
};

}  // namespace

kivo_util_ObjectMap__ref kivo_net_JSONUtils::parseMap(const lang_String* text) {
  return kv_cast<kivo_util_ObjectMap>(kivo_net_JSONParser::parse(text, nullptr));
}

kivo_util_ObjectList__ref kivo_net_JSONUtils::parseList(const lang_String* text) {
  return kv_cast<kivo_util_ObjectList>(kivo_net_JSONParser::parse(text, nullptr));
}

kivo_util_ObjectMap__ref kivo_net_JSONUtils::parseMap(const Array<int8_t>* bytes, int32_t offset, int32_t length) {
  return kv_cast<kivo_util_ObjectMap>(kivo_net_JSONParser::parseUtf8(bytes, offset, length, nullptr));
}

kivo_util_ObjectList__ref kivo_net_JSONUtils::parseList(const Array<int8_t>* bytes, int32_t offset, int32_t length) {
  return kv_cast<kivo_util_ObjectList>(kivo_net_JSONParser::parseUtf8(bytes, offset, length, nullptr));
}

lang_String__ref kivo_net_JSONUtils::getString(kivo_util_ObjectMap* map, const lang_String* key,
                                               const lang_String* defaultValue) {
  lang_Object__ref v = lookUp(map, key);
  if (!v) return const_cast<lang_String*>(defaultValue);
  return lang_String::valueOf(v.get());
}

int32_t kivo_net_JSONUtils::getInt(kivo_util_ObjectMap* map, const lang_String* key, int32_t defaultValue) {
  return readNumber<lang_Integer>(lookUp(map, key), defaultValue,
                                  [](const lang_String* t) { return lang_Integer::parseInt(t, 10); });
}

int64_t kivo_net_JSONUtils::getLong(kivo_util_ObjectMap* map, const lang_String* key, int64_t defaultValue) {
  return readNumber<lang_Long>(lookUp(map, key), defaultValue, kivo_TextFormat::parseLong);
}

lang_String__ref kivo_net_JSONUtils::toJSON(lang_Object* value) {
  kivo_TextBuffer__ref b = new kivo_TextBuffer();
  writeValue(b.get(), value, 0);
  return b->toString();
}

ArrayRef<int8_t> kivo_net_JSONUtils::toJSONUtf8(lang_Object* value) {
  Output<uint8_t> out(nullptr);
  Writer<uint8_t>(out).value(value, 0);
  return out.bytes();
}

void kivo_net_JSONUtils::writeValue(kivo_TextBuffer* b, lang_Object* value, int32_t level) {
  Output<uint16_t> out(b);
  Writer<uint16_t>(out).value(value, level);
}

void kivo_net_JSONUtils::quote(kivo_TextBuffer* b, const lang_String* text) {
  Output<uint16_t> out(b);
  Writer<uint16_t>(out).string(text);
}

