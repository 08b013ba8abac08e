// The loading frame of start-up on the shipped pack, as the program runs it behind the loading
// picture: the atlases' pages decoded into textures, the data file read through the game's
// factory, and the saved state read back (a story half done in slot 1, the web service's slot 3).
// Each part is also measured alone. The asset lists, read before the logo, are read again before
// every run, outside the measure, into a 600 x 1024 off-screen surface as on the game's canvas.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "framework/assets/Assets.h"
#include "framework/core/DatumManager.h"
#include "framework/core/Platform.h"
#include "framework/gfx/BufferVBO.h"
#include "framework/gfx/Graphics3D.h"
#include "framework/gfx/Image.h"
#include "game/app/Main.h"
#include "game/screens/Duel.h"
#include "game/screens/Story.h"
#include "social/SocialActivity.h"
#include "social/service/SocialService.h"
#include "support/GLContext.h"
#include "support/LoadedAssets.h"

namespace {

enum Part { IMAGES = 1, DATA = 2, STATE = 4, FRAME = IMAGES | DATA | STATE };

struct SilentSound : kivo_Sound {
  void play() override {}
  void stop() override {}
};

class Loading {
 public:
  // False when there is no GL context or no folder for the saves.
  bool open() {
    gl = std::make_unique<kv_test::GLContext>(WIDTH, HEIGHT);
    std::string pattern = (std::filesystem::temp_directory_path() / "kv-bench-load-XXXXXX").string();
    if (!gl->ok() || !mkdtemp(pattern.data())) return false;
    dataDir = pattern;
    kivo_BufferVBO::resetBindCache();
    kivo_Image::resetQuads();
    kivo_Platform::screenWidth = WIDTH;
    kivo_Platform::screenHeight = HEIGHT;
    kivo_Graphics3D::init();
    kivo_Graphics3D::instance->setOrtho(0, WIDTH << 16, HEIGHT << 16, 0, -65536, 65536);
    setenv("KV_ASSET_DIR", KV_BINARY_DIR "/app/native/assets/", 1);
    setenv("KV_DATA_DIR", (dataDir + "/").c_str(), 1);
    setenv("KV_NET_GUARD", "1", 1);
    savedMaker = kivo_util_Assets::soundMaker;
    kivo_util_Assets::soundMaker = [](bool, lang_String*) -> kivo_Sound__ref { return new SilentSound(); };
    app = new velmarch_Main();
    app->setCanvasSize(WIDTH, HEIGHT);
    // One load to write the saves the measured loads read: half the story's regions won.
    reset();
    run(FRAME);
    velmarch_Story* story = velmarch_Story::instance.get();
    story->progress = story->scores->length / 2;
    for (int32_t i = 0; i < story->progress; ++i) (*story->scores)[i] = static_cast<int16_t>(60 + i);
    velmarch_GameShell::saveState();
    return true;
  }

  void close() {
    release();
    app = nullptr;
    kivo_util_Assets::soundMaker = savedMaker;
    kivo_Image::resetQuads();
    kivo_Graphics3D::instance = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
    unsetenv("KV_ASSET_DIR");
    unsetenv("KV_DATA_DIR");
    unsetenv("KV_NET_GUARD");
  }

  // Back to the moment before the loading frame: the lists read, nothing else.
  void reset() {
    release();
    kivo_util_Assets::load();
  }

  void run(int parts) {
    if (parts & IMAGES) kivo_util_Assets::loadAllImages();
    if (parts & DATA) kivo_DatumManager::load(DATA_FILE.get());
    if (parts & STATE) velmarch_Main::loadState();
  }

 private:
  static constexpr int WIDTH = 600, HEIGHT = 1024;
  static inline const lang_String__ref DATA_FILE = lang_String::literal(u"resources");

  // What the loading frame made, and the screens the data file adopts, as before the first load.
  void release() {
    social_SocialService::shutdown();
    velmarch_Story::instance = nullptr;
    velmarch_Duel::instance = nullptr;
    social_SocialActivity::releaseScreens();
    velmarch_Main::loaded = false;
    kivo_Datum::table = nullptr;
    kv_test::releaseLoadedAssets();
  }

  std::unique_ptr<kv_test::GLContext> gl;
  Ref<velmarch_Main> app;
  std::string dataDir;
  kivo_util_Assets::SoundMaker savedMaker = nullptr;
};

// Times the parts given (in the frame's order), each run from the state before the frame.
void BM_Loading(benchmark::State& state, int measured) {
  Loading loading;
  if (!loading.open()) {
    state.SkipWithError("no GL context or no folder for the saves");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    loading.reset();
    for (int part : {IMAGES, DATA, STATE}) {
      if (measured & part) state.ResumeTiming();
      loading.run(part);
      if (measured & part) state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.counters["datums"] = kivo_Datum::table ? kivo_Datum::table->length : 0;
  loading.close();
}
// Every run reloads the whole pack outside the measure: a fixed count keeps the program short.
BENCHMARK_CAPTURE(BM_Loading, frame, FRAME)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Loading, atlases, IMAGES)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Loading, data_file, DATA)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Loading, saved_state, STATE)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
