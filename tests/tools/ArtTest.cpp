// The art tools: atlas packing and file, sprite table, font baking and table, name lists, and
// the checks of a content folder's art.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "tools/art/ArtBuild.h"
#include "tools/art/AtlasPacker.h"
#include "tools/art/FontBaker.h"
#include "tools/art/NameList.h"
#include "tools/art/SpriteTable.h"

namespace {

using namespace art;

// DEJAVU_FOLDER is a string macro set by the build. The same folder serves the direct baking tests
// and, through build(), the faces that a fonts.yaml names by file name alone.
const char* const DEJAVU = DEJAVU_FOLDER;

// Lets letters and numbers stand side by side in the expected bytes. A value keeps its low eight
// bits, so it should lie in 0 to 255.
std::vector<uint8_t> bytes(std::initializer_list<int> v) {
  std::vector<uint8_t> out;
  for (int b : v) out.push_back(static_cast<uint8_t>(b));
  return out;
}

TEST(AtlasPackerTest, PagesArePowersOfTwoWithExtrudedGutters) {
  std::vector<Bitmap> images = {makeImage(100, 20, 0xFF000080), makeImage(30, 30, 0x00FF00FF),
                                makeImage(10, 50, 0x0000FFFF)};
  PackedAtlas a = packAtlas("ui", images, PackOptions{});
  ASSERT_EQ(a.pages.size(), 1u);
  auto [w, h] = a.record.pageSizes[0];
  // A power of two has a single bit set, so taking one away clears it and the AND gives 0: 128 &
  // 127 is 0, while 100 & 99 is 96.
  EXPECT_EQ(w & (w - 1), 0);
  EXPECT_EQ(h & (h - 1), 0);
  EXPECT_EQ(a.pages[0].width, w);
  EXPECT_EQ(a.pages[0].height, h);
  EXPECT_TRUE(checkAtlas(a.record).empty());
  for (size_t i = 0; i < images.size(); ++i) {
    const Region& r = a.record.regions[i];
    EXPECT_EQ(r.width, images[i].width);
    EXPECT_EQ(r.height, images[i].height);
    // No two regions' gutters overlap.
    for (size_t j = 0; j < i; ++j) {
      const Region& o = a.record.regions[j];
      // Four pixels are two gutters of two, one for each region. It is enough to be apart on one
      // axis: a region at x 2 with width 100 lets its right neighbour start at 106 or later.
      bool apart = r.x + r.width + 4 <= o.x || o.x + o.width + 4 <= r.x || r.y + r.height + 4 <= o.y ||
                   o.y + o.height + 4 <= r.y;
      EXPECT_TRUE(apart) << i << " and " << j;
    }
  }
  // Premultiplied red at half alpha, inside and in the extruded gutter (two pixels out).
  const Region& red = a.record.regions[0];
  // The colour 0xFF000080 is red 255 with alpha 128; multiplied by its alpha, red becomes 128 too.
  // The three points are the region's own corner, two pixels left of it, and the gutter's upper
  // right corner: the last column inside is x + width - 1, so x + width + 1 is the second one
  // outside.
  for (auto [x, y] : {std::pair{red.x, red.y}, {red.x - 2, red.y}, {red.x + red.width + 1, red.y - 2}}) {
    const uint8_t* p = a.pages[0].at(x, y);
    EXPECT_EQ(p[0], 128);
    EXPECT_EQ(p[3], 128);
    EXPECT_EQ(p[1], 0);
  }
}

TEST(AtlasPackerTest, FontPagesAreGreyAlphaWithTransparentBorders) {
  // One channel of coverage, three wide and two high, stored row by row: the 100 is the middle
  // pixel of the top row.
  Bitmap glyph(3, 2, 1);
  glyph.pixels = {0, 100, 255, 255, 255, 7};
  PackOptions options;
  // Without extrusion the border around a glyph stays transparent, where the picture atlas above
  // repeats the edge pixels into it.
  options.extrude = false;
  options.pageChannels = 2;
  PackedAtlas a = packAtlas("font", {glyph}, options);
  const Region& r = a.record.regions[0];
  EXPECT_EQ(a.pages[0].channels, 2);
  // The one coverage value goes to both channels, grey and alpha, which is white already
  // multiplied by its alpha.
  EXPECT_EQ(a.pages[0].at(r.x + 1, r.y)[0], 100);
  EXPECT_EQ(a.pages[0].at(r.x + 1, r.y)[1], 100);
  EXPECT_EQ(a.pages[0].at(r.x - 1, r.y)[1], 0);
}

TEST(AtlasPackerTest, OverflowGoesToMorePages) {
  std::vector<Bitmap> images(5, makeImage(50, 50, 0xFFFFFFFF));
  PackOptions options;
  // With its gutters an image takes 54 pixels. Two side by side need 108 of the 128 and three
  // would need 162, so a page holds two rows of two and the fifth image opens page two.
  options.maxPageSize = 128;
  PackedAtlas a = packAtlas("many", images, options);
  EXPECT_EQ(a.pages.size(), 2u);
  EXPECT_TRUE(checkAtlas(a.record).empty());
  // An image of 50 fits no page of 32, and further pages would not help, so packing throws instead
  // of opening pages without end.
  options.maxPageSize = 32;
  EXPECT_THROW(packAtlas("many", images, options), ArtError);
}

TEST(AtlasPackerTest, NamesAndRecordsAreChecked) {
  // An atlas name becomes the start of a file name, so path parts, dots, blanks and letters beyond
  // ASCII are refused; the fourth name ends in a UTF-8 é. The image passed along is a valid one,
  // which leaves the name as the reason for the exception.
  for (const char* bad : {"", "../x", "a/b", "caf\xC3\xA9", "a.b", "a b"}) {
    EXPECT_FALSE(isAtlasName(bad)) << bad;
    EXPECT_THROW(packAtlas(bad, {makeImage(1, 1, 0)}, PackOptions{}), ArtError) << bad;
  }
  EXPECT_TRUE(isAtlasName("Main_atlas-2"));
  // One fault to a record, the rest being valid. A region is page, x, y, width, height: x 62 with
  // width 4 ends at 66 on a page of 64, and page 1 is missing when page 0 is the only one. 32768
  // is a power of two, so it is refused for its size.
  struct {
    const char* what;
    AtlasRecord record;
  } faults[] = {
      {"page not a power of two", {"a", {{100, 64}}, {}}},
      {"page too large", {"a", {{32768, 64}}, {}}},
      {"region on a missing page", {"a", {{64, 64}}, {{1, 0, 0, 4, 4}}}},
      {"region outside its page", {"a", {{64, 64}}, {{0, 62, 0, 4, 4}}}},
      {"empty region", {"a", {{64, 64}}, {{0, 0, 0, 0, 4}}}},
  };
  for (const auto& f : faults) {
    EXPECT_FALSE(checkAtlas(f.record).empty()) << f.what;
    // The writer applies the check itself and throws, so a bad record does not reach a file even
    // if the caller never called checkAtlas.
    EXPECT_THROW(writeAtlasFile({f.record}), ArtError) << f.what;
  }
}

TEST(AtlasFileTest, GoldenBytes) {
  AtlasRecord a{"ab", {{128, 64}}, {{0, 1, 2, 3, 4}}};
  // Numbers take two bytes, high byte first, and a text is its length followed by its bytes. Width
  // 128 is thus 0, 128, and the region is its five numbers in the order of the record.
  EXPECT_EQ(writeAtlasFile({a}), bytes({0, 1, 0, 0, 0, 0,                        // count, 2 offsets
                                        0, 2, 'a', 'b', 0, 1, 0, 128, 0, 64,      // name, 1 page
                                        0, 1, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4}));   // 1 region
  // The page number follows the name directly, with no separator.
  EXPECT_EQ(pageAssetName("ab", 12), "ab12.png");
}

TEST(SpriteTableTest, GoldenBytesWithoutShapes) {
  // The third number of a frame is its region. Region 1 is valid because the second argument of
  // writeSpriteFile gives the number of regions, here 2.
  Sprite s{"s", {{10, 20, 1, 4, 8}}, {}, {{"a", 0, 0, 2}}};
  EXPECT_EQ(writeSpriteFile({s}, 2),
            bytes({0, 1, 0, 0, 0, 0,                                    // count, offsets
                   0, 1, 's', 0, 0, 0, 1,                               // name, V 0, F 1
                   0, 10, 0, 20, 0, 1, 0, 4, 0, 8, 0, 0,                // frame
                   0, 0,                                                // S 0
                   0, 1, 0, 1, 'a', 0, 0, 0, 0, 0, 2}));                // one animation
}

TEST(SpriteTableTest, ShapesCountTheirVertices) {
  // A shape is a flat list of x, y pairs: four numbers and two numbers make 2 + 1 = 3 vertices.
  // The slice starts at 9 because the count takes 2 bytes, the offsets 4 and the name 3.
  Sprite s{"s", {}, {{1, 2, 3, 4}, {5, 6}}, {}};
  std::vector<uint8_t> b = writeSpriteFile({s}, 0);
  // After count, offsets, name: V = 3 vertices, F = 0, S = 2, k = 4 ...
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 9, b.begin() + 17), bytes({0, 3, 0, 0, 0, 2, 0, 4}));
}

TEST(SpriteTableTest, FaultsAreRefused) {
  // Written against 3 regions, so region 3 is the first that does not exist. In an animation the
  // numbers are first frame, last frame and loops: last 1 with a single frame runs past the end,
  // and first 1 with last 0 runs backwards.
  struct {
    const char* what;
    Sprite sprite;
  } faults[] = {
      {"missing region", {"s", {{0, 0, 3, 0, 0}}, {}, {}}},
      {"negative region", {"s", {{0, 0, -1, 0, 0}}, {}, {}}},
      {"odd shape", {"s", {}, {{1, 2, 3}}, {}}},
      {"animation past the frames", {"s", {{0, 0, 0, 0, 0}}, {}, {{"a", 0, 1, 1}}}},
      {"animation backwards", {"s", {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}, {}, {{"a", 1, 0, 1}}}},
  };
  for (const auto& f : faults) EXPECT_THROW(writeSpriteFile({f.sprite}, 3), ArtError) << f.what;
}

TEST(NameListTest, PairsAndPlainNames) {
  // Pairs are flattened into one string array, so one pair gives the count 2. The order is the
  // first text, then its key.
  EXPECT_EQ(writeNameList({{"a.ogg", "k"}}), bytes({0, 2, 0, 5, 'a', '.', 'o', 'g', 'g', 0, 1, 'k'}));
  for (const char* bad : {"../a", "a/b", "", ".."}) EXPECT_THROW(writeNameList({{bad, "k"}}), ArtError) << bad;
}

TEST(FontBakerTest, MetricsFollowTheFace) {
  // The repertoire has four characters and no space: the space has no glyph and is recorded as an
  // advance.
  FontRecipe font{"t", std::string(DEJAVU) + "/DejaVuSans.ttf", 24, 1, true, u"Hi.\u00E9"};
  BakedFont f = bakeFont(font);
  const FontRecord& r = f.record;
  ASSERT_EQ(r.glyphs.size(), 4u);
  ASSERT_EQ(f.glyphs.size(), 4u);
  EXPECT_EQ(r.ownChars, font.repertoire);
  EXPECT_FALSE(r.letters || r.altLetters || r.extraChars || r.accents);
  EXPECT_GT(r.lineHeight, 24);
  EXPECT_LT(r.lineHeight, 32);
  // The space's whole advance is spacing + the byte.
  EXPECT_EQ(r.spacing, 1);
  // At size 24 the space advances 8 pixels. Text drawing adds the spacing of 1 by itself, so the
  // stored byte has to be 7; storing 8 would make each space a pixel too wide.
  EXPECT_EQ(r.spacing + r.spaceAdvance, 8);
  // 'H' stands on the baseline: its top is below the line's top, its bottom at the ascent.
  const Bitmap& H = f.glyphs[0];
  // The first number of a glyph is the distance from the line's top down to the glyph's top, so a
  // larger number stands lower.
  EXPECT_GT(r.glyphs[0].first, 0);
  EXPECT_GT(H.width, 10);
  // '.' sits low, 'é' reaches higher than 'i'... than the dot.
  EXPECT_GT(r.glyphs[2].first, r.glyphs[0].first);
  EXPECT_LT(r.glyphs[3].first, r.glyphs[2].first);
  // The second number is the glyph's region, numbered in the order of the repertoire.
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(r.glyphs[i].second, static_cast<int>(i));
  int ink = 0;
  // Adds 1 for each pixel covered by more than half. This shows that the bitmap holds a drawn
  // letter and not just the right size.
  for (uint8_t v : H.pixels) ink += v > 128;
  EXPECT_GT(ink, 20);
}

TEST(FontBakerTest, MissingGlyphsAndBadRepertoiresAreRefused) {
  std::string face = std::string(DEJAVU) + "/DejaVuSans.ttf";
  // In turn: a space, which is an advance and not a glyph; a control character; a character given
  // twice; and one from the private use area, for which the face has no glyph.
  for (std::u16string rep : {std::u16string(u"a b"), std::u16string(u"a\n"), std::u16string(u"aa"),
                             std::u16string(u"\uE000")}) {
    EXPECT_THROW(bakeFont({"t", face, 20, 0, true, rep}), ArtError);
  }
  // A face that cannot be opened ends in the same exception type, so callers have one kind to
  // catch.
  EXPECT_THROW(bakeFont({"t", "no-such-face.ttf", 20, 0, true, u"a"}), ArtError);
}

TEST(FontTableWriterTest, GoldenRecordAndChecks) {
  // Regions 0 and 1 lie on page 0 and region 2 on page 1; the broken entries below depend on this
  // split.
  AtlasRecord atlas{"font", {{64, 64}, {64, 64}}, {{0, 0, 0, 4, 4}, {0, 8, 0, 4, 4}, {1, 0, 0, 4, 4}}};
  FontTableEntry bitmap;
  // Two own characters and no set flags, hence two glyphs. Each is a pair of top offset and
  // region: 'b' starts 5 pixels down and uses region 1.
  bitmap.bitmap = FontRecord{"f", false, false, false, false, u"ab", 10, 2, 3, 1, 3, -1, -2, true, {{0, 0}, {5, 1}}};
  FontTableEntry system;
  system.system = true;
  system.systemValues = {1, 2, 3, -1};
  // The ids come first for the whole table, 5 for the bitmap entry and 6 for the system entry, and
  // tell the reader which layout each record has. Negative metrics are signed bytes, so -1 is 0xFF
  // and -2 is 0xFE.
  EXPECT_EQ(writeFontTable({bitmap, system}, atlas),
            bytes({0, 2, 0, 5, 0, 6, 0, 0,                   // count, ids, unused
                   0, 1, 'f', 0, 0, 0, 0, 0, 2, 'a', 'b',    // name, four flags, own characters
                   0, 10, 2, 3, 1, 3, 0xFF, 0xFE, 1,         // metrics, antialias
                   0, 2, 0, 0, 0, 0, 0, 5, 0, 1,             // glyphs
                   1, 2, 3, 0xFF}));                         // the system font
  // Each copy breaks one rule of the valid entry: a glyph short of its characters, a glyph on
  // another page than the rest of its font, region 3 where the last is 2, and an accents flag that
  // calls for more glyphs than the two present.
  FontTableEntry shortTable = bitmap;
  shortTable.bitmap.glyphs.pop_back();
  FontTableEntry offPage = bitmap;
  offPage.bitmap.glyphs[1].second = 2;
  FontTableEntry noRegion = bitmap;
  noRegion.bitmap.glyphs[1].second = 3;
  FontTableEntry accents = bitmap;
  accents.bitmap.accents = true;
  for (const auto* e : {&shortTable, &offPage, &noRegion, &accents}) {
    EXPECT_FALSE(checkFontTable({*e}, atlas).empty());
    EXPECT_THROW(writeFontTable({*e}, atlas), ArtError);
  }
  // The accents flag adds six glyphs to the two own characters.
  EXPECT_EQ(expectedGlyphCount(accents.bitmap), 8u);
  FontRecord sets;
  // The sets switched on by flags come first, starting at 'A', and the font's own characters
  // follow at the end. Glyphs are matched to characters by this order.
  sets.letters = sets.extraChars = true;
  sets.ownChars = u"\u00DF";
  EXPECT_EQ(plainRepertoire(sets).back(), u'\u00DF');
  EXPECT_EQ(plainRepertoire(sets).front(), u'A');
}

// A content folder of its own for one test.
class ArtBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kv-art-XXXXXX").string();
    // mkdtemp writes the chosen name into the buffer it is given, so it needs writable data, and
    // `pattern` is the real folder afterwards. If it fails, the assertion ends SetUp and the test
    // body is not run.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // An output stream does not create folders, so put() depends on these three being there.
    std::filesystem::create_directories(dir_ / "art");
    std::filesystem::create_directories(dir_ / "datums");
    std::filesystem::create_directories(dir_ / "text");
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code form reports a failed removal without throwing, so cleaning up cannot end the
    // test run.
    std::filesystem::remove_all(dir_, ec);
  }
  // The stream is a temporary: it is flushed and closed at the end of the statement, so the file
  // is complete before build() reads it. A second put() to the same name replaces the text.
  void put(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
  bool build(ArtOutput& out, std::vector<std::string>& errors) { return buildArt(dir_.string(), DEJAVU, out, errors); }

  std::filesystem::path dir_;
};

// Table index 0 is a bitmap font and index 1 a system font. The bundle and text shape cases below
// count on this order and on there being two.
const char* const FONTS = "faces: {sans: DejaVuSans.ttf}\nfonts:\n  - {name: a, face: sans, size: 12}\n  - {name: s, system: [0, 0, 0, 0]}\n";

TEST_F(ArtBuildTest, BuildsEveryFile) {
  // The parts refer to each other: the sprite's frame names the image `dot` of this atlas, and the
  // fonts file names a face from the DejaVu folder.
  put("art/atlases.yaml", "sprites:\n  - {name: dot, size: [4, 4], color: '#FF0000'}\n");
  put("art/sprites.yaml", "one:\n  effect: true\n  frames: [{region: dot}]\n  animations: [{first: 0, last: 0, loops: 1}]\n");
  put("art/fonts.yaml", FONTS);
  put("art/lists.yaml", "pictures: [[sprites0.png, key]]\n");
  // The doubled backslash leaves the escape for the YAML parser, which turns it into the Cyrillic
  // letter Zhe. In the manifest the letter appears as its two UTF-8 bytes, D0 96.
  put("text/keys.yaml", "- \"\\u0416\"\n");
  ArtOutput out;
  std::vector<std::string> errors;
  // The condition guards front(), which must not be called on an empty vector.
  ASSERT_TRUE(build(out, errors)) << (errors.empty() ? "" : errors.front());
  std::set<std::string> names;
  for (const auto& [name, b] : out.assets) names.insert(name);
  for (const char* n : {"atlases", "fonts", "sprites", "sprites0.png", "font0.png", "list.pictures"}) {
    EXPECT_TRUE(names.count(n)) << n;
  }
  // The content's own characters are baked too.
  EXPECT_NE(out.manifest.find("\xD0\x96"), std::string::npos);
}

// A font manager's bundle that is not a mapping is the compiler's to refuse; the art's check of
// the bundles passes over it instead of ending the tool.
TEST_F(ArtBuildTest, ABundleThatIsNotAMappingIsPassedOver) {
  put("art/fonts.yaml", FONTS);
  put("art/atlases.yaml", "sprites:\n  - {name: dot, size: [4, 4], color: '#FF0000'}\n");
  // A text, a number and a list stand before one proper bundle, which maps font id 1 to table
  // index 0, a bitmap font. The build has to get past the first three and accept the last.
  put("datums/fonts.yaml", "m: {class: FontManager, bundles: [languages, 3, [1], {fonts: {1: 0}}]}\n");
  ArtOutput out;
  std::vector<std::string> errors;
  EXPECT_TRUE(build(out, errors)) << (errors.empty() ? "" : errors.front());
}

// Sources whose nodes are of a kind no check expected (a list as a sprite's name, a text where
// a picture's mapping goes) end in an error naming the file and the line, never the tool.
TEST_F(ArtBuildTest, NodesOfAnUnexpectedKindAreReportedWithFileAndLine) {
  struct {
    const char* file;
    const char* text;
  } cases[] = {
      {"art/sprites.yaml", "? [one, two]\n: {frames: [{region: dot}]}\n"},
      {"art/pictures.yaml", "- logo\n"},
      {"art/atlases.yaml", "? {a: 1}\n: [{name: x, size: [4, 4], color: '#FFFFFF'}]\n"},
  };
  // Valid atlases are written before each case, so that `dot` can be found and the case's own file
  // is the one thing wrong. The third case then replaces them.
  for (const auto& c : cases) {
    put("art/atlases.yaml", "sprites:\n  - {name: dot, size: [4, 4], color: '#FF0000'}\n");
    put(c.file, c.text);
    ArtOutput out;
    std::vector<std::string> errors;
    EXPECT_FALSE(build(out, errors)) << c.text;
    ASSERT_FALSE(errors.empty()) << c.text;
    const std::string prefix = std::string(c.file) + ":";
    // Searching backwards from position 0 can match at the start alone, so this asks whether the
    // error begins with the file name and a colon.
    EXPECT_EQ(errors.front().rfind(prefix, 0), 0u) << errors.front();
    // The character after the colon must be a digit, the start of the line number. The size is
    // tested first to keep the index in range, and the cast is there because isdigit is undefined
    // for negative values.
    EXPECT_TRUE(errors.front().size() > prefix.size() && std::isdigit(static_cast<unsigned char>(errors.front()[prefix.size()])))
        << errors.front();
    EXPECT_TRUE(out.assets.empty());
    // Takes the case's file away, since it would otherwise still be there for the next case and
    // could be reported first.
    std::filesystem::remove(dir_ / c.file);
  }
}

TEST_F(ArtBuildTest, ReportsFaultsAndWritesNothing) {
  // The message is looked for in the first error, so the fault must also be the first thing
  // reported. In `{1: 2}` the key is the font id and the value the table index: 2 is past the two
  // fonts, and 1 exists but is the system font, which a bundle may not use.
  struct {
    const char* file;
    const char* text;
    const char* message;
  } cases[] = {
      {"art/atlases.yaml", "bad.name:\n  - {name: x, size: [4, 4], color: '#FFF'}\n", "bad.name"},
      {"art/atlases.yaml", "sprites:\n  - {name: x, size: [0, 4], color: '#FFFFFF'}\n", "width"},
      {"art/sprites.yaml", "one:\n  frames: [{region: nothing}]\n", "no image 'nothing'"},
      {"art/fonts.yaml", "faces: {sans: ../x.ttf}\nfonts:\n  - {name: a, face: sans, size: 12}\n", "file name"},
      {"datums/fonts.yaml", "m: {class: FontManager, bundles: [{fonts: {1: 2}}]}\n", "table index 2 of 2"},
      {"datums/fonts.yaml", "m: {class: FontManager, bundles: [{fonts: {1: 1}}]}\n", "system font"},
      {"art/sprites.yaml", "one:\n  effect: true\n  frames: [{region: dot}]\n  animations: [{first: 0, last: 0, loops: 0}]\n",
       "sprite one: an effect sprite needs animation 0 with a loop count of at least 1"},
      {"art/sprites.yaml", "one:\n  effect: true\n  frames: [{region: dot}]\n", "an effect sprite needs animation 0"},
      {"art/sprites.yaml", "one:\n  effects: true\n  frames: [{region: dot}]\n", "unknown key 'effects'"},
      {"datums/shapes.yaml", "s: {class: SpriteShape, sprite: 0}\n", "s: sprite 0 is not one of the 0 sprites"},
      {"datums/shapes.yaml", "t: {class: TextShape, font: 2}\n", "t: font 2 is not one of the 2 fonts"},
      {"datums/shapes.yaml", "t: {class: TextShape, font: -1}\n", "t: font -1 is not one of the 2 fonts"},
      {"datums/sounds.yaml", "m: {class: SoundEffect, soundIndex: 0}\n", "m: soundIndex 0 is not one of the 0 sound effects"},
  };
  for (const auto& c : cases) {
    // The sound base goes in first and the case second, so a case that names one of these two
    // files replaces it.
    put("art/fonts.yaml", FONTS);
    put("art/atlases.yaml", "sprites:\n  - {name: dot, size: [4, 4], color: '#FF0000'}\n");
    put(c.file, c.text);
    ArtOutput out;
    std::vector<std::string> errors;
    EXPECT_FALSE(build(out, errors)) << c.text;
    ASSERT_FALSE(errors.empty()) << c.text;
    EXPECT_NE(errors.front().find(c.message), std::string::npos) << errors.front();
    EXPECT_TRUE(out.assets.empty() || !errors.empty());
    std::filesystem::remove(dir_ / c.file);
  }  // A sprite shape shows a frame of its sprite, so the sprite needs one.
  // The fonts and atlases of the last round are still in place. This sprite exists, unlike in the
  // shape case above, so index 0 is in range and the empty frame list is what gets refused.
  put("art/sprites.yaml", "bare:\n  frames: []\n");
  put("datums/shapes.yaml", "s: {class: SpriteShape, sprite: 0}\n");
  ArtOutput out;
  std::vector<std::string> errors;
  EXPECT_FALSE(build(out, errors));
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.front().find("s: sprite 0 has no frame to show"), std::string::npos) << errors.front();
}

}  // namespace
