#include "framework/core/DatumManager.h"

#include <string>

namespace {

// Stands in until the application's factory exists.
kivo_Datum__ref noFactory(int32_t classId) {
  kv_throw<lang_IllegalArgumentException>(std::string_view("unknown datum class " + std::to_string(classId)));
}

}  // namespace

kivo_Datum__ref kivo_DatumManager::createDatum(int32_t classId) { return noFactory(classId); }

void kivo_DatumManager::load(lang_String* name) {
  kivo_DatumManager__ref manager = new kivo_DatumManager();
  kivo_Resource__ref reader = kivo_Resource::load(name);
  if (!reader) {
    kv_throw<lang_IllegalStateException>(std::string_view("resource table " + name->toUtf8() + " cannot be read"));
  }
  ArrayRef<kivo_Datum__ref> list = reader->readDatumTable(manager.get());
  kivo_Datum::table = list;
  reader->close();
}
