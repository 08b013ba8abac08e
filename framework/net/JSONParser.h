#pragma once
// A lenient JSON reader: objects become kivo_util_ObjectMap, arrays kivo_util_ObjectList,
// strings lang_String, numbers lang_Integer, lang_Long or lang_Float, true and false the shared
// booleans, null a null handle, any other bare word a string. It also takes comments (/* */, //,
// #), bare words, ";" between entries and "=" or "=>" for ":". Any error gives the caller's
// default: nothing is half returned and nothing is thrown.

#include <cstdint>

#include "framework/text/buffer/TextBuffer.h"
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

  // What every empty array reads as. Shared, so no caller may add to it.
  static const kivo_util_ObjectList__ref EMPTY_LIST;

 private:
  explicit kivo_net_JSONParser(const lang_String* text);
  static kivo_util_ObjectList* emptyList();

  uint16_t next();
  void back();
  lang_String__ref take(int32_t n);
  uint16_t nextClean();
  lang_String__ref nextString(uint16_t quote);
  lang_Object__ref nextValue();
  lang_Object__ref readArray();
  lang_Object__ref readObject();
  bool endOfEntry(uint16_t close, const char* error);
  uint16_t hexUnits(int32_t n);
  [[noreturn]] void syntaxError(const char* what) const;
  void enter();

  int32_t pos = 0;
  const lang_String__ref text;
  const uint16_t* units;
  const int32_t length;
  int32_t depth = 0;
  kivo_TextBuffer__ref scratch;
};
