// Feeds arbitrary bytes to the data files the game reads besides its art, through the game's own
// readers over the shipped atlases, fonts and sprites. Byte 0 picks the file:
// - 0: the resource table, through the game's datum factory (every class the game and the
//   social layer read);
// - 1: the localisation tables, the key table and one language's texts (the next two bytes give
//   the key table's length), looked up key by key;
// - 2: a sound or picture name list, each item taken as the game takes it.
// Each must read inside its bytes or refuse with the model's exception.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/ResourceOver.h"
#include "fuzz/Scratch.h"
#include "framework/core/DatumManager.h"
#include "framework/core/LC.h"
#include "framework/core/Platform.h"
#include "framework/core/Resource.h"
#include "game/app/Main.h"
#include "framework/assets/Assets.h"

namespace {

std::string folder;

// A file of the asset folder in place of the shipped one (a link to it until then).
void put(const char* name, const uint8_t* bytes, size_t n) {
  const std::string path = folder + "/" + name;
  std::error_code ec;
  std::filesystem::remove(path, ec);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(n));
}

void table(const uint8_t* data, size_t size) {
  Ref<velmarch_Main> app = new velmarch_Main();
  try {
    kivo_DatumManager::loadFrom(readerOver(data, size).get(), "resources");
  } catch (lang_RuntimeException* e) {
    lang_RuntimeException__ref guard(e);
  }
  kivo_Datum::table = nullptr;
}

void texts(const uint8_t* data, size_t size) {
  if (size < 2) return;
  const size_t keys = static_cast<size_t>(data[0] << 8 | data[1]) % (size - 1);
  put("text.keys", data + 2, keys);
  put("text.fr", data + 2 + keys, size - 2 - keys);
  kivo_Platform::currentLanguage = lang_String::fromUtf8("fr");
  kivo_LC::init();
  if (kivo_LC::strings) {
    auto all = kivo_LC::strings->keys();
    for (int32_t i = 0; i < all->length; ++i) {
      lang_String__ref text = kivo_LC::get(kv_cast<lang_String>((*all)[i]).get());
      if (!text) std::abort();
    }
  }
  kivo_LC::shutdown();
}

void list(const uint8_t* data, size_t size) {
  put("list.effects", data, size);
  try {
    ArrayRef<lang_String__ref> names = kivo_util_Assets::readNameList(lang_String::fromUtf8("list.effects").get());
    ArrayRef<lang_String__ref> shipped = kivo_util_Assets::effectNames;
    kivo_util_Assets::effectNames = names;
    for (int32_t i = 0; names && i < names->length / 2; ++i) kivo_util_Assets::createSoundEffect(i);
    kivo_util_Assets::effectNames = shipped;
  } catch (lang_RuntimeException* e) {
    lang_RuntimeException__ref guard(e);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static std::string dir = scratch("kv-fuzz-datapack-XXXXXX");
  folder = dir;
  for (const auto& e : std::filesystem::directory_iterator(KV_FUZZ_ASSETS)) {
    std::filesystem::create_symlink(e.path(), std::filesystem::path(folder) / e.path().filename());
  }
  setenv("KV_ASSET_DIR", (dir + "/").c_str(), 1);
  setenv("KV_NET_GUARD", "1", 1);
  kivo_util_Assets::soundMaker = [](bool, lang_String*) -> kivo_Sound__ref { return nullptr; };
  kivo_util_Assets::init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 16) return 0;
  switch (data[0] % 3) {
    case 0: table(data + 1, size - 1); break;
    case 1: texts(data + 1, size - 1); break;
    default: list(data + 1, size - 1); break;
  }
  return 0;
}
