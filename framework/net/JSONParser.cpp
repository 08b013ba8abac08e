#include "framework/net/JSONParser.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "framework/net/JSONException.h"
#include "framework/text/buffer/TextFormat.h"
#include "runtime/Numbers.h"

const kivo_util_ObjectList__ref kivo_net_JSONParser::EMPTY_LIST = new kivo_util_ObjectList();

namespace {

// Units that end a bare word: everything that can follow a value, and what starts another.
bool isTerminator(uint16_t c) {
  switch (c) {
    case ',': case ';': case ':': case '=': case ']': case '}': case '[': case '{':
    case '"': case '\'': case '/': case '#': case '\\':
      return true;
    default:
      return false;
  }
}

bool equalsIgnoreCase(const uint16_t* u, int32_t n, const char* word) {
  for (int32_t i = 0; i < n; ++i) {
    if (word[i] == '\0') return false;
    uint16_t c = u[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<uint16_t>(c + ('a' - 'A'));
    if (c != static_cast<uint8_t>(word[i])) return false;
  }
  return word[n] == '\0';
}

bool isDigit(uint16_t c) { return c >= '0' && c <= '9'; }

// Digits with an exponent and no fraction ("1e5", "-2E+3"): a number, though it has no ".".
bool isExponentNumber(const uint16_t* u, int32_t n) {
  int32_t i = u[0] == '-' || u[0] == '+' ? 1 : 0;
  const int32_t mantissa = i;
  while (i < n && isDigit(u[i])) ++i;
  if (i == mantissa || i == n || (u[i] != 'e' && u[i] != 'E')) return false;
  ++i;
  if (i < n && (u[i] == '-' || u[i] == '+')) ++i;
  const int32_t exponent = i;
  while (i < n && isDigit(u[i])) ++i;
  return i == n && i > exponent;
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

kivo_net_JSONParser::kivo_net_JSONParser(const lang_String* t)
    : text(const_cast<lang_String*>(t)), units(t->units()), length(t->count), scratch(new kivo_TextBuffer()) {}

lang_Object__ref kivo_net_JSONParser::parse(const lang_String* text, lang_Object* defaultValue) {
  if (!text) return defaultValue;
  try {
    kivo_net_JSONParser__ref parser = new kivo_net_JSONParser(text);
    return parser->nextValue();
  } catch (lang_Exception* e) {
    lang_Exception__ref guard(e);
    return defaultValue;
  }
}

// At the end, pos goes one past the text, so that the back() that follows does not step back
// over a real unit: a truncated text then fails instead of being read again for ever.
uint16_t kivo_net_JSONParser::next() {
  if (pos < length) return units[pos++];
  pos = length + 1;
  return 0;
}

void kivo_net_JSONParser::back() {
  if (pos > 0) --pos;
}

lang_String__ref kivo_net_JSONParser::take(int32_t n) {
  if (pos + n >= length) syntaxError("substring bounds");
  lang_String__ref s = text->substring(pos, pos + n);
  pos += n;
  return s;
}

uint16_t kivo_net_JSONParser::hexUnits(int32_t n) {
  lang_String__ref digits = take(n);
  int32_t v = 0;
  for (int32_t i = 0; i < n; ++i) {
    int32_t d = kivo_TextFormat::digitValue(digits->units()[i]);
    if (d < 0 || d >= 16) kv_throw<lang_NumberFormatException>();
    v = v * 16 + d;
  }
  return static_cast<uint16_t>(v);
}

uint16_t kivo_net_JSONParser::nextClean() {
  for (;;) {
    uint16_t c = next();
    if (c == '/') {
      uint16_t n = next();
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
        do {
          c = next();
        } while (c != '\n' && c != '\r' && c != 0);
        continue;
      }
      back();
      return '/';
    }
    if (c == '#') {
      do {
        c = next();
      } while (c != '\n' && c != '\r' && c != 0);
      continue;
    }
    if (c >= 1 && c <= 0x20) continue;
    return c;
  }
}

lang_String__ref kivo_net_JSONParser::nextString(uint16_t quote) {
  // Most strings hold no escape: copy them straight out of the text.
  for (int32_t i = pos; i < length; ++i) {
    uint16_t c = units[i];
    if (c == quote) {
      lang_String__ref s = new lang_String(text->value.get(), text->offset + pos, i - pos);
      pos = i + 1;
      return s;
    }
    if (c == '\\' || c == '\n' || c == '\r' || c == 0) break;
  }
  kivo_TextBuffer* b = scratch.get();
  b->clear();
  for (;;) {
    uint16_t c = next();
    if (c == 0 || c == '\n' || c == '\r') syntaxError("unterminated string");
    if (c == '\\') {
      c = next();
      switch (c) {
        case 'b': c = 0x08; break;
        case 't': c = 0x09; break;
        case 'n': c = 0x0A; break;
        case 'f': c = 0x0C; break;
        case 'r': c = 0x0D; break;
        case 'u': c = hexUnits(4); break;
        case 'x': c = hexUnits(2); break;
        case 0: syntaxError("unterminated string");
        default: break;  // the escaped unit itself
      }
      b->appendChar(c);
    } else if (c == quote) {
      return b->toString();
    } else {
      b->appendChar(c);
    }
  }
}

lang_Object__ref kivo_net_JSONParser::nextValue() {
  uint16_t c = nextClean();
  if (c == '"' || c == '\'') return nextString(c);
  if (c == '[') {
    back();
    return readArray();
  }
  if (c == '{') {
    back();
    return readObject();
  }
  int32_t start = pos - 1;
  while (c >= 0x20 && !isTerminator(c)) c = next();
  back();
  int32_t end = pos;
  if (start < 0) start = 0;
  while (start < end && units[start] <= 0x20) ++start;
  while (end > start && units[end - 1] <= 0x20) --end;
  int32_t n = end - start;
  if (n == 0) syntaxError("missing value");
  const uint16_t* t = units + start;
  if (equalsIgnoreCase(t, n, "true")) return lang_Boolean::TRUE;
  if (equalsIgnoreCase(t, n, "false")) return lang_Boolean::FALSE;
  if (equalsIgnoreCase(t, n, "null")) return nullptr;
  uint16_t first = t[0];
  if ((first >= '0' && first <= '9') || first == '.' || first == '-' || first == '+') {
    if (std::find(t, t + n, u'.') == t + n && !isExponentNumber(t, n)) {
      int64_t v = kivo_TextFormat::parseLongRadix(t, n, 10);
      if (v >= INT32_MIN && v <= INT32_MAX) return lang_Integer::valueOf(static_cast<int32_t>(v));
      return lang_Long::valueOf(v);
    }
    // Any length: a service may send more digits than a float holds.
    return lang_Float::valueOf(static_cast<float>(native_parse_double_units(t, n)));
  }
  // A copy, so that a short word does not keep the whole reply alive.
  return new lang_String(text->value.get(), text->offset + start, n);
}

void kivo_net_JSONParser::enter() {
  if (++depth > MAX_DEPTH) syntaxError("nesting too deep");
}

// After an entry: "," or ";" (a trailing one before the close is allowed) or the close itself.
// True when the container is closed.
bool kivo_net_JSONParser::endOfEntry(uint16_t close, const char* error) {
  uint16_t c = nextClean();
  if (c == close) return true;
  if (c != ',' && c != ';') syntaxError(error);
  if (nextClean() == close) return true;
  back();
  return false;
}

lang_Object__ref kivo_net_JSONParser::readArray() {
  if (nextClean() != '[') syntaxError("array must start with an opening bracket");
  if (nextClean() == ']') return emptyList();
  back();
  enter();
  kivo_util_ObjectList__ref list = new kivo_util_ObjectList();
  for (;;) {
    if (nextClean() == ',') {
      back();
      list->add(nullptr);
    } else {
      back();
      list->add(nextValue().get());
    }
    if (endOfEntry(']', "expected a comma or a closing bracket")) break;
  }
  --depth;
  return list;
}

lang_Object__ref kivo_net_JSONParser::readObject() {
  kivo_util_ObjectMap__ref map = new kivo_util_ObjectMap();
  if (nextClean() != '{') syntaxError("object must begin with an opening brace");
  enter();
  for (;;) {
    uint16_t c = nextClean();
    if (c == 0) syntaxError("object must end with a closing brace");
    if (c == '}') break;
    back();
    lang_Object__ref keyValue = nextValue();
    lang_String__ref key = lang_String::valueOf(keyValue.get());
    c = nextClean();
    if (c == '=') {
      if (next() != '>') back();
    } else if (c != ':') {
      syntaxError("expected a colon after a key");
    }
    lang_Object__ref value = nextValue();
    map->put(key.get(), value.get());
    if (endOfEntry('}', "expected a comma or a closing brace")) break;
  }
  --depth;
  return map;
}

void kivo_net_JSONParser::syntaxError(const char* what) const {
  std::string m = what;
  m += " at position ";
  m += std::to_string(pos);
  kv_throw<kivo_net_JSONException>(std::string_view(m));
}
