#pragma once
// Loads a resource table into kivo_Datum::table. The manager lives only for one load.

#include <string>

#include "framework/core/Datum.h"
#include "runtime/Runtime.h"

class kivo_DatumManager : public lang_Object {
  KV_CLASS(kivo_DatumManager, lang_Object)

 public:
  // Reads the table of asset `name` and makes it kivo_Datum::table. A missing file throws
  // lang_IllegalStateException; a failure before the objects read leaves the previous table.
  // Every failure's message begins with the file's path.
  static void load(lang_String* name);
  // The same from an open reader; `file` leads the messages of its failures.
  static void loadFrom(kivo_Resource* reader, const std::string& file);

  // The application's datum factory: throws lang_IllegalArgumentException for an unknown id.
  kivo_Datum__ref createDatum(int32_t classId);

  // Classes of the framework itself (fonts, the font manager) that the factory makes.
  using Maker = kivo_Datum__ref (*)();
  static void registerClass(int32_t classId, Maker make);

  // The table being read; set by the reader before the objects read their fields.
  ArrayRef<kivo_Datum__ref> objects;
};
