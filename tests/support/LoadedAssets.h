#pragma once
// Drops what the asset utilities' start-up loads (the lists, atlases, fonts, sprites and the
// font manager), so that the next test starts from nothing.

#include "framework/assets/Assets.h"
#include "framework/gfx/Atlas.h"
#include "framework/gfx/Sprite.h"
#include "framework/text/Font.h"
#include "framework/text/FontManager.h"

namespace kv_test {

inline void releaseLoadedAssets() {
  kivo_util_Assets::atlas = nullptr;
  kivo_util_Assets::effectNames = kivo_util_Assets::musicNames = kivo_util_Assets::pictureNames = nullptr;
  kivo_Atlas::atlases = nullptr;
  kivo_Font::fonts = nullptr;
  kivo_Sprite::releaseAll();
  kivo_FontManager::current = nullptr;
}

}  // namespace kv_test
