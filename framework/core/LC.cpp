/*
 * Replaces base-language texts with those of the device's language through a map that init builds
 * once. init needs kivo_Platform::currentLanguage set beforehand; it reads a key table and a text
 * table through kivo_Resource and publishes the map only at its end, so an earlier return keeps
 * the base language. get needs no error path, since a miss gives back the key.
 */
#include "framework/core/LC.h"

#include "framework/core/Platform.h"
#include "framework/core/Resource.h"

const lang_String__ref kivo_LC::BASE_LANGUAGE = lang_String::literal(u"en");
const lang_String__ref kivo_LC::KEY_TABLE = lang_String::literal(u"text.keys");
const lang_String__ref kivo_LC::TEXT_TABLE_PREFIX = lang_String::literal(u"text.");

// Must stay below BASE_LANGUAGE: statics of one source file are initialised in order, and this one
// copies it.
lang_String__ref kivo_LC::currentLanguage = kivo_LC::BASE_LANGUAGE;
kivo_util_ObjectMap__ref kivo_LC::strings;

namespace {

// The code becomes part of an asset name, so only a plain language code is accepted.
bool isLanguageCode(const lang_String* code) {
  if (!code || code->length() < 2 || code->length() > 3) return false;
  for (char16_t u : code->view()) {
    if (u < u'a' || u > u'z') return false;
  }
  return true;
}

ArrayRef<lang_String__ref> readTable(lang_String* name) {
  kivo_Resource__ref reader = kivo_Resource::load(name);
  if (!reader) return nullptr;
  ArrayRef<lang_String__ref> table = reader->readStringArray();
  reader->close();
  return table;
}

}  // namespace

void kivo_LC::init() {
  currentLanguage = BASE_LANGUAGE;
  strings = nullptr;
  lang_String__ref device = kivo_Platform::currentLanguage;
  if (!device || device->equals(currentLanguage.get()) || !isLanguageCode(device.get())) return;
  ArrayRef<lang_String__ref> keys;
  ArrayRef<lang_String__ref> texts;
  try {
    keys = readTable(KEY_TABLE.get());
    if (!keys) return;
    // A device language of de asks for the asset text.de.
    texts = readTable(TEXT_TABLE_PREFIX->concat(device.get()).get());
  } catch (lang_RuntimeException* e) {
    // A damaged table is the same as a missing one: the program runs in the base language.
    lang_RuntimeException__ref guard(e);
    return;
  }
  // Keys and texts pair by index, so one lost entry could shift later texts onto wrong keys.
  if (!texts || texts->length != keys->length) return;
  kivo_util_ObjectMap__ref map = new kivo_util_ObjectMap(keys->length);
  for (int32_t i = 0; i < keys->length; ++i) {
    // A text left out of the map makes get fall back to its key.
    lang_String* text = (*texts)[i].get();
    if (text && text->length() > 0) map->put((*keys)[i].get(), text);
  }
  strings = map;
  currentLanguage = device;
}

lang_String__ref kivo_LC::get(lang_String* key) {
  if (strings && key) {
    lang_Object__ref found = strings->get(key);
    if (found) return kv_cast<lang_String>(found);
  }
  return lang_String__ref(key);
}

void kivo_LC::shutdown() {
  strings = nullptr;
  currentLanguage = BASE_LANGUAGE;
}
