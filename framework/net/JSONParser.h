#pragma once
// A lenient JSON reader: objects become kivo_util_ObjectMap, arrays kivo_util_ObjectList,
// strings lang_String, numbers lang_Integer, lang_Long or lang_Float, true and false the shared
// booleans, null a null handle, any other bare word a string. It also takes comments (/* */, //,
// #), bare words, ";" between entries and "=" or "=>" for ":". Any error gives the caller's
// default: nothing is half returned and nothing is thrown.

#include <cstdint>

#include "framework/util/ObjectList.h"
#include "framework/util/ObjectMap.h"
#include "runtime/Runtime.h"

KV_REF(kivo_net_JSONParser);

class kivo_net_JSONParser : public lang_Object {
  KV_CLASS(kivo_net_JSONParser, lang_Object)

 public:
  // Deeper nesting fails: an unsigned reply must not be able to exhaust the stack.
  static constexpr int32_t MAX_DEPTH = 256;

  // The one value of text (later text is not looked at), or defaultValue when text is null or
  // not JSON.
  static lang_Object__ref parse(const lang_String* text, lang_Object* defaultValue);
  template <class T>
  static lang_Object__ref parse(const lang_String* text, const Ref<T>& defaultValue) {
    return parse(text, static_cast<lang_Object*>(defaultValue.get()));
  }
  // The same from UTF-8 bytes, as replies arrive: it reads as the text they decode to.
  static lang_Object__ref parseUtf8(const uint8_t* bytes, int32_t length, lang_Object* defaultValue);
  template <class T>
  static lang_Object__ref parseUtf8(const uint8_t* bytes, int32_t length, const Ref<T>& defaultValue) {
    return parseUtf8(bytes, length, static_cast<lang_Object*>(defaultValue.get()));
  }
  // Bytes [offset, offset + length) of the array; a bad range gives the default.
  static lang_Object__ref parseUtf8(const Array<int8_t>* bytes, int32_t offset, int32_t length,
                                    lang_Object* defaultValue);

  // What every empty array reads as. Shared, so no caller may add to it.
  static const kivo_util_ObjectList__ref EMPTY_LIST;
  static kivo_util_ObjectList* emptyList();

 private:
  kivo_net_JSONParser() = default;
};
