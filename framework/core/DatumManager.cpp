#include "framework/core/DatumManager.h"

#include <map>
#include <string>

#include "framework/core/Application.h"

namespace {

std::map<int32_t, kivo_DatumManager::Maker>& makers() {
  static std::map<int32_t, kivo_DatumManager::Maker> m;
  return m;
}

}  // namespace

void kivo_DatumManager::registerClass(int32_t classId, Maker make) { makers()[classId] = make; }

// The framework's own classes first, so every application makes them alike; then the
// application's factory.
kivo_Datum__ref kivo_DatumManager::createDatum(int32_t classId) {
  auto found = makers().find(classId);
  if (found != makers().end()) return found->second();
  if (kivo_Application* app = kivo_Application::instance) return app->createDatum(classId);
  kv_throw<lang_IllegalArgumentException>(std::string_view("unknown datum class " + std::to_string(classId)));
}

void kivo_DatumManager::load(lang_String* name) {
  kivo_DatumManager__ref manager = new kivo_DatumManager();
  kivo_Resource__ref reader = kivo_Resource::load(name);
  if (!reader) {
    const std::string shown = name ? name->toUtf8() : std::string("(no name)");
    kv_throw<lang_IllegalStateException>(std::string_view("resource table " + shown + " cannot be read"));
  }
  ArrayRef<kivo_Datum__ref> list = reader->readDatumTable(manager.get());
  kivo_Datum::table = list;
  reader->close();
}
