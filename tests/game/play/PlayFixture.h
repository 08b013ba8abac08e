#pragma once
// The art and data the shape and effect tests draw and read: a sprite atlas of a white and a
// red 8 x 8 square, one sprite of eight frames anchored at their centres, a font of 3 x 6 white
// glyphs for "-0123456789", and datums compiled from YAML by the content compiler and read back
// through the program's own reader. Drawn on a 64 x 64 off-screen canvas cleared to black.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/Application.h"
#include "framework/core/DatumManager.h"
#include "framework/gfx/GfxFixture.h"
#include "framework/math/Curve.h"
#include "framework/text/BitmapFontGeometry.h"
#include "framework/gfx/GeometryUtils.h"
#include "game/play/PlayDatums.h"
#include "support/CompiledDatums.h"
#include "support/Expect.h"
#include "support/LoadedAssets.h"
#include "support/TempAssets.h"
#include "tools/art/AtlasPacker.h"
#include "tools/art/FontBaker.h"
#include "tools/art/SpriteTable.h"
#include "tools/compiler/Compiler.h"

namespace kv_test {

// Sprite 0, "dot": frames 0..7, even frames white, odd frames red.
//   animation 0: frames 0..3 once; 1: frames 4..7 once; 2: frames 4..7 for ever.
// Sprite 1, "glow": the same frames 0 and 1; animation 0 runs them for ever.
inline constexpr int32_t DOT_SPRITE = 0;
inline constexpr int32_t ENDLESS_SPRITE = 1;

struct PlayApplication : kivo_Application {
  kivo_Datum__ref createDatum(int32_t classId) override {
    if (classId == kivo_Curve::CLASS_ID) return new kivo_Curve();
    if (kivo_Datum__ref made = velmarch_PlayDatums::create(classId)) return made;
    return kivo_Application::createDatum(classId);
  }
};

class PlayFixture : public GfxFixture {
 protected:
  void SetUp() override {
    GfxFixture::SetUp();
    if (HasFatalFailure()) return;
    art::Bitmap sprites(32, 8, 4), font(8, 8, 4);
    paint(sprites, 0, 0, 8, 8, 0xFFFFFFFF);
    paint(sprites, 16, 0, 8, 8, 0xFF0000FF);
    paint(font, 0, 0, 3, 6, 0xFFFFFFFF);
    assets.put("sprites0.png", art::encodePng(sprites));
    assets.put("font0.png", art::encodePng(font));
    assets.put("atlases", art::writeAtlasFile({{"sprites", {{32, 8}}, {{0, 0, 0, 8, 8}, {0, 16, 0, 8, 8}}},
                                               {"font", {{8, 8}}, {{0, 0, 0, 3, 6}}}}));
    art::Sprite dot{"dot", {}, {}, {{"a", 0, 3, 1}, {"b", 4, 7, 1}, {"c", 4, 7, 0}}};
    for (int f = 0; f < 8; ++f) dot.frames.push_back({0, 0, f % 2, 4, 4});
    art::Sprite glow{"glow", {dot.frames[0], dot.frames[1]}, {}, {{"a", 0, 1, 0}}};
    assets.put("sprites", art::writeSpriteFile({dot, glow}, 2));
    art::FontRecord digits;
    digits.name = "digits";
    digits.ownChars = u"-0123456789";
    digits.lineHeight = 6;
    digits.spacing = 1;
    digits.spaceAdvance = 2;
    digits.antialias = false;
    digits.glyphs.assign(digits.ownChars.size(), {0, 0});
    assets.put("fonts", art::writeFontTable({{false, digits, {}}}, {"font", {{8, 8}}, {{0, 0, 0, 3, 6}}}));
    kivo_Atlas::load(lang_String::fromUtf8("atlases").get());
    kivo_Font::loadAll(lang_String::fromUtf8("fonts").get());
    kivo_Sprite::load(lang_String::fromUtf8("sprites").get());
    ArrayRef<kivo_Atlas__ref> atlases = kivo_Atlas::getAtlases();
    for (kivo_Atlas__ref& a : *atlases) a->loadPages();
    app = new PlayApplication();
  }

  void TearDown() override {
    kivo_Datum::table = nullptr;
    app = nullptr;
    releaseLoadedAssets();
    kivo_BitmapFontGeometry::vertexBlocks = nullptr;
    kivo_util_GeometryUtils::releaseQuadIndices();
    GfxFixture::TearDown();
  }

  // Compiles the datums (with a flat filler curve for free slots) and loads the table; fails the
  // test with the compiler's messages when they do not compile.
  void loadDatums(const std::string& yaml) { manifest = loadCompiledDatums(assets, yaml); }

  // The loaded datum of that pinned index, as T.
  template <class T>
  Ref<T> datum(int32_t index) {
    Ref<T> d = kv_cast<T>(kivo_Datum::get(index));
    EXPECT_NE(d, nullptr) << "datum " << index;
    return d;
  }

  int countLit() const {
    int n = 0;
    for (uint32_t p : gl.pixels()) n += p != 0;
    return n;
  }

  TempAssets assets;
  kivo_Application__ref app;
  std::string manifest;

 private:
  static void paint(art::Bitmap& b, int x0, int y0, int w, int h, uint32_t rgba) {
    for (int y = y0; y < y0 + h; ++y) {
      for (int x = x0; x < x0 + w; ++x) {
        uint8_t* p = b.at(x, y);
        p[0] = rgba >> 24, p[1] = rgba >> 16, p[2] = rgba >> 8, p[3] = rgba;
      }
    }
  }
};

}  // namespace kv_test
