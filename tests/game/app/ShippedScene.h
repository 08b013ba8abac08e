#pragma once
// The shipped content loaded as the game loads it (its art, datums and texts; silent sounds),
// drawn into an off-screen surface of the canvas's size, one unit a pixel, without the main loop.
// The tests of the shipped stages and the play benchmark share it.

#include <cstdlib>
#include <memory>

#include "framework/assets/Assets.h"
#include "framework/core/DatumManager.h"
#include "framework/core/Platform.h"
#include "framework/gfx/BufferVBO.h"
#include "framework/gfx/Graphics3D.h"
#include "framework/gfx/Image.h"
#include "game/app/Main.h"
#include "game/play/Utils.h"
#include "game/screens/Game.h"
#include "support/GLContext.h"
#include "support/LoadedAssets.h"

namespace shipped_test {

struct SilentSound : kivo_Sound {
  void play() override {}
  void stop() override {}
};

class ShippedScene {
 public:
  // False (with gl's error) when there is no GL context.
  bool open(int width, int height) {
    gl = std::make_unique<kv_test::GLContext>(width, height);
    if (!gl->ok()) return false;
    kivo_BufferVBO::resetBindCache();
    kivo_Image::resetQuads();
    kivo_Platform::screenWidth = width;
    kivo_Platform::screenHeight = height;
    kivo_Graphics3D::init();
    kivo_Graphics3D::instance->setOrtho(0, width << 16, height << 16, 0, -65536, 65536);
    kivo_Graphics3D::instance->setBlending(kivo_Graphics3D::BLEND_PREMULTIPLIED);
    setenv("KV_ASSET_DIR", KV_BINARY_DIR "/app/native/assets/", 1);
    savedMaker = kivo_util_Assets::soundMaker;
    kivo_util_Assets::soundMaker = [](bool, lang_String*) -> kivo_Sound__ref { return new SilentSound(); };
    app = new velmarch_Main();
    app->setCanvasSize(width, height);
    kivo_util_Assets::load();
    kivo_util_Assets::loadAllImages();
    kivo_DatumManager::load(lang_String::fromUtf8("resources").get());
    velmarch_Utils::setup();
    opened = true;
    return true;
  }

  // Drops the table, the screens it made and the loaded art; nothing when not open.
  void close() {
    if (!opened) return;
    velmarch_Game::instance = nullptr;
    app->setCurrentActivity(nullptr);
    app = nullptr;
    kivo_Datum::table = nullptr;
    kivo_util_Assets::soundMaker = savedMaker;
    kv_test::releaseLoadedAssets();
    kivo_Image::resetQuads();
    kivo_Graphics3D::instance = nullptr;
    unsetenv("KV_ASSET_DIR");
    opened = false;
  }

  // One update and one draw of the screen, on black.
  void frame(kivo_Activity* screen) {
    app->setCurrentActivity(screen);
    kivo_Graphics3D::instance->clear(0xFF000000);
    app->update();
    app->draw();
  }

  std::unique_ptr<kv_test::GLContext> gl;
  Ref<velmarch_Main> app;

 private:
  kivo_util_Assets::SoundMaker savedMaker = nullptr;
  bool opened = false;
};

}  // namespace shipped_test
