#pragma once
// Parsing straight into a map or a list, typed getters with defaults, and the JSON writer that
// makes the body of every request to the web service, byte for byte.

#include <cstdint>

#include "framework/text/buffer/TextBuffer.h"
#include "framework/util/ObjectList.h"
#include "framework/util/ObjectMap.h"
#include "runtime/Runtime.h"

class kivo_net_JSONUtils {
 public:
  kivo_net_JSONUtils() = delete;

  // The parsed value when it is a map (a list), else null: wrong shape and bad text alike.
  static kivo_util_ObjectMap__ref parseMap(const lang_String* text);
  static kivo_util_ObjectList__ref parseList(const lang_String* text);
  // The same from UTF-8 bytes [offset, offset + length) of a reply's body.
  static kivo_util_ObjectMap__ref parseMap(const Array<int8_t>* bytes, int32_t offset, int32_t length);
  static kivo_util_ObjectList__ref parseList(const Array<int8_t>* bytes, int32_t offset, int32_t length);

  // Getters over a parsed map. Absent, null or (for the numbers) unreadable values give the
  // default; a null map is an empty one. A float never reads as an integer.
  static lang_String__ref getString(kivo_util_ObjectMap* map, const lang_String* key, const lang_String* defaultValue);
  static lang_String__ref getStringOr(kivo_util_ObjectMap* map, const lang_String* key) {
    return getString(map, key, nullptr);
  }
  static int32_t getInt(kivo_util_ObjectMap* map, const lang_String* key, int32_t defaultValue);
  static int64_t getLong(kivo_util_ObjectMap* map, const lang_String* key, int64_t defaultValue);

  // Maps, lists, strings, booleans, integers, longs, floats and null; anything else, and a
  // float that is not finite, throws lang_IllegalArgumentException.
  static lang_String__ref toJSON(lang_Object* value);
  template <class T>
  static lang_String__ref toJSON(const Ref<T>& value) {
    return toJSON(static_cast<lang_Object*>(value.get()));
  }

  // The same text as UTF-8 bytes, written straight from the tree: byte for byte what
  // kivo_util_StringUtils::toUTF8 makes of toJSON's text (each UTF-16 unit on its own, so a
  // surrogate pair is six bytes).
  static ArrayRef<int8_t> toJSONUtf8(lang_Object* value);
  template <class T>
  static ArrayRef<int8_t> toJSONUtf8(const Ref<T>& value) {
    return toJSONUtf8(static_cast<lang_Object*>(value.get()));
  }

  // The parts of toJSON, for writers that build a larger text.
  static void writeValue(kivo_TextBuffer* b, lang_Object* value, int32_t level);
  static void quote(kivo_TextBuffer* b, const lang_String* text);
};
