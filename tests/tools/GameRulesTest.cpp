// The rules the game's whole content must keep, each broken once in a small whole game: the
// compiler's (the indices the program reaches by number, the story's stages) and the art tool's
// (the regions, sprites and pictures the screens use by number, the pictures records name).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/art/ArtBuild.h"
#include "tools/compiler/Compiler.h"

namespace {

using namespace contentc;

// A whole game's table, as small as the fixed indices allow.
std::string wholeTable() {
  std::string s =
      "c.a: {class: Curve, index: 58, type: linear, keys: [[0, 1.0], [10, 0.0]]}\n"
      "c.b: {class: Curve, index: 59, type: linear, keys: [[0, 0, 0], [10, 0, -40]]}\n"
      "c.c: {class: Curve, index: 60, type: cosine, keys: [[0, 1.0], [10, 1.1]]}\n"
      "c.d: {class: Curve, index: 61, type: linear, keys: [[0, 0.0], [25, 0.0]]}\n"
      "c.e: {class: Curve, index: 62, type: linear, keys: [[0, 0, 0], [8, 0, 0]]}\n"
      "c.f: {class: Curve, index: 63, type: cosine, keys: [[0, 1.0], [20, 1.0]]}\n"
      "c.g: {class: Curve, index: 64, type: cosine, keys: [[0, 0, 0], [20, 0, 2]]}\n"
      "c.h: {class: Curve, index: 65, type: cosine, keys: [[0, 1, 1], [20, 1, 1]]}\n"
      "card.a: {class: Card, index: 9, name: A, type: 0, health: 2, attack: 1, arrows: [n], sprites: [0, 0]}\n"
      "card.b: {class: Card, index: 12, name: B, type: 0, health: 2, attack: 1, arrows: [s], sprites: [0, 0]}\n"
      "card.c: {class: Card, index: 13, name: C, type: 0, health: 2, attack: 1, arrows: [ne], sprites: [0, 0]}\n"
      "cat: {class: Bestiary, cards: [card.a, card.b, card.c], types: [{type: 0, name: T, description: D}]}\n"
      "deck: {class: Deck, entries: [[card.a, 5]]}\n"
      "ai: {class: AIStrategy, opening: {base: 1}}\n"
      "stage.one: {class: Level, mode: 1, width: 2, height: 1, playerStrategy: ai, opponentStrategy: ai,"
      " playerDeck: deck, opponentDeck: deck, layout: [[0, 0]]}\n"
      "stage.two: {class: Level, mode: 1, width: 2, height: 1, playerStrategy: ai, opponentStrategy: ai,"
      " playerDeck: deck, opponentDeck: deck, layout: [[0, 0]]}\n"
      "story: {class: Story, index: 130, mapImages: [0], regions: [[10, 10, stage.one], [20, 10, stage.two]]}\n"
      "fx: {class: ComplexEffect, index: 147, frameCount: 1}\n"
      "deck.two: {class: Deck, entries: [[card.a, 1], [card.b, 3]]}\n"
      "stage.duel: {class: Level, width: 3, height: 1, playerStrategy: ai, opponentStrategy: ai,"
      " playerDeck: deck, opponentDeck: deck, layout: [[0, 0, 0]]}\n"
      "duel: {class: Duel, index: 35, mapImages: [0], regions: [[10, 10, stage.duel, [[1, deck.two], [1, deck]]]]}\n"
      "post.friend: {class: FacebookPost, index: 0}\n"
      "post.progress: {class: FacebookPost, index: 169}\n";
  for (int i : {168, 170, 187, 189, 190}) {
    s += "m" + std::to_string(i) + ": {class: Messages, index: " + std::to_string(i) + ", messages: [x]}\n";
  }
  for (int i = 172; i <= 186; ++i) {
    s += "s" + std::to_string(i) + ": {class: SoundEffect, index: " + std::to_string(i) + ", soundIndex: 0}\n";
  }
  return s;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::vector<std::string> compileGame(const std::string& table) {
  std::vector<std::string> errors;
  Content content = parseContent({{"datums/game.yaml", table}, {"pack.yaml", "filler: {class: Deck}\n"}}, errors);
  if (errors.empty()) {
    std::optional<Output> out = compile(content, Schema::game(), errors);
    EXPECT_EQ(out.has_value(), errors.empty());
  }
  return errors;
}

TEST(GameRulesTest, TheWholeTableCompilesAndEachBrokenRuleIsNamed) {
  ASSERT_TRUE(compileGame(wholeTable()).empty()) << compileGame(wholeTable()).front();
  const struct {
    const char* from;
    const char* to;
    const char* message;
  } cases[] = {
      {"c.e: {class: Curve, index: 62,", "c.e: {class: Curve,", "index 62 (the hit shake) must hold a Curve; no object is pinned there"},
      {"index: 147", "index: 146", "index 147 (the menus' moving background) must hold a ComplexEffect"},
      {"card.b: {class: Card, index: 12,", "card.b: {class: Card,", "index 12 (the card a type-19 placement grants)"},
      {"m187: {class: Messages, index: 187", "m187: {class: Messages, index: 188", "index 187 (the defeat lines"},
      {"s186: {class: SoundEffect, index: 186, soundIndex: 0}", "s186: {class: Curve, index: 186, type: step, keys: [[0, 0], [1, 0]]}",
       "s186: index 186 (the confirm) must hold a SoundEffect, not a Curve"},
      {"keys: [[0, 0, 0], [10, 0, -40]]", "keys: [[0, 0], [10, -40]]", "c.b: index 59 (the damage numbers' offset) is read with 2 channels, not 1"},
      {"index: 60, type: cosine, keys: [[0, 1.0], [10, 1.1]]", "index: 60, type: cosine, keys: [[0, 1, 1], [10, 1, 1]]",
       "c.c: index 60 (the result's pulse) is read with 1 channel, not 2"},
      {"keys: [[0, 1.0], [10, 0.0]]", "keys: [[0, 1.5], [10, 0.0]]", "c.a: an opacity curve stays within 0 to 1.0"},
      {"index: 58, type: linear", "index: 58, type: cubic", "c.a: an opacity curve is linear, step or cosine"},
      {"stage.two: {class: Level, mode: 1", "stage.two: {class: Level, mode: 2", "regions[1]: stage.two has mode 2; a story stage has mode 1"},
      {"[20, 10, stage.two]", "[20, 10, stage.one]", "regions[1]: stage.one is already the stage of story regions[0]"},
      {"[20, 10, stage.two]", "[20, 10, deck]", "regions[1].stage: 'deck' is a Deck, not a Level"},
      {"duel: {class: Duel, index: 35", "duel: {class: Duel, index: 36", "index 35 (the duel map) must hold a Duel"},
      // The fewest cards the recipe draws: 1 (the smaller entry of deck.two) + 5, against 2 needed.
      {"[[1, deck.two], [1, deck]]", "[[1, deck.two]]", "duel: regions[0]: its recipe may draw only 1 cards for the 2 placements"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> errors = compileGame(replaced(wholeTable(), c.from, c.to));
    ASSERT_FALSE(errors.empty()) << c.message;
    bool named = false;
    for (const std::string& e : errors) named = named || e.find(c.message) != std::string::npos;
    EXPECT_TRUE(named) << c.message << "\nfirst error: " << errors.front();
  }
}

// The art of a whole game, as small as the numbered regions, sprites and pictures allow.
class GameArtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kv-game-art-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    for (const char* d : {"art/svg", "datums", "text"}) std::filesystem::create_directories(dir_ / d);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  void put(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }

  static std::string atlases(int mainRegions, int handBarWidth) {
    std::string s = "main:\n";
    for (int i = 0; i < mainRegions; ++i) {
      s += "  - {name: r" + std::to_string(i) + ", size: [" + std::to_string(i == 2 ? handBarWidth : 4) + ", 4], color: '#FFFFFF'}\n";
    }
    return s + "sprites:\n  - {name: dot, size: [4, 4], svg: dot.svg, vars: {fill: '#FF0000'}}\n";
  }
  static std::string sprites(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
      s += "s" + std::to_string(i) + ":\n";
      if (i == 17 || i == 18 || (i >= 21 && i <= 25)) s += "  effect: true\n";
      s += "  frames: [";
      const int frames = i == 28 ? 6 : i >= 29 ? 2 : 1;
      for (int f = 0; f < frames; ++f) s += std::string(f ? ", " : "") + "{region: dot}";
      s += "]\n  animations: [{first: 0, last: 0, loops: 1}]\n";
    }
    return s;
  }
  static std::string pictureList(int items) {
    std::string s = "effects: [[e.ogg, e]]\npictures:\n";
    for (int i = 0; i < items; ++i) s += std::string("  - [") + (i == 1 ? "narrow" : "wide") + ".png, p" + std::to_string(i) + "]\n";
    return s;
  }
  void putWholeGame() {
    put("art/svg/dot.svg", "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 4 4'><circle cx='2' cy='2' r='2' fill='{{fill}}'/></svg>");
    put("art/atlases.yaml", atlases(24, 858));
    put("art/sprites.yaml", sprites(32));
    put("art/fonts.yaml", "faces: {sans: DejaVuSans.ttf}\nfonts:\n  - {name: a, face: sans, size: 12}\n");
    put("art/pictures.yaml", "- {name: wide, size: [2048, 8], color: '#808080'}\n- {name: narrow, size: [100, 8], color: '#808080'}\n");
    put("art/lists.yaml", pictureList(24));
    put("datums/game.yaml",
        "story: {class: Story, mapImages: [0, 1], regions: []}\n"
        "stage: {class: Level, background: 23}\n"
        "card: {class: Card, sprites: [31, 0]}\n");
  }
  std::vector<std::string> build() {
    art::ArtOutput out;
    std::vector<std::string> errors;
    const bool built = art::buildArt(dir_.string(), "/usr/share/fonts/truetype/dejavu", out, errors, art::Scope::Game);
    EXPECT_EQ(built, errors.empty());
    if (!built) {
      EXPECT_TRUE(out.assets.empty() || !errors.empty());
    }
    return errors;
  }

  std::filesystem::path dir_;
};

TEST_F(GameArtTest, TheWholeArtBuildsAndEachBrokenRuleIsNamed) {
  putWholeGame();
  {
    std::vector<std::string> errors = build();
    ASSERT_TRUE(errors.empty()) << errors.front();
  }
  const struct {
    const char* file;
    std::string text;
    const char* message;
  } cases[] = {
      {"art/atlases.yaml", atlases(23, 858), "23 images; the screens use regions 0..23"},
      {"art/atlases.yaml", atlases(24, 600), "r2: the hand bar (region 2) is 600 wide; it is tiled every 858 pixels"},
      {"art/sprites.yaml", sprites(31), "31 sprites; the play screen uses sprites 0..31"},
      {"art/sprites.yaml", replaced(sprites(32), "s17:\n  effect: true\n", "s17:\n"),
       "sprite 17 (s17) is shown as an effect the play screen waits for; mark it effect: true"},
      {"art/sprites.yaml", replaced(sprites(32), "s28:\n  frames: [{region: dot}, ", "s28:\n  frames: ["),
       "sprite 28 (s28) is the arrows, one frame per direction, and needs 6 frames"},
      {"art/sprites.yaml", replaced(sprites(32), "s30:\n  frames: [{region: dot}, ", "s30:\n  frames: ["),
       "sprite 30 (s30) is a card frame (plain and selected) and needs 2 frames"},
      {"art/sprites.yaml", "s0: {index: 1, frames: [{region: dot}]}\n", "s0: index 1 but it is item 0"},
      {"art/lists.yaml", pictureList(23), "list pictures: 23 items; the screens show items up to 23"},
      {"art/lists.yaml", replaced(pictureList(24), "[wide.png, p5]", "[gone.png, p5]"), "gone.png is neither a picture"},
      {"art/pictures.yaml", "- {name: wide, size: [2040, 8], color: '#808080'}\n- {name: narrow, size: [100, 8], color: '#808080'}\n",
       "story: map strip 0 is 2040 wide; every strip but the last is 2048"},
      {"art/pictures.yaml", "- {name: wide, size: [2048, 8], color: '#808080'}\n- {name: narrow, size: [100, 9], color: '#808080'}\n",
       "story: map strip 1 is 9 high, the first 8"},
      {"art/pictures.yaml", "- {name: wide, size: [8, 8], svg: dot.svg}\n", "the template's 'fill' has no value"},
      {"art/pictures.yaml", "- {name: wide, size: [8, 8], svg: none.svg}\n", "no file art/svg/none.svg"},
      {"datums/game.yaml", "stage: {class: Level, background: 24}\n", "stage: background 24 is not one of the 24 pictures"},
      {"datums/game.yaml", "card: {class: Card, sprites: [0, 32]}\n", "card: sprite 32 is not one of the 32 sprites"},
  };
  for (const auto& c : cases) {
    putWholeGame();
    put(c.file, c.text);
    std::vector<std::string> errors = build();
    ASSERT_FALSE(errors.empty()) << c.message;
    bool named = false;
    for (const std::string& e : errors) named = named || e.find(c.message) != std::string::npos;
    EXPECT_TRUE(named) << c.message << "\nfirst error: " << errors.front();
  }
  // A document librsvg cannot read is named with its file.
  putWholeGame();
  put("art/svg/dot.svg", "<svg><circle");
  std::vector<std::string> errors = build();
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.front().find("art/svg/dot.svg: SVG:"), std::string::npos) << errors.front();
}

}  // namespace
