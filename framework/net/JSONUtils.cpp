#include "framework/net/JSONUtils.h"

#include <cmath>

#include "framework/net/JSONParser.h"
#include "framework/text/buffer/TextFormat.h"

namespace {

const lang_String__ref NULL_WORD = lang_String::literal(u"null");
const lang_String__ref EMPTY_ARRAY = lang_String::literal(u"[]");
const lang_String__ref EMPTY_OBJECT = lang_String::literal(u"{}");
const lang_String__ref EMPTY_STRING = lang_String::literal(u"\"\"");
const lang_String__ref LIST_SEPARATOR = lang_String::literal(u",");
const lang_String__ref ESCAPED_BACKSPACE = lang_String::literal(u"\\b");
const lang_String__ref ESCAPED_TAB = lang_String::literal(u"\\t");
const lang_String__ref ESCAPED_LINE_FEED = lang_String::literal(u"\\n");
const lang_String__ref ESCAPED_FORM_FEED = lang_String::literal(u"\\f");
const lang_String__ref ESCAPED_CARRIAGE_RETURN = lang_String::literal(u"\\r");
const lang_String__ref UNICODE_ESCAPE = lang_String::literal(u"\\u");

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

void kivo_net_JSONUtils::newline(kivo_TextBuffer* b, int32_t level) {
  b->appendChar(u'\n');
  for (int32_t i = 0; i < level; ++i) b->appendChar(u'\t');
}

void kivo_net_JSONUtils::writeValue(kivo_TextBuffer* b, lang_Object* value, int32_t level) {
  if (!value) {
    b->appendString(NULL_WORD.get());
  } else if (auto* s = dynamic_cast<lang_String*>(value)) {
    quote(b, s);
  } else if (auto* z = dynamic_cast<lang_Boolean*>(value)) {
    b->appendValue(z->value);
  } else if (auto* i = dynamic_cast<lang_Integer*>(value)) {
    b->appendInt(i->value);
  } else if (auto* l = dynamic_cast<lang_Long*>(value)) {
    kivo_TextFormat::formatToBuffer(b, l->value);
  } else if (auto* f = dynamic_cast<lang_Float*>(value)) {
    writeNumber(b, f);
  } else if (auto* m = dynamic_cast<kivo_util_ObjectMap*>(value)) {
    writeMap(b, m, level);
  } else if (auto* list = dynamic_cast<kivo_util_ObjectList*>(value)) {
    writeList(b, list, level);
  } else {
    kv_throw<lang_IllegalArgumentException>();
  }
}

void kivo_net_JSONUtils::writeList(kivo_TextBuffer* b, kivo_util_ObjectList* list, int32_t level) {
  int32_t n = list->size();
  if (n == 0) {
    b->appendString(EMPTY_ARRAY.get());
    return;
  }
  b->appendChar(u'[');
  for (int32_t i = 0; i < n; ++i) {
    if (i > 0) b->appendString(LIST_SEPARATOR.get());
    newline(b, level + 1);
    writeValue(b, list->get(i).get(), level + 1);
  }
  newline(b, level);
  b->appendChar(u']');
}

void kivo_net_JSONUtils::writeMap(kivo_TextBuffer* b, kivo_util_ObjectMap* map, int32_t level) {
  if (map->size() == 0) {
    b->appendString(EMPTY_OBJECT.get());
    return;
  }
  auto keys = map->keys();
  b->appendChar(u'{');
  for (int32_t i = 0; i < keys->length; ++i) {
    if (i > 0) b->appendChar(u',');
    newline(b, level + 1);
    lang_Object* key = (*keys)[i].get();
    lang_String__ref name = lang_String::valueOf(key);
    quote(b, name.get());
    b->appendChar(u':');
    writeValue(b, map->get(key).get(), level + 1);
  }
  newline(b, level);
  b->appendChar(u'}');
}

void kivo_net_JSONUtils::quote(kivo_TextBuffer* b, const lang_String* text) {
  if (!text || text->count == 0) {
    b->appendString(EMPTY_STRING.get());
    return;
  }
  const uint16_t* u = text->units();
  b->appendChar(u'"');
  uint16_t previous = 0;
  for (int32_t i = 0; i < text->count; ++i) {
    uint16_t c = u[i];
    switch (c) {
      case '"':
      case '\\':
        b->appendChar(u'\\')->appendChar(c);
        break;
      case '/':
        // Keeps "</script>" out of a page that embeds the text.
        if (previous == '<') b->appendChar(u'\\');
        b->appendChar(c);
        break;
      case 0x08: b->appendString(ESCAPED_BACKSPACE.get()); break;
      case 0x09: b->appendString(ESCAPED_TAB.get()); break;
      case 0x0A: b->appendString(ESCAPED_LINE_FEED.get()); break;
      case 0x0C: b->appendString(ESCAPED_FORM_FEED.get()); break;
      case 0x0D: b->appendString(ESCAPED_CARRIAGE_RETURN.get()); break;
      default:
        if (c < 0x20) {
          b->appendString(UNICODE_ESCAPE.get())->appendHexPadded(c, u'0', 4);
        } else {
          b->appendChar(c);
        }
    }
    previous = c;
  }
  b->appendChar(u'"');
}

void kivo_net_JSONUtils::writeNumber(kivo_TextBuffer* b, const lang_Float* value) {
  // nan and inf are not JSON, and no reader would take them back.
  if (!std::isfinite(value->value)) kv_throw<lang_IllegalArgumentException>(std::string_view("float not finite"));
  lang_String__ref text = lang_Float::toString(value->value);
  int32_t end = text->count;
  const uint16_t* u = text->units();
  int32_t dot = text->indexOf(u'.');
  if (dot >= 1 && text->indexOf(u'e') < 0 && text->indexOf(u'E') < 0) {
    while (end > 0 && u[end - 1] == '0') --end;
    if (end > 0 && u[end - 1] == '.') --end;
  }
  b->appendSubstring(text.get(), 0, end);
}
