// The rules the game's whole content must keep, each broken once in a small whole game: the
// compiler's (the indices the program reaches by number, the story's stages) and the art tool's
// (the regions, sprites and pictures the screens use by number, the pictures records name).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/art/ArtBuild.h"
#include "tools/compiler/Compiler.h"

namespace {

using namespace contentc;

// A whole game's table, as small as the fixed indices allow.
std::string wholeTable() {
  // The tests break this table by finding fragments of it word for word, so a changed spacing,
  // value or order here also needs changing in their `from` strings. The objects lean on one
  // another: the stages name `ai` and `deck`, the story names two different stages, and the duel
  // draws from `deck.two` and `deck`. The curve keys are a time followed by one number per
  // channel, so [10, 0, -40] is a key at time 10 with two channels, and [10, 1.1] one with a
  // single channel.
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
  // The list at 168 takes web addresses, unlike the lists below whose message is a plain text. A
  // case further down adds a second entry that is no address and expects to see it named as
  // messages[1].
  s += "m168: {class: Messages, index: 168, messages: ['https://a.invalid/0.png']}\n";
  // Index 188 stays free on purpose: the case that moves m187 to 188 then leaves 187 empty without
  // running into another pinned object.
  for (int i : {170, 187, 189, 190}) {
    s += "m" + std::to_string(i) + ": {class: Messages, index: " + std::to_string(i) + ", messages: [x]}\n";
  }
  // Both ends are included, which gives fifteen sounds, s172 to s186, all sharing sound 0. The
  // last one is turned into a Curve by a case that checks the class at a pinned index.
  for (int i = 172; i <= 186; ++i) {
    s += "s" + std::to_string(i) + ": {class: SoundEffect, index: " + std::to_string(i) + ", soundIndex: 0}\n";
  }
  return s;
}

// Changes the first occurrence and leaves later ones alone, so `from` must be long enough to hit
// the intended object first. When the fragment is missing the test fails with the fragment in its
// message and the text comes back as it was. It uses EXPECT because an ASSERT cannot return from a
// function that has a result.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The errors of the table; its warnings too when asked for. `french` is a text table and
// `shown` the program's texts.
std::vector<std::string> compileGame(const std::string& table, std::vector<std::string>* warnings = nullptr,
                                     const std::string& french = "", std::vector<ProgramText> shown = {}) {
  // Parse errors and compile errors end in the same list, so a case need not know which of the two
  // steps reports its broken rule.
  std::vector<std::string> errors;
  // The pinned indices run up to 190 with wide gaps between them. The pack file names the object
  // that fills the gaps, here a Deck with no fields given.
  std::vector<SourceFile> files = {{"datums/game.yaml", table}, {"pack.yaml", "filler: {class: Deck}\n"}};
  // The French table joins the sources on request. Cases about other rules leave it out, so
  // missing translations do not come into their results.
  if (!french.empty()) files.push_back({"text/fr.yaml", french});
  Content content = parseContent(files, errors);
  content.programTexts = std::move(shown);
  // Content that failed to parse is not compiled; its parse errors are returned as they are.
  if (errors.empty()) {
    std::optional<Output> out = compile(content, Schema::game(), errors, warnings);
    // Checks the compiler's contract on each run: there is an output exactly when no error was
    // reported. Warnings do not count against it.
    EXPECT_EQ(out.has_value(), errors.empty());
  }
  return errors;
}

// Matches a part of a message, so a case can give just the telling piece and leave out the rest of
// the sentence.
bool names(const std::vector<std::string>& found, const std::string& message) {
  for (const std::string& e : found) {
    if (e.find(message) != std::string::npos) return true;
  }
  return false;
}

// First proves that the unbroken table has no errors, since a fault in it would make each case
// below fail or pass for the wrong reason. Then each case swaps one fragment, compiles the result
// afresh and looks for its message.
TEST(GameRulesTest, TheWholeTableCompilesAndEachBrokenRuleIsNamed) {
  // The second compile and its front() run only when the assertion fails, because gtest evaluates
  // the streamed part on failure alone. On success front() would be called on an empty list.
  ASSERT_TRUE(compileGame(wholeTable()).empty()) << compileGame(wholeTable()).front();
  // Each row is the fragment to find, what replaces it, and a part of the expected error. For
  // example, turning the pin 147 into 146 leaves nothing pinned at 147, and an opacity key of 1.5
  // lies above the upper limit of 1.0. Where a message begins with an object's name, the row also
  // checks that the error points at the right object.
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
      {"messages: ['https://a.invalid/0.png']", "messages: ['https://a.invalid/0.png', A sunrise]",
       "m168: messages[1]: 'A sunrise' is not a web address; index 168 (the progress post's pictures)"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> errors = compileGame(replaced(wholeTable(), c.from, c.to));
    // Stops here when the broken table compiled, as the failure message below calls front(), which
    // needs at least one error.
    ASSERT_FALSE(errors.empty()) << c.message;
    bool named = false;
    // Searches all errors and not just the first, because one changed fragment may break several
    // rules and the order of the reports is not what is tested.
    for (const std::string& e : errors) named = named || e.find(c.message) != std::string::npos;
    EXPECT_TRUE(named) << c.message << "\nfirst error: " << errors.front();
  }
}

// What may go wrong only at play warns and still builds: a deck whose replacers (type 7) or
// vanishing units may cost more cards than it has to spare, a text with no translation. The
// program's own texts must be keys.
TEST(GameRulesTest, DecksThatMayRunShortAndUntranslatedTextsWarn) {
  // Covers the texts the whole table shows: the card names A, B and C, the type's name T and
  // description D, and the message x. Leaving out one line is enough to cause a warning, which the
  // last case below does with x.
  const std::string french = "A: A\nB: B\nC: C\nT: T\nD: D\nx: x\n";
  {
    // The baseline must give no warnings at all, or the searches below could find one that the
    // case did not cause.
    std::vector<std::string> warnings;
    ASSERT_TRUE(compileGame(wholeTable(), &warnings, french).empty());
    EXPECT_TRUE(warnings.empty()) << warnings.front();
  }
  // A stage of two empty cells: one card a side.
  auto withStage = [](const std::string& card, const std::string& deck, const std::string& table) {
    // Only the player's side gets the deck under test. The opponent keeps `deck` with its five
    // cards for one placement, so a shortage can be reported for playerDeck alone.
    return table + card + "deck.x: {class: Deck, entries: " + deck + "}\n" +
           "stage.x: {class: Level, width: 2, height: 1, playerStrategy: ai, opponentStrategy: ai, playerDeck: deck.x,"
           " opponentDeck: deck, layout: [[0, 0]]}\n";
  };
  // The added cards reuse the name T, which the French table already translates, so they bring no
  // translation warning of their own.
  const std::string replacer = "card.r: {class: Card, name: T, type: 7, health: 2, attack: 1, arrows: [n], sprites: [0, 0]}\n";
  const std::string vanishing =
      "card.v: {class: Card, name: T, type: 0, health: 2, attack: 1, vanishesOnDeath: true, arrows: [n], sprites: [0, 0]}\n";
  // The whole table's catalogue describes type 0 only. The replacer has type 7, so an entry for
  // that type is put in front, again with the translated texts T and D.
  const std::string typeSeven =
      replaced(wholeTable(), "types: [{type: 0,", "types: [{type: 7, name: T, description: D}, {type: 0,");
  // In the first two cases the deck holds 1 card for 1 placement, which leaves 0 to spare, while 1
  // card in it may cost a further one: 1 is more than 0, so the compiler warns. The third case
  // keeps the decks as they are and drops the translation of x.
  const struct {
    std::string table;
    std::string french;
    const char* message;
  } cases[] = {
      {withStage(replacer, "[[card.r, 1]]", typeSeven), french,
       "stage.x: playerDeck deck.x holds 1 cards for the 1 placements that side may need, and 1 of them (replacers or vanishing)"},
      {withStage(vanishing, "[[card.v, 1]]", wholeTable()), french,
       "stage.x: playerDeck deck.x holds 1 cards for the 1 placements that side may need, and 1 of them"},
      {wholeTable(), "A: A\nB: B\nC: C\nT: T\nD: D\n", "text/fr.yaml: 'x' has no fr text (the key is shown)"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> warnings;
    std::vector<std::string> errors = compileGame(c.table, &warnings, c.french);
    // A warning must not stop the build, so these tables have to compile without errors before
    // their warnings are looked at.
    ASSERT_TRUE(errors.empty()) << c.message << "\n" << errors.front();
    EXPECT_TRUE(names(warnings, c.message)) << c.message << "\n" << (warnings.empty() ? "no warning" : warnings.front());
  }
  // A web address reads the same in every language.
  std::vector<std::string> warnings;
  // The French table has no line for the address in m168, and the compiler must not report it as
  // untranslated.
  compileGame(wholeTable(), &warnings, french);
  EXPECT_FALSE(names(warnings, "https://a.invalid/0.png"));

  // No key file is given here, yet x counts as a key because the table's messages contain it. Quit
  // appears nowhere in the table, so it alone is an error, reported with the source position that
  // was passed in.
  std::vector<std::string> errors =
      compileGame(wholeTable(), nullptr, "", {{"x", "game/Title.cpp:3"}, {"Quit", "game/Title.cpp:7"}});
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "game/Title.cpp:7: the program shows 'Quit' through the key table, which does not hold it (add it to text/keys.yaml)");
}

// The texts a player reads are found in the program's sources with their lines; names, codes,
// keys and what comments and narrow strings hold are not.
TEST(GameRulesTest, TheProgramsShownTextsAreReadFromItsSources) {
  const std::string source =
      "const lang_String__ref QUIT = lang_String::literal(u\"Quit\");\n"
      "// u\"Commented out\" and /* u\"Closed\" */\n"
      "const char* plain = \"Plain u\\\" narrow\"; char quote = '\"';\n"
      "auto a = L(u\"token\"), b = L(u\"AK11esDrRLXyCbNUMqKLSDRQEgAQfOWHyKRRnIuU6F8Tw\");\n"
      "/* a comment\n over lines */ auto c = texts({u\"All time\", u\"Could not \\u00e9crire.|Tap to go back.\"});\n";
  std::vector<ProgramText> found;
  scanProgramText("social/A.cpp", source, found);
  // Stops on a wrong count, since the checks below index the list directly.
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].text, "Quit");
  EXPECT_EQ(found[0].where, "social/A.cpp:1");
  EXPECT_EQ(found[1].text, "All time");
  EXPECT_EQ(found[1].where, "social/A.cpp:6");
  EXPECT_EQ(found[2].text, "Could not \xC3\xA9" "crire.|Tap to go back.");
}

// The art of a whole game, as small as the numbered regions, sprites and pictures allow.
class GameArtTest : public ::testing::Test {
 protected:
  // mkdtemp replaces the X's in the string it is given, so the pattern is a writable string and is
  // read again afterwards for the real name. The folders are made here because put() opens files
  // without creating folders.
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kv-game-art-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    for (const char* d : {"art/svg", "datums", "text"}) std::filesystem::create_directories(dir_ / d);
  }
  // The error_code form reports a failed removal through `ec` instead of throwing out of the
  // tear-down.
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // Replaces the file if it exists. The stream is a temporary, so it is closed at the end of the
  // statement and the text is on disk before the next build reads it.
  void put(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }

  // Region 2 is the hand bar and takes its width from the caller; the others are 4 x 4. The bar's
  // height of 4 matters too: it leaves 36 of the 40 canvas rows for the playing field.
  static std::string atlases(int mainRegions, int handBarWidth) {
    std::string s = "main:\n";
    for (int i = 0; i < mainRegions; ++i) {
      s += "  - {name: r" + std::to_string(i) + ", size: [" + std::to_string(i == 2 ? handBarWidth : 4) + ", 4], color: '#FFFFFF'}\n";
    }
    return s + "sprites:\n  - {name: dot, size: [4, 4], svg: dot.svg, vars: {fill: '#FF0000'}}\n";
  }
  // Writes sprites that satisfy the rules tied to sprite numbers, all drawn from the one region
  // `dot`. Numbers 17, 18 and 21 to 25 are marked as effects.
  static std::string sprites(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
      s += "s" + std::to_string(i) + ":\n";
      if (i == 17 || i == 18 || (i >= 21 && i <= 25)) s += "  effect: true\n";
      s += "  frames: [";
      // Sprite 28 has one frame for each of six arrow directions, 29 and up have two, and the rest
      // have one. With a count of 32 the two-frame sprites are therefore 29, 30 and 31.
      const int frames = i == 28 ? 6 : i >= 29 ? 2 : 1;
      for (int f = 0; f < frames; ++f) s += std::string(f ? ", " : "") + "{region: dot}";
      s += "]\n  animations: [{first: 0, last: 0, loops: 1}]\n";
    }
    return s;
  }
  // Item 1 is the narrow picture and the others are the wide one. The story's mapImages [0, 1]
  // thus give a full strip followed by a shorter last one, and backgrounds such as item 23 are
  // wide.
  static std::string pictureList(int items) {
    std::string s = "effects: [[e.ogg, e]]\npictures:\n";
    for (int i = 0; i < items; ++i) s += std::string("  - [") + (i == 1 ? "narrow" : "wide") + ".png, p" + std::to_string(i) + "]\n";
    return s;
  }
  // Writes all the files again, so a call also undoes whatever an earlier case put in their place.
  void putWholeGame() {
    // The template's {{fill}} gets its value from `vars` in the atlas list. A case below uses the
    // same template for a picture without vars to bring out the missing value.
    put("art/svg/dot.svg", "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 4 4'><circle cx='2' cy='2' r='2' fill='{{fill}}'/></svg>");
    put("art/atlases.yaml", atlases(24, 858));
    put("art/sprites.yaml", sprites(32));
    put("art/fonts.yaml", "faces: {sans: DejaVuSans.ttf}\nfonts:\n  - {name: a, face: sans, size: 12}\n");
    put("art/pictures.yaml", pictures(2048, 100, 40));
    put("art/lists.yaml", pictureList(24));
    // The records sit at the edge of what exists: background 23 of 24 pictures and sprite 31 of
    // 32. One step further is an error in the cases below. The bundle maps all ten font numbers to
    // font 0, since the rule asks for the numbers and not for ten different fonts.
    put("datums/game.yaml",
        "story: {class: Story, mapImages: [0, 1], regions: [[10, 10, a], [900, 10, b]]}\n"
        "stage: {class: Level, background: 23, height: 1}\n"
        "card: {class: Card, sprites: [31, 0]}\n"
        "gallery: {class: Gallery, cards: [['https://a.invalid/', k, 22, c]]}\n"
        "fonts: {class: FontManager, bundles: [{fonts: {0: 0, 1: 0, 2: 0, 3: 0, 4: 0, 5: 0, 6: 0, 7: 0, 8: 0, 9: 0}}]}\n");
  }
  // The two strips: 2048 and `last` wide, both `height` high.
  static std::string pictures(int wide, int last, int height) {
    // Both strips share one height, which a valid map needs. With the usual arguments the map is
    // 2048 + 100 = 2148 wide and 40 high, just as high as the test canvas.
    return "- {name: wide, size: [" + std::to_string(wide) + ", " + std::to_string(height) + "], color: '#808080'}\n" +
           "- {name: narrow, size: [" + std::to_string(last) + ", " + std::to_string(height) + "], color: '#808080'}\n";
  }
  std::vector<std::string> build(std::vector<std::string>* warnings = nullptr) {
    art::ArtOutput out;
    std::vector<std::string> errors;
    // The small canvas of 200 x 40 lets the tiny pictures count as covering the screen. The font
    // folder is the system's DejaVu folder, so the test needs those fonts installed.
    const bool built = art::buildArt(dir_.string(), "/usr/share/fonts/truetype/dejavu", out, errors, art::Scope::Game, warnings, art::Canvas{200, 40});
    // The result and the error list must agree: the build succeeds exactly when nothing was
    // reported.
    EXPECT_EQ(built, errors.empty());
    if (!built) {
      EXPECT_TRUE(out.assets.empty() || !errors.empty());
    }
    return errors;
  }

  std::filesystem::path dir_;
};

// Works like the table test above, but on files in a folder: the whole art must build without
// errors or warnings, then each case replaces one file.
TEST_F(GameArtTest, TheWholeArtBuildsAndEachBrokenRuleIsNamed) {
  putWholeGame();
  {
    std::vector<std::string> warnings;
    std::vector<std::string> errors = build(&warnings);
    ASSERT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(warnings.empty()) << warnings.front();
  }
  // A row holds a file, its complete new text and a part of the expected error. A single file can
  // break two rules: strips 39 high are too low both as background 23 and as the map on a canvas
  // 40 high, and two rows check one message each. With mapImages [1] the map is a single strip 100
  // wide, less than the canvas width of 200.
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
      {"art/pictures.yaml", pictures(2040, 100, 40), "story: map strip 0 is 2040 wide; every strip but the last is 2048"},
      {"art/pictures.yaml", replaced(pictures(2048, 100, 40), "[100, 40]", "[100, 41]"), "story: map strip 1 is 41 high, the first 40"},
      {"art/pictures.yaml", pictures(2049, 100, 40), "picture wide: 2049 x 40 is larger than 2048 on a side"},
      {"art/pictures.yaml", pictures(2048, 100, 39), "stage: background 23 is 2048 x 39; it is drawn behind the whole 200 x 40 canvas"},
      {"art/pictures.yaml", pictures(2048, 100, 39), "story: the map is 2148 x 39; it is scrolled under the whole 200 x 40 canvas"},
      {"datums/game.yaml", "story: {class: Story, mapImages: [1], regions: []}\n", "story: the map is 100 x 40; it is scrolled"},
      // Regions lie in a 1024-high design map: y 10 is map pixel 22, 481 is 1026; x 1008 is 2150.
      {"datums/game.yaml", "story: {class: Story, mapImages: [0, 1], regions: [[1008, 10, a]]}\n",
       "story: regions[0]: (1008, 10) lies at (2150, 22) of the 2148 x 40 map"},
      {"datums/game.yaml", "duel: {class: Duel, mapImages: [0], regions: [[10, 481, a, []]]}\n",
       "duel: regions[0]: (10, 481) lies at (21, 1026) of the 2048 x 40 map"},
      {"datums/game.yaml", "fonts: {class: FontManager, bundles: [{fonts: {0: 0, 1: 0, 2: 0, 3: 0, 4: 0, 5: 0, 6: 0, 7: 0, 8: 0}}]}\n",
       "fonts: a bundle has no font 9; the screens use fonts 0..9"},
      {"datums/game.yaml", "gallery: {class: Gallery, cards: [['https://a.invalid/', k, 24, c]]}\n",
       "gallery: gallery picture 24 is not one of the 24 pictures"},
      {"art/pictures.yaml", "- {name: wide, size: [8, 8], svg: dot.svg}\n", "the template's 'fill' has no value"},
      {"art/pictures.yaml", "- {name: wide, size: [8, 8], svg: none.svg}\n", "no file art/svg/none.svg"},
      {"datums/game.yaml", "stage: {class: Level, background: 24}\n", "stage: background 24 is not one of the 24 pictures"},
      {"datums/game.yaml", "card: {class: Card, sprites: [0, 32]}\n", "card: sprite 32 is not one of the 32 sprites"},
  };
  for (const auto& c : cases) {
    // Restores the files first, because the case before this one overwrote one of them; otherwise
    // the faults would pile up from row to row.
    putWholeGame();
    put(c.file, c.text);
    std::vector<std::string> errors = build();
    ASSERT_FALSE(errors.empty()) << c.message;
    bool named = false;
    // The expected message may stand behind others, as with the strips that are too low, so the
    // whole list is searched.
    for (const std::string& e : errors) named = named || e.find(c.message) != std::string::npos;
    EXPECT_TRUE(named) << c.message << "\nfirst error: " << errors.front();
  }
  // What only shows badly warns: a field taller than the canvas above the hand bar (the cell
  // and the hand bar are 4 high: 2 rows take 128 + 4 of the 36), a region left of the one
  // before it (the map scrolls only up to the current one).
  const struct {
    const char* from;
    const char* to;
    const char* message;
  } warned[] = {
      {"background: 23, height: 1}", "background: 23, height: 2}", "stage: 2 rows are 132 pixels high; 36 lie above the hand bar"},
      {"[[10, 10, a], [900, 10, b]]", "[[900, 10, a], [10, 10, b]]",
       "story: regions[1]: lies left of the region before it"},
  };
  for (const auto& w : warned) {
    putWholeGame();
    std::string game;
    {
      // The inner block closes the input stream before put() opens the same file for writing and
      // truncates it.
      std::ifstream in(dir_ / "datums/game.yaml");
      game.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    put("datums/game.yaml", replaced(game, w.from, w.to));
    std::vector<std::string> warnings;
    // These layouts must still build: the findings belong in the warnings, and an error here would
    // mean the rule had become too strict.
    ASSERT_TRUE(build(&warnings).empty()) << w.message;
    bool named = false;
    for (const std::string& m : warnings) named = named || m.find(w.message) != std::string::npos;
    EXPECT_TRUE(named) << w.message << "\n" << (warnings.empty() ? "no warning" : warnings.front());
  }

  // A document librsvg cannot read is named with its file.
  putWholeGame();
  // The SVG text breaks off inside a tag, so it cannot be parsed. The check looks at the first
  // error alone, which has to name the file and not a later consequence.
  put("art/svg/dot.svg", "<svg><circle");
  std::vector<std::string> errors = build();
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.front().find("art/svg/dot.svg: SVG:"), std::string::npos) << errors.front();
}

}  // namespace
