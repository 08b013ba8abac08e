/*
 * Loads a resource table into kivo_Datum::table and makes the objects for its class identifiers.
 * Registered makers are asked first, then the live application. Failures while reading are thrown
 * again with the file's name in front, so the message tells which table was at fault.
 */
#include "framework/core/DatumManager.h"

#include <map>
#include <string>

#include "framework/core/Application.h"
#include "framework/core/Resource.h"
#include "native/Files.h"

namespace {

std::map<int32_t, kivo_DatumManager::Maker>& makers() {
  // Built on the first call, so classes can register even during static initialisation.
  static std::map<int32_t, kivo_DatumManager::Maker> m;
  return m;
}

}  // namespace

// Registering an identifier again replaces its earlier maker.
void kivo_DatumManager::registerClass(int32_t classId, Maker make) { makers()[classId] = make; }

// The framework's own classes first, so every application makes them alike; then the
// application's factory.
kivo_Datum__ref kivo_DatumManager::createDatum(int32_t classId) {
  auto found = makers().find(classId);
  if (found != makers().end()) return found->second();
  if (kivo_Application* app = kivo_Application::instance) return app->createDatum(classId);
  kv_throw<lang_IllegalArgumentException>(std::string_view("unknown datum class " + std::to_string(classId)));
}

namespace {

// The same kind of exception again, its message led by the file it came from.
template <class E>
[[noreturn]] void rethrowNamed(E* e, const std::string& file) {
  Ref<E> guard(e);
  const std::string why = e->getMessage() ? e->getMessage()->toUtf8() : std::string("damaged");
  kv_throw<E>(std::string_view(file + ": " + why));
}

}  // namespace

void kivo_DatumManager::load(lang_String* name) {
  std::string file;
  // The file name serves only the error messages; the load itself uses the asset name.
  if (!name || !native_asset_path(name, file)) file = name ? name->toUtf8() : std::string("(no name)");
  kivo_Resource__ref reader = kivo_Resource::load(name);
  if (!reader) kv_throw<lang_IllegalStateException>(std::string_view("resource table " + file + " cannot be read"));
  loadFrom(reader.get(), file);
  reader->close();
}

void kivo_DatumManager::loadFrom(kivo_Resource* reader, const std::string& file) {
  kivo_DatumManager__ref manager = new kivo_DatumManager();
  try {
    // A read that throws skips this assignment, so no partial result is stored here. Exceptions of
    // other kinds pass through unchanged.
    kivo_Datum::table = reader->readDatumTable(manager.get());
  } catch (lang_IndexOutOfBoundsException* e) {
    rethrowNamed(e, file);
  } catch (lang_IllegalArgumentException* e) {
    rethrowNamed(e, file);
  } catch (lang_IllegalStateException* e) {
    rethrowNamed(e, file);
  }
}
