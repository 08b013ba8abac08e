// Text and sprite costs: measuring and word wrap (characters per second), layout into a geometry
// (glyphs per second), and drawing N sprites a frame. Fonts are baked from DejaVu by the art
// tools; drawing renders into an off-screen pbuffer.
#include <benchmark/benchmark.h>

#include <GLES/gl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "framework/core/Platform.h"
#include "framework/gfx/BufferVBO.h"
#include "framework/gfx/GeometryUtils.h"
#include "framework/gfx/Graphics3D.h"
#include "framework/gfx/Sprite.h"
#include "framework/text/BitmapFont.h"
#include "framework/text/BitmapFontGeometry.h"
#include "tests/support/GLContext.h"
#include "tools/art/AtlasPacker.h"
#include "tools/art/FontBaker.h"
#include "tools/art/SpriteTable.h"

namespace {

// Bakes a small font and a sprite sheet into a temporary folder, loads them through the
// framework's own loaders, and times text and sprite work on them. Every benchmark opens its own
// Scene, which sets up the GL context, assets and global state before the loop and takes them down
// afterwards. Measuring and wrapping use only the font, layout fills a geometry, and the drawing
// benchmarks issue GL calls and then flush or finish.
constexpr int SIDE = 256;

// The closing newline makes each repeat in text() a paragraph of its own.
const char16_t* const PARAGRAPH =
    u"The deck is shuffled, five cards are dealt and the first turn goes to the player who "
    u"holds the lowest card. Units move one cell a turn; spells act at once.\n";

struct Scene {
  // As the first member, the context exists before the constructor body runs and is destroyed
  // last, after the destructor has released what was made in it.
  kv_test::GLContext gl{SIDE, SIDE};
  std::filesystem::path dir;
  kivo_Font__ref font;

  Scene() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kv-bench-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so pattern holds the real folder name once
    // the call succeeds.
    dir = mkdtemp(pattern.data()) ? pattern : "";
    setenv("KV_ASSET_DIR", (dir.string() + "/").c_str(), 1);
    // These caches are static and outlive a Scene, so they are cleared before the new context is
    // used; buffer names from an earlier one would mean nothing in it.
    kivo_BufferVBO::resetBindCache();
    kivo_Image::resetQuads();
    kivo_Platform::screenWidth = SIDE;
    kivo_Platform::screenHeight = SIDE;
    kivo_Graphics3D::init();
    // The bounds are 16.16 fixed point: 256 << 16 spans 256 units, the same as the side of the
    // context.
    kivo_Graphics3D::instance->setOrtho(0, SIDE << 16, SIDE << 16, 0, -65536, 65536);
    kivo_Graphics3D::instance->setBlending(kivo_Graphics3D::BLEND_PREMULTIPLIED);

    std::u16string repertoire;
    // This covers 0x21 to 0x7E, the 94 visible ASCII characters, which include every letter and
    // mark in PARAGRAPH.
    for (char16_t c = 0x21; c < 0x7F; ++c) repertoire += c;
    art::BakedFont baked =
        art::bakeFont({"body", std::string(art::DEJAVU_FOLDER) + "/DejaVuSans.ttf", 22, 0, true, repertoire});
    art::PackOptions glyphs;
    glyphs.extrude = false;
    glyphs.pageChannels = 2;
    art::PackedAtlas fontAtlas = art::packAtlas("font", baked.glyphs, glyphs);
    art::PackedAtlas sprites = art::packAtlas("sprites", {art::makeImage(16, 16, 0xFF8020FF, true)}, art::PackOptions{});
    // Only page 0 of each atlas is written, so the glyphs and the sprite image must each fit on a
    // single page.
    put("font0.png", art::encodePng(fontAtlas.pages[0]));
    put("sprites0.png", art::encodePng(sprites.pages[0]));
    put("atlases", art::writeAtlasFile({fontAtlas.record, sprites.record}));
    put("fonts", art::writeFontTable({{false, baked.record, {}}}, fontAtlas.record));
    std::vector<art::Sprite> table;
    // BM_DrawSprites relies on there being eight sprites with two frames each, for its i % 8 and i
    // & 1.
    for (int i = 0; i < 8; ++i) table.push_back({"s" + std::to_string(i), {{0, 0, 0, 8, 8}, {1, 1, 0, 8, 8}}, {}, {}});
    put("sprites", art::writeSpriteFile(table, 1));
    // The atlases are loaded first because the fonts and sprites take their pictures from them.
    kivo_Atlas::load(lang_String::literal(u"atlases").get());
    kivo_Font::loadAll(lang_String::literal(u"fonts").get());
    kivo_Sprite::load(lang_String::literal(u"sprites").get());
    kivo_Atlas::findAtlas(lang_String::literal(u"sprites").get())->loadPages();
    font = kivo_Font::byIndex(0);
  }
  // The framework keeps these objects in statics, which would otherwise outlive the context. They
  // are dropped here while gl is still alive, with the graphics instance after the objects that
  // draw through it.
  ~Scene() {
    font = nullptr;
    kivo_Sprite::releaseAll();
    kivo_Font::fonts = nullptr;
    kivo_Atlas::atlases = nullptr;
    kivo_BitmapFontGeometry::vertexBlocks = nullptr;
    kivo_util_GeometryUtils::releaseQuadIndices();
    kivo_Image::resetQuads();
    kivo_Graphics3D::instance = nullptr;
    unsetenv("KV_ASSET_DIR");
    std::error_code ec;
    // The overload with an error code reports a failed removal without throwing, as an exception
    // leaving a destructor would end the program.
    std::filesystem::remove_all(dir, ec);
  }
  void put(const std::string& name, const std::vector<uint8_t>& bytes) const {
    // The stream is a temporary, so the file is flushed and closed when the statement ends, before
    // a loader opens it.
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                       static_cast<std::streamsize>(bytes.size()));
  }
};

lang_String__ref text(int repeats) {
  std::u16string s;
  for (int i = 0; i < repeats; ++i) s += PARAGRAPH;
  return lang_String::fromUtf16(s);
}

void BM_Measure(benchmark::State& state) {
  Scene scene;
  lang_String__ref s = text(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(scene.font->stringWidth(s.get()));
  state.SetItemsProcessed(state.iterations() * s->length());
}
BENCHMARK(BM_Measure)->Arg(1)->Arg(8);

void BM_WrapText(benchmark::State& state) {
  Scene scene;
  lang_String__ref s = text(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(scene.font->wrapText(400, s.get()));
  state.SetItemsProcessed(state.iterations() * s->length());
}
BENCHMARK(BM_WrapText)->Arg(1)->Arg(8);

// Glyphs laid out and written into the geometry's vertex range per second.
void BM_Layout(benchmark::State& state) {
  Scene scene;
  lang_String__ref s = text(static_cast<int>(state.range(0)));
  kivo_TextGeometry__ref g = scene.font->createGeometry();
  // The same geometry is refilled on each pass, so creating it is not part of the time.
  for (auto _ : state) kivo_TextGeometry::setTextFromString(g.get(), s.get(), kivo_TextGeometry::ANCHOR_HCENTER);
  state.SetItemsProcessed(state.iterations() * s->length());
}
BENCHMARK(BM_Layout)->Arg(1)->Arg(4);

// Drawing a laid-out text: the frame cost of a label.
void BM_DrawText(benchmark::State& state) {
  Scene scene;
  kivo_TextGeometry__ref g = scene.font->createGeometry();
  kivo_TextGeometry::setTextFromString(g.get(), text(1).get(), 0);
  for (auto _ : state) {
    g->drawAt(10, 10, 0);
    // A flush submits the commands without waiting for them, so the time is mainly the cost of
    // issuing the draw.
    glFlush();
  }
}
BENCHMARK(BM_DrawText);

// Sprites drawn per frame, each with its own frame and colour.
void BM_DrawSprites(benchmark::State& state) {
  Scene scene;
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) {
      kivo_Sprite* s = (*kivo_Sprite::sprites)[i % 8].get();
      // The eight sprites are shared by all n draws, so frame and colour must be set again before
      // each drawAt.
      s->setFrame(i & 1);
      s->setColor(static_cast<int32_t>(0x80FFFFFF | (i << 8)), false);
      // The positions wrap inside the surface: i = 20 gives x = 260 % 256 = 4 and y = 140. Both
      // factors are odd, so the pattern repeats only after 256 sprites.
      s->drawAt((i * 13) % SIDE, (i * 7) % SIDE);
    }
    // Unlike a flush, this waits until the drawing is done, so the time includes rendering the
    // sprites.
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DrawSprites)->Arg(100)->Arg(1000);

}  // namespace
