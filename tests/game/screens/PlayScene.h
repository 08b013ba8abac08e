#pragma once
// A headless frame harness for the game's screens: an off-screen GL surface of 480 x 720 canvas
// units (one unit a pixel), art made here (solid colours of known sizes), the datums compiled
// from YAML by the content compiler, and a game application whose sounds, saves and pause
// screen are recorded. frame() runs one update and one draw of the current screen, as the main
// loop does; touches and keys go to the current screen in canvas units. The tests' fixture
// (PlayHarness.h) and the play benchmark share it.

#include <algorithm>
#include <string>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/DatumManager.h"
#include "framework/core/Platform.h"
#include "framework/gfx/BufferVBO.h"
#include "framework/gfx/GeometryUtils.h"
#include "framework/gfx/Graphics3D.h"
#include "framework/math/Curve.h"
#include "framework/text/BitmapFontGeometry.h"
#include "framework/text/FontManager.h"
#include "framework/util/MathUtils.h"
#include "game/model/ModelFactory.h"
#include "game/play/DamageEffect.h"
#include "game/play/GameShell.h"
#include "game/play/PlayDatums.h"
#include "game/screens/Duel.h"
#include "game/screens/Game.h"
#include "game/screens/Story.h"
#include "game/screens/Tutorial.h"
#include "support/GLContext.h"
#include "support/LoadedAssets.h"
#include "support/TempAssets.h"
#include "tools/art/AtlasPacker.h"
#include "tools/art/FontBaker.h"
#include "tools/art/NameList.h"
#include "tools/art/SpriteTable.h"
#include "tools/compiler/Compiler.h"

namespace play_test {

inline constexpr int W = 480;
inline constexpr int H = 720;

// Colours of the art (0xRRGGBB), for pixel probes.
inline constexpr uint32_t BACKGROUND = 0x303030, CELL = 0x205020, FRAME0 = 0x2040C0, FRAME1 = 0xC02020,
                          SELECTED = 0xC0C040, PICTURE = 0xFFFFFF, HAND_BAR = 0x402010, PANEL = 0x808080,
                          MARKER_DONE = 0x00FF00, MARKER_LOCKED = 0x0000FF, MARKER_CURRENT = 0xFF0000;
// Sizes of the main atlas's images the screens place things by.
inline constexpr int BUTTON_W = 40, BUTTON_H = 30, HAND_BAR_H = 150, PANEL_W = 300, PANEL_H = 100;

// What the recorded application saw.
struct Record {
  std::vector<std::pair<int32_t, int32_t>> sounds;  // (play frame, sound datum)
  int saves = 0;
};
inline Record record;

struct LoggedSound : kivo_Sound {
  explicit LoggedSound(int32_t datum) : id(datum) {}
  void play() override { record.sounds.push_back({velmarch_Game::currentFrame, id}); }
  void stop() override {}
  int32_t id;
};

// Stands for the pause screen and the start screen.
struct Marker : kivo_Activity {};

struct ScreensApplication : velmarch_GameShell {
  kivo_Datum__ref createDatum(int32_t classId) override {
    if (kivo_Datum__ref d = velmarch_ModelFactory::create(classId)) return d;
    if (kivo_Datum__ref d = velmarch_PlayDatums::create(classId)) return d;
    switch (classId) {
      case kivo_Curve::CLASS_ID: return new kivo_Curve();
      case kivo_FontManager::CLASS_ID: return new kivo_FontManager();
      case velmarch_Tutorial::CLASS_ID: return new velmarch_Tutorial();
      case velmarch_Duel::CLASS_ID: return new velmarch_Duel();
      case velmarch_Story::CLASS_ID: return new velmarch_Story();
      default: return kivo_Application::createDatum(classId);
    }
  }
  kivo_Activity__ref pause = new Marker();

 protected:
  void writeSavedState() override { ++record.saves; }
  kivo_Activity* pauseActivity() override { return pause.get(); }
};

// The datums every screen needs: curves 58 to 65, the font manager, sounds 172 to 186, the
// message tables, the catalogue with cards 9 (type 17), 12 and 13 (the bonus cards), and one
// strategy. Cards: soldier (2 / 3, every arrow), wall (5 / 0, no arrows), replacer (type 7),
// caller19 and caller20 (types 19 and 20).
// A field of width x height with a hole every seventh cell, both sides with decks large enough
// to fill it, played against the computer.
inline std::string largeLevel(const std::string& name, int width, int height) {
  std::string layout = "[";
  int empty = 0;
  for (int r = 0; r < height; ++r) {
    layout += r ? ", [" : "[";
    for (int c = 0; c < width; ++c) {
      const bool hole = (r * width + c) % 7 == 3;
      empty += hole ? 0 : 1;
      layout += std::string(c ? ", " : "") + (hole ? "-1" : "0");
    }
    layout += "]";
  }
  layout += "]";
  const int each = (empty + 1) / 2;
  auto deck = [&](const std::string& deckName) {
    std::string d = deckName + ": {class: Deck, entries: [";
    const char* kinds[] = {"soldier", "wall", "replacer", "bonus12", "bonus13"};
    for (int k = 0, left = each; left > 0; ++k) {
      const int n = left < 9 ? left : 9;
      d += std::string(k ? ", " : "") + "[" + kinds[k % 5] + ", " + std::to_string(n) + "]";
      left -= n;
    }
    return d + "]}\n";
  };
  return deck(name + ".own") + deck(name + ".enemy") + name + ": {class: Level, width: " + std::to_string(width) +
         ", height: " + std::to_string(height) + ", boardOffsetY: 150, playerStrategy: plan, opponentStrategy: plan,"
         " playerDeck: " + name + ".own, opponentDeck: " + name + ".enemy, layout: " + layout + "}\n";
}

inline std::string baseDatums() {
  std::string s =
      "fade: {class: Curve, index: 58, type: linear, keys: [[0, 1.0], [20, 1.0], [30, 0.0]]}\n"
      "rise: {class: Curve, index: 59, type: linear, keys: [[0, 0.0, 0.0], [10, 0.0, -40.0], [30, 0.0, -40.0]]}\n"
      "result: {class: Curve, index: 60, type: linear, keys: [[0, 1.0], [10, 1.5], [20, 1.0]]}\n"
      "lunge: {class: Curve, index: 61, type: linear, keys: [[0, 0.0], [12, 1.0], [24, 0.0]]}\n"
      "shake: {class: Curve, index: 62, type: linear, keys: [[0, 0.0, 0.0], [4, 6.0, 0.0], [8, 0.0, 0.0]]}\n"
      "selection: {class: Curve, index: 63, type: linear, keys: [[0, 1.0], [15, 1.25], [30, 1.0]]}\n"
      "bob: {class: Curve, index: 64, type: linear, keys: [[0, 0.0, 0.0], [20, 0.0, 2.0], [40, 0.0, 0.0]]}\n"
      "pulse: {class: Curve, index: 65, type: linear, keys: [[0, 1.0, 1.0], [10, 1.5, 1.5], [20, 1.0, 1.0]]}\n"
      "fonts: {class: FontManager, bundles: [{languages: [], fonts: {0: 0, 1: 1, 2: 2, 3: 3, 4: 4, 5: 5, 6: 6, 7: 7, 8: 8, 9: 9}}]}\n"
      "lost2: {class: Messages, index: 187, messages: [lost]}\n"
      "lost3: {class: Messages, index: 189, messages: [second player won]}\n"
      "won3: {class: Messages, index: 190, messages: [first player won]}\n"
      "twin: {class: Card, index: 9, name: Twin, type: 17, health: 2, attack: 1, arrows: [n], sprites: [0, 1]}\n"
      "bonus12: {class: Card, index: 12, name: Scout, type: 0, health: 1, attack: 1, arrows: [s], sprites: [0, 1]}\n"
      "bonus13: {class: Card, index: 13, name: Guard, type: 0, health: 4, attack: 0, arrows: [], sprites: [0, 1]}\n"
      "soldier: {class: Card, name: Soldier, type: 0, health: 3, attack: 2, arrows: [0, 1, 2, 3, 4, 5], sprites: [0, 1]}\n"
      "wall: {class: Card, name: Wall, type: 0, health: 5, attack: 0, arrows: [], sprites: [0, 1]}\n"
      "replacer: {class: Card, name: Replacer, type: 7, health: 2, attack: 1, arrows: [], sprites: [0, 1]}\n"
      "caller19: {class: Card, name: Caller, type: 19, health: 2, attack: 1, arrows: [], sprites: [0, 1]}\n"
      "caller20: {class: Card, name: Keeper, type: 20, health: 2, attack: 1, arrows: [], sprites: [0, 1]}\n"
      "bestiary: {class: Bestiary, cards: [soldier, wall, replacer, twin, bonus12, bonus13, caller19, caller20],"
      " types: [{type: 0, name: Plain, description: A plain card}, {type: 7, name: Replacer, description: Takes a weak place},"
      " {type: 17, name: Twin, description: Plays again}, {type: 19, name: Caller, description: Calls a scout},"
      " {type: 20, name: Keeper, description: Calls a guard}]}\n"
      "plan: {class: AIStrategy, opening: {base: 10, health: 1, attack: 1}, ahead: {base: 10}, behind: {base: 10}}\n";
  for (int id = 172; id <= 186; ++id) {
    s += "sound" + std::to_string(id) + ": {class: SoundEffect, index: " + std::to_string(id) +
         ", soundIndex: " + std::to_string(id - 172) + "}\n";
  }
  return s;
}

class PlayScene {

 public:
  // Makes the art, loads the asset tables and the application; false when there is no GL.
  bool open() {
    if (!gl.ok()) return false;
    kivo_BufferVBO::resetBindCache();
    kivo_Image::resetQuads();
    kivo_Platform::screenWidth = W;
    kivo_Platform::screenHeight = H;
    kivo_Graphics3D::init();
    kivo_Graphics3D* g3d = kivo_Graphics3D::instance.get();
    g3d->setOrtho(0, W << 16, H << 16, 0, -65536, 65536);
    g3d->setBlending(kivo_Graphics3D::BLEND_PREMULTIPLIED);
    record = {};
    savedMaker = kivo_util_Assets::soundMaker;
    kivo_util_Assets::soundMaker = [](bool, lang_String* name) -> kivo_Sound__ref {
      return new LoggedSound(172 + std::stoi(name->toUtf8().substr(1)));
    };
    writeArt();
    kivo_util_Assets::init();
    kivo_util_Assets::loadAllImages();
    app = new ScreensApplication();
    app->setCanvasSize(W, H);
    kivo_util_MathUtils::setSeed(7);
    velmarch_Game::currentFrame = 0;
    kivo_Application::currentFrame = 100;  // past the sounds' replay guard
    return true;
  }

  void close() {
    velmarch_Game::instance = nullptr;
    velmarch_Tutorial::instance = nullptr;
    velmarch_Tutorial::stages = nullptr;
    velmarch_Tutorial::finishActivity = nullptr;
    velmarch_Duel::instance = nullptr;
    velmarch_Story::instance = nullptr;
    velmarch_Bestiary::instance = nullptr;
    velmarch_DamageEffect::textBuffer = nullptr;
    velmarch_GameEffect::playFrame = [] { return int32_t{0}; };
    kivo_Datum::table = nullptr;
    app = nullptr;
    kivo_util_Assets::soundMaker = savedMaker;
    kv_test::releaseLoadedAssets();
    kivo_BitmapFontGeometry::vertexBlocks = nullptr;
    kivo_util_GeometryUtils::releaseQuadIndices();
    kivo_Image::resetQuads();
    kivo_Graphics3D::instance = nullptr;
    kivo_BufferVBO::resetBindCache();
    kivo_Application::currentFrame = 0;
  }

  // Compiles the base datums and `yaml` (free slots hold an empty deck) and loads the table;
  // the compiler's errors, none when it loaded.
  std::vector<std::string> compileAndLoad(const std::string& yaml) {
    std::vector<std::string> errors;
    contentc::Content content = contentc::parseContent(
        {{"pack.yaml", "filler: {class: Deck}\n"}, {"datums/a.yaml", baseDatums() + yaml}}, errors);
    std::optional<contentc::Output> out;
    if (errors.empty()) out = contentc::compile(content, contentc::Schema::standard(), errors);
    if (!out) return errors;
    for (const auto& [name, bytes] : out->assets) assets.put(name, bytes);
    kivo_DatumManager::load(lang_String::fromUtf8("resources").get());
    names.clear();
    const std::string& index = out->index;
    for (size_t start = 0, end; (end = index.find('\n', start)) != std::string::npos; start = end + 1) {
      std::string line = index.substr(start, end - start);
      size_t tab = line.find('\t'), tab2 = line.find('\t', tab + 1);
      names.emplace_back(line.substr(tab + 1, tab2 - tab - 1), std::stoi(line.substr(0, tab)));
    }
    return {};
  }

  // The loaded object of that source name, null when there is none.
  template <class T>
  Ref<T> find(const std::string& name) const {
    for (const auto& [n, index] : names) {
      if (n == name) return kv_cast<T>(kivo_Datum::get(index));
    }
    return nullptr;
  }

  // A play screen shown as the current screen, with a stage of the level started and `back`
  // as the screen it returns to.
  velmarch_Game* startGame(const std::string& levelName) {
    if (!velmarch_Game::instance) new velmarch_Game();
    velmarch_Game* game = velmarch_Game::instance.get();
    game->backActivity = back;
    game->startStage(find<velmarch_Level>(levelName).get());
    app->setCurrentActivity(game);
    return game;
  }

  // Plays side 0 by the hint's suggestion, confirmed at once, whenever it is to move; the
  // computer plays side 1. One frame.
  void autoplayFrame() {
    velmarch_Game* g = velmarch_Game::instance.get();
    if (g && screen() == g && g->phase == velmarch_Game::WAITING && g->currentSide == 0 && g->messageState == 0) {
      g->showHint();
      tap(W - 20, 15);
    }
    frame();
  }

  // One update and one draw of the current screen, as the main loop runs them.
  void frame() {
    kivo_Graphics3D::instance->clear(0xFF000000);
    app->update();
    app->draw();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  kivo_Activity* screen() const { return app->currentScreen(); }
  void down(int x, int y) { screen()->touchDown(x, y); }
  void move(int x, int y) { screen()->touchMove(x, y); }
  // Taps are frames apart: each release moves the application's frame past the sounds' replay
  // guard, so every sound a tap asks for is heard.
  void up(int x, int y) {
    screen()->touchUp(x, y);
    kivo_Application::currentFrame += 4;
  }
  void tap(int x, int y) {
    down(x, y);
    up(x, y);
  }
  void key(int32_t code) {
    app->keyPressed(code);
    app->keyReleased(code);
  }
  // The sound datums played since the last call.
  std::vector<int32_t> takeSounds() {
    std::vector<int32_t> ids;
    for (const auto& [f, id] : record.sounds) ids.push_back(id);
    record.sounds.clear();
    return ids;
  }
  uint32_t pixel(int x, int y) const { return gl.pixel(x, y); }

  kv_test::GLContext gl{W, H};
  kv_test::TempAssets assets;
  Ref<ScreensApplication> app;
  kivo_Activity__ref back = new Marker();
  std::vector<std::pair<std::string, int32_t>> names;
  // Art files written as bytes that do not decode (set before open).
  std::vector<std::string> spoiledArt;

 private:
  static art::Bitmap solid(int w, int h, uint32_t rgb) {
    art::Bitmap b(w, h, 4);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        uint8_t* p = b.at(x, y);
        p[0] = rgb >> 16, p[1] = rgb >> 8, p[2] = rgb, p[3] = 0xFF;
      }
    }
    return b;
  }

  void putArt(const std::string& name, const std::vector<uint8_t>& png) {
    if (std::find(spoiledArt.begin(), spoiledArt.end(), name) == spoiledArt.end()) {
      assets.put(name, png);
      return;
    }
    // The signature and a first chunk header of a PNG, then nothing that decodes.
    std::vector<uint8_t> spoiled(png.begin(), png.begin() + std::min<size_t>(png.size(), 16));
    spoiled.resize(png.size() / 2, 0x5A);
    assets.put(name, spoiled);
  }

  void putAtlas(const art::PackedAtlas& a) {
    for (size_t i = 0; i < a.pages.size(); ++i) putArt(art::pageAssetName(a.record.name, static_cast<int>(i)), art::encodePng(a.pages[i]));
  }

  void writeArt() {
    // Main atlas images by number: 0 hint, 1 back, 2 hand bar, 3 panel, 7 badge, 8 done, 9
    // locked, 10 current, 17 pause, 18 confirm/start; the rest small fillers.
    std::vector<art::Bitmap> main;
    for (int i = 0; i < 19; ++i) main.push_back(solid(8, 8, 0x101010));
    main[0] = main[1] = main[17] = main[18] = solid(BUTTON_W, BUTTON_H, 0xE0E0E0);
    main[2] = solid(858, HAND_BAR_H, HAND_BAR);
    main[3] = solid(PANEL_W, PANEL_H, PANEL);
    main[7] = solid(24, 24, 0x000000);
    main[8] = solid(32, 32, MARKER_DONE);
    main[9] = solid(32, 32, MARKER_LOCKED);
    main[10] = solid(32, 32, MARKER_CURRENT);
    // Sprite atlas regions: 0 cell, 1 frame side 0, 2 selected frame, 3 frame side 1, 4 card
    // picture, 5 arrow mark, 6 effect.
    std::vector<art::Bitmap> sprites = {solid(100, 100, CELL),  solid(90, 90, FRAME0), solid(90, 90, SELECTED),
                                        solid(90, 90, FRAME1),  solid(40, 40, PICTURE), solid(6, 6, 0xFFFFFF),
                                        solid(20, 20, 0xFFFFFF)};
    art::Bitmap glyph(6, 10, 1);
    std::fill(glyph.pixels.begin(), glyph.pixels.end(), uint8_t{0xFF});
    art::PackOptions opts;
    art::PackedAtlas mainAtlas = art::packAtlas("main", main, opts);
    art::PackedAtlas spriteAtlas = art::packAtlas("sprites", sprites, opts);
    art::PackOptions fontOpts;
    fontOpts.pageChannels = 2;
    fontOpts.extrude = false;
    art::PackedAtlas fontAtlas = art::packAtlas("font", {glyph}, fontOpts);
    putAtlas(mainAtlas);
    putAtlas(spriteAtlas);
    putAtlas(fontAtlas);
    assets.put("atlases", art::writeAtlasFile({mainAtlas.record, spriteAtlas.record, fontAtlas.record}));

    auto frame = [](int region, int w, int h, int x = 0, int y = 0) { return art::SpriteFrame{x, y, region, w / 2, h / 2}; };
    std::vector<art::Sprite> table;
    for (int i = 0; i < 32; ++i) table.push_back({"s" + std::to_string(i), {frame(6, 20, 20)}, {}, {}});
    table[0].frames = table[1].frames = {frame(4, 40, 40)};
    for (int i : {17, 18, 21, 22, 23, 24, 25}) {
      table[i].frames = {frame(6, 20, 20), frame(6, 20, 20), frame(6, 20, 20), frame(6, 20, 20)};
      table[i].animations = {{"play", 0, 3, 1}};
    }
    // Arrow marks: frame b sits toward direction b.
    const int marks[6][2] = {{0, -40}, {35, -20}, {35, 20}, {0, 40}, {-35, 20}, {-35, -20}};
    table[28].frames.clear();
    for (const auto& m : marks) table[28].frames.push_back(frame(5, 6, 6, m[0], m[1]));
    table[29].frames = {frame(0, 100, 100)};
    table[30].frames = {frame(3, 90, 90), frame(2, 90, 90)};
    table[31].frames = {frame(1, 90, 90), frame(2, 90, 90)};
    assets.put("sprites", art::writeSpriteFile(table, static_cast<int>(sprites.size())));

    art::FontRecord font;
    font.name = "plain";
    font.ownChars = u"-0123456789%";
    font.lineHeight = 10;
    font.spacing = 1;
    font.spaceAdvance = 3;
    font.antialias = false;
    font.glyphs.assign(font.ownChars.size(), {0, 0});
    std::vector<art::FontTableEntry> fonts(10, art::FontTableEntry{false, font, {}});
    assets.put("fonts", art::writeFontTable(fonts, fontAtlas.record));

    assets.put("list.pictures", art::writeNameList({{"bg.png", "picture.bg"}, {"strip.png", "picture.strip"}}));
    putArt("bg.png", art::encodePng(solid(600, 800, BACKGROUND)));
    putArt("strip.png", art::encodePng(solid(2048, 64, BACKGROUND)));
    std::vector<std::pair<std::string, std::string>> effects;
    for (int i = 0; i < 15; ++i) effects.push_back({"s" + std::to_string(i) + ".ogg", "effect." + std::to_string(i)});
    assets.put("list.effects", art::writeNameList(effects));
  }

  kivo_util_Assets::SoundMaker savedMaker = nullptr;
};

}  // namespace play_test
