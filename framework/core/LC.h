#pragma once
// Localisation: texts are keyed by their base-language text. When the device uses another
// language whose tables are shipped, the keys are mapped once at start-up; every other case
// shows each key as it is.

#include "framework/util/ObjectMap.h"
#include "runtime/Runtime.h"

class kivo_LC {
 public:
  kivo_LC() = delete;

  // The base language's code, the key table's asset name and the text tables' name prefix
  // (a text table is the prefix followed by its language code).
  static const lang_String__ref BASE_LANGUAGE;
  static const lang_String__ref KEY_TABLE;
  static const lang_String__ref TEXT_TABLE_PREFIX;

  // The language whose texts are in use.
  static lang_String__ref currentLanguage;
  // Key to text; null while no translation is loaded.
  static kivo_util_ObjectMap__ref strings;

  // Picks the device language (kivo_Platform::currentLanguage) and loads its table. A missing
  // table, tables of different lengths or a language that is not a plain code (two or three
  // lower-case letters) leave the base language.
  static void init();
  // The key's text, or the key itself.
  static lang_String__ref get(lang_String* key);
  // Back to the base language with no table (program start and exit).
  static void shutdown();
};
