// Feeds arbitrary bytes as save slots 1 and 3 to the start-up load: the frame check, the old
// layout, the story's block and the web service's block must read inside their bytes or start
// fresh. Whatever was loaded is then a fixed point: saved, loaded and saved again, both slots
// come out byte for byte as the first save wrote them.
// The first two bytes split the rest: slot 1's bytes, then slot 3's; a length of 0xFFFF leaves
// slot 1 out.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/Scratch.h"
#include "framework/core/Platform.h"
#include "game/app/Main.h"
#include "game/app/Storage.h"
#include "game/screens/Duel.h"
#include "game/screens/Story.h"
#include "native/Saves.h"
#include "social/service/SocialService.h"

namespace {

// The shipped story's size.
constexpr int32_t REGIONS = 12;

void put(int32_t slot, const uint8_t* bytes, size_t n) {
  std::ofstream(kv_save_path(slot), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(n));
}

std::vector<char> slotFile(int32_t slot) {
  std::ifstream in(kv_save_path(slot), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static std::string dir = scratch("kv-fuzz-saves-XXXXXX");
  setenv("KV_DATA_DIR", (dir + "/").c_str(), 1);
  setenv("KV_NET_GUARD", "1", 1);
  kivo_Platform::deviceID = lang_String::fromUtf8("0123456789abcdef0123456789abcdef");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 8192) return 0;
  static Ref<velmarch_Main> app = new velmarch_Main();
  const size_t rest = size - 2;
  const size_t asked = static_cast<size_t>(data[0] << 8 | data[1]);
  const size_t first = asked == 0xFFFF ? 0 : asked % (rest + 1);
  // Whatever the last input left in the data folder goes: only this input's slots are read.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(kv_save_path(1)).parent_path(), ec)) {
    std::filesystem::remove_all(e.path(), ec);
  }
  if (asked != 0xFFFF) put(1, data + 2, first);
  put(3, data + 2 + first, rest - first);

  Ref<velmarch_Story> story = new velmarch_Story();
  story->scores = Array<int16_t>::make(REGIONS);
  kivo_Datum::table = Array<kivo_Datum__ref>::make(velmarch_Story::DATUM + 1);
  (*kivo_Datum::table)[velmarch_Story::DATUM] = story;
  velmarch_Main::storage = new velmarch_Storage(1024);
  velmarch_Main::loaded = false;
  velmarch_GameShell::flags = 0;

  velmarch_Main::loadState();
  check(story->progress >= 0 && story->progress <= REGIONS && story->scores->length == REGIONS);
  velmarch_GameShell::saveState();
  const std::vector<char> progress = slotFile(1), social = slotFile(3);
  velmarch_Main::loadState();
  velmarch_GameShell::saveState();
  check(slotFile(1) == progress && slotFile(3) == social);

  social_SocialService::shutdown();
  velmarch_Story::instance = nullptr;
  velmarch_Duel::instance = nullptr;
  velmarch_Main::storage = nullptr;
  kivo_Datum::table = nullptr;
  return 0;
}
