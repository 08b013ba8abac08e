#pragma once
// The shipped pack as the game's start-up loads it: the asset lists (atlases, fonts, sprites and
// sound lists) first, then the resource table through the game's own factory. Sounds are not
// made: the lists' files are checked by the sound tests.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "framework/assets/Assets.h"
#include "framework/core/DatumManager.h"
#include "game/app/Main.h"
#include "support/LoadedAssets.h"

namespace kv_test {

class ShippedPack {
 public:
  // The build's asset folder unless another is named (the balance table of a trial pack).
  explicit ShippedPack(const std::string& assets = KV_BINARY_DIR "/app/native/assets/") {
    setenv("KV_ASSET_DIR", assets.c_str(), 1);
    saved_ = kivo_util_Assets::soundMaker;
    kivo_util_Assets::soundMaker = [](bool, lang_String*) -> kivo_Sound__ref { return nullptr; };
    app = new velmarch_Main();
    kivo_util_Assets::init();
  }
  ~ShippedPack() {
    kivo_Datum::table = nullptr;
    releaseLoadedAssets();
    kivo_util_Assets::soundMaker = saved_;
    app = nullptr;
    unsetenv("KV_ASSET_DIR");
  }
  ShippedPack(const ShippedPack&) = delete;
  ShippedPack& operator=(const ShippedPack&) = delete;

  // The resource table of the pack, as start-up loads it.
  void loadTable(const std::string& name) {
    try {
      kivo_DatumManager::load(lang_String::fromUtf8(name).get());
    } catch (lang_Throwable* e) {
      lang_Throwable__ref guard(e);
      ADD_FAILURE() << "the pack does not load: " << e->toString()->toUtf8();
    }
  }

  kivo_Application__ref app;

 private:
  kivo_util_Assets::SoundMaker saved_;
};

}  // namespace kv_test
