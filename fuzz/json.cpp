// The JSON reader over arbitrary text: it must return (no hang, no crash, no runaway nesting),
// never change the shared empty list, and whatever it reads without floats must survive a
// write and a second read unchanged; the written bytes are the written text's units, each
// encoded on its own. Read as UTF-8 bytes, the input must give what the text it
// decodes to gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/net/JSONParser.h"
#include "framework/net/JSONUtils.h"
#include "framework/util/StringUtils.h"
#include "tests/framework/net/JsonTree.h"

namespace {

// Nesting depth, or -1 when the tree holds a float (floats need not read back as floats).
int32_t depthOf(lang_Object* v) {
  if (dynamic_cast<lang_Float*>(v)) return -1;
  int32_t deepest = 0;
  if (auto* list = dynamic_cast<kivo_util_ObjectList*>(v)) {
    for (int32_t i = 0; i < list->size(); ++i) {
      int32_t d = depthOf(list->get(i).get());
      if (d < 0) return -1;
      if (d > deepest) deepest = d;
    }
    return deepest + 1;
  }
  if (auto* map = dynamic_cast<kivo_util_ObjectMap*>(v)) {
    auto keys = map->keys();
    for (int32_t i = 0; i < keys->length; ++i) {
      int32_t d = depthOf(map->get((*keys)[i].get()).get());
      if (d < 0) return -1;
      if (d > deepest) deepest = d;
    }
    return deepest + 1;
  }
  return 0;
}

// A list or map written where a key goes becomes its identity text ("kivo_util_ObjectMap@..."),
// which differs between two reads of the same input.
bool hasIdentityKey(lang_Object* v) {
  if (auto* list = dynamic_cast<kivo_util_ObjectList*>(v)) {
    for (int32_t i = 0; i < list->size(); ++i)
      if (hasIdentityKey(list->get(i).get())) return true;
  }
  if (auto* map = dynamic_cast<kivo_util_ObjectMap*>(v)) {
    auto keys = map->keys();
    for (int32_t i = 0; i < keys->length; ++i) {
      lang_Object* k = (*keys)[i].get();
      const std::string key = lang_String::valueOf(k)->toUtf8();
      if (key.rfind("kivo_util_ObjectMap@", 0) == 0 || key.rfind("kivo_util_ObjectList@", 0) == 0) return true;
      if (hasIdentityKey(map->get(k).get())) return true;
    }
  }
  return false;
}

lang_String__ref textOf(const uint8_t* data, size_t size) {
  // First byte even: one unit per byte; odd: little-endian UTF-16 units.
  if (size == 0 || (data[0] & 1) == 0) {
    return lang_String::fromLatin1(std::string_view(reinterpret_cast<const char*>(data), size));
  }
  std::u16string units;
  for (size_t i = 1; i + 1 < size; i += 2) units += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  return lang_String::fromUtf16(units);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lang_Object__ref sentinel = new lang_Object();
  {
    lang_Object__ref fromBytes = kivo_net_JSONParser::parseUtf8(data, static_cast<int32_t>(size), sentinel);
    lang_Object__ref fromText = kivo_net_JSONParser::parse(
        lang_String::fromUtf8(std::string_view(reinterpret_cast<const char*>(data), size)).get(), sentinel);
    if ((fromBytes == sentinel) != (fromText == sentinel)) std::abort();
    if (fromBytes != sentinel && !hasIdentityKey(fromBytes.get()) &&
        describeJson(fromBytes.get()) != describeJson(fromText.get()))
      std::abort();
  }
  lang_String__ref text = textOf(data, size);
  lang_Object__ref value = kivo_net_JSONParser::parse(text.get(), sentinel);
  if (kivo_net_JSONParser::EMPTY_LIST->size() != 0) std::abort();
  if (value == sentinel) return 0;
  int32_t depth = depthOf(value.get());
  if (depth > kivo_net_JSONParser::MAX_DEPTH) std::abort();
  if (depth < 0) return 0;
  lang_String__ref written = kivo_net_JSONUtils::toJSON(value);
  // The bytes are the text's units each encoded on its own.
  ArrayRef<int8_t> bytes = kivo_net_JSONUtils::toJSONUtf8(value);
  ArrayRef<int8_t> encoded = kivo_util_StringUtils::toUTF8(written.get());
  if (bytes->length != encoded->length || std::memcmp(bytes->data, encoded->data, static_cast<size_t>(bytes->length)) != 0)
    std::abort();
  lang_Object__ref again = kivo_net_JSONParser::parse(written.get(), sentinel);
  if (again == sentinel || describeJson(again.get()) != describeJson(value.get())) std::abort();
  return 0;
}
