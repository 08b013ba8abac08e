// Bitmap fonts: the record, measuring, glyph lookup, layout, the drawn glyphs, and a font baked
// from DejaVu drawn through the program's own font table and font manager.

#include <gtest/gtest.h>

#include "framework/core/DatumManager.h"
#include "framework/core/LC.h"
#include "framework/gfx/GeometryUtils.h"
#include "framework/gfx/GfxFixture.h"
#include "framework/text/BitmapFont.h"
#include "framework/text/BitmapFontGeometry.h"
#include "framework/text/FontManager.h"
#include "framework/util/AssetLiterals.h"
#include "native/gl/Graphics.h"
#include "support/Expect.h"
#include "support/TempAssets.h"
#include "tools/art/AtlasPacker.h"
#include "tools/art/FontBaker.h"
#include "tools/compiler/Compiler.h"
#include "tools/compiler/StreamWriter.h"

namespace {

namespace lit = kivo_literals;

// The reference is a temporary in calls such as str(u"fonts").get(), so the raw pointer stays good
// until the end of that full statement and no longer.
lang_String__ref str(std::u16string_view s) { return lang_String::fromUtf16(s); }

// The font atlas of the fixtures: one 64 x 16 page of solid regions.
//   0: 5 x 8 red   1: 6 x 8 green   2: 3 x 2 blue (an accent)   3: 8 x 8   4: 20 x 8
const std::vector<art::Region> REGIONS = {{0, 0, 0, 5, 8}, {0, 8, 0, 6, 8}, {0, 16, 0, 3, 2}, {0, 24, 0, 8, 8},
                                          {0, 40, 0, 20, 8}};
// Runs parallel to REGIONS, one colour for each region, with red in the top byte and alpha in the
// lowest. Adding a region without a colour would make fontPage read past the end.
const uint32_t COLOURS[] = {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFFFFFF, 0xFFFFFFFF};

// Paints the page pixel by pixel from REGIONS, so the image and the atlas record cannot disagree
// about where a glyph is.
art::Bitmap fontPage() {
  art::Bitmap page(64, 16, 4);
  for (size_t r = 0; r < REGIONS.size(); ++r) {
    const art::Region& g = REGIONS[r];
    for (int y = g.y; y < g.y + g.height; ++y) {
      for (int x = g.x; x < g.x + g.width; ++x) {
        uint8_t* p = page.at(x, y);
        p[0] = COLOURS[r] >> 24, p[1] = COLOURS[r] >> 16, p[2] = COLOURS[r] >> 8, p[3] = COLOURS[r];
      }
    }
  }
  return page;
}

// The page size here must equal the bitmap's in fontPage. Glyph records name a region by its
// position in REGIONS.
art::AtlasRecord fontAtlas() { return {"font", {{64, 16}}, REGIONS}; }

// spacing 1, space advance 3 (space width 4), line height 10, top offset 2, line gap 3.
art::FontRecord record(std::u16string own, std::vector<std::pair<int, int>> glyphs) {
  // Each glyph pair is a vertical offset, then a region index. The pairs follow the order of the
  // repertoire: for u"AB" with {0, 0}, {0, 1}, A takes region 0 and B region 1.
  art::FontRecord f;
  f.name = "t";
  f.ownChars = std::move(own);
  f.lineHeight = 10;
  f.topOffset = 2;
  f.lineGap = 3;
  f.spacing = 1;
  // The loaded font adds the spacing to this, so a space moves the pen by 3 + 1 = 4.
  f.spaceAdvance = 3;
  f.antialias = false;
  f.glyphs = std::move(glyphs);
  return f;
}

// "AB" on regions 0 and 1, "C" 8 wide, "D" 20 wide.
art::FontRecord plainFont() { return record(u"ABCD", {{0, 0}, {0, 1}, {0, 3}, {0, 4}}); }

// LETTERS (A on region 0, the rest 6 wide), optional other letters (all 8 wide), and the accents.
art::FontRecord setsFont(bool alt, bool accents) {
  // No characters of its own: the flags alone decide the repertoire. Glyphs must be appended as
  // letters, other letters, then accents, since a lookup finds them by position: without other
  // letters the first accent is glyph 26.
  art::FontRecord f = record(u"", {});
  f.letters = true;
  f.altLetters = alt;
  f.accents = accents;
  for (size_t i = 0; i < lit::LETTERS.size(); ++i) f.glyphs.emplace_back(0, i == 0 ? 0 : 1);
  if (alt) {
    for (size_t i = 0; i < lit::ALT_LETTERS.size(); ++i) f.glyphs.emplace_back(0, 3);
  }
  if (accents) {
    // The vertical offset of 5 is there to be ignored: AccentsCentreOverTheirBase would see the
    // accent move if composing used it.
    for (int m = 0; m < lit::ACCENT_COUNT; ++m) f.glyphs.emplace_back(5, 2);
  }
  return f;
}

// Goes through the tool's own writer, which checks the records against the atlas, so malformed
// fonts have to be written another way.
std::vector<uint8_t> fontTable(const std::vector<art::FontRecord>& fonts) {
  std::vector<art::FontTableEntry> entries;
  for (const auto& f : fonts) entries.push_back({false, f, {}});
  return art::writeFontTable(entries, fontAtlas());
}

// The atlas is loaded first because loading fonts without one throws. No page image is stored
// here, which is enough for measuring and lookup; tests that draw store it beforehand through
// BitmapTextTest::load.
void loadFonts(const kv_test::TempAssets& assets, const std::vector<art::FontRecord>& fonts) {
  assets.put("atlases", art::writeAtlasFile({fontAtlas()}));
  assets.put("fonts", fontTable(fonts));
  kivo_Atlas::load(str(u"atlases").get());
  kivo_Font::loadAll(str(u"fonts").get());
}

// The pointer is borrowed from the static font table and must be fetched again after a reload. It
// is null when the entry is another kind of font.
kivo_BitmapFont* bitmap(int32_t i) { return dynamic_cast<kivo_BitmapFont*>((*kivo_Font::fonts)[i].get()); }

class BitmapFontTest : public ::testing::Test {
 protected:
  // Fonts, atlases and the antialias switch are static, so whatever is left set would leak into
  // the next test.
  void TearDown() override {
    kivo_Font::fonts = nullptr;
    kivo_Atlas::atlases = nullptr;
    kivo_BitmapFont::forceAntialias = false;
  }
  kv_test::TempAssets assets;
};

TEST_F(BitmapFontTest, ReadsTheRecordByteByByte) {
  art::FontRecord f = plainFont();
  // Negative offsets show that these fields are read back as signed values.
  f.accentOffsetX = -1;
  f.accentOffsetY = -2;
  loadFonts(assets, {f});
  kivo_BitmapFont* font = bitmap(0);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->name->view(), u"t");
  EXPECT_FALSE(font->hasLetters || font->hasAltLetters || font->hasExtraChars || font->hasAccents);
  EXPECT_EQ(font->chars->view(), u"ABCD");
  EXPECT_EQ(font->plainGlyphCount, 4);
  EXPECT_EQ(font->lineHeight, 10);
  EXPECT_EQ(font->topOffset, 2);
  EXPECT_EQ(font->lineGap, 3);
  EXPECT_EQ(font->spacing, 1);
  EXPECT_EQ(font->spaceWidth, 4);
  EXPECT_EQ(font->accentOffsetX, -1);
  EXPECT_EQ(font->accentOffsetY, -2);
  EXPECT_FALSE(font->antialias);
  // A font's height counts the gap to the next line: 2 + 10 + 3 = 15. A laid out single line
  // leaves the gap out and is 12 high.
  EXPECT_EQ(font->getHeight(), 15);
  // Two ints for each of the four glyphs.
  EXPECT_EQ(font->glyphs->length, 8);
  // The record itself says no antialiasing, so a true value after the reload can only come from
  // the switch.
  kivo_BitmapFont::forceAntialias = true;
  kivo_Font::loadAll(str(u"fonts").get());
  EXPECT_TRUE(bitmap(0)->antialias);
}

TEST_F(BitmapFontTest, RepertoireOfTheSetsAndTheirGlyphs) {
  loadFonts(assets, {setsFont(false, true), setsFont(true, false)});
  kivo_BitmapFont* f = bitmap(0);
  EXPECT_EQ(f->plainGlyphCount, 26);
  // With no other letters, the characters are the 26 letters followed by the accented ones, and
  // the list ends where the other accented letters would start.
  EXPECT_EQ(f->altAccentStart, 26 + static_cast<int32_t>(lit::ACCENTED_LETTERS.size()));
  EXPECT_EQ(f->chars->length(), f->altAccentStart);
  // A glyph code is -1 for a missing character and -2 for a space. Otherwise the low 16 bits hold
  // the base glyph and the high 16 the accent glyph, 0 meaning no accent. E acute is base 4 with
  // accent glyph 27: 27 * 65536 + 4 = 1769476.
  struct {
    int font;
    char16_t ch;
    bool substitute;
    int32_t glyph;
  } cases[] = {
      {0, u' ', false, -2},
      {0, u'\u00A0', true, -2},
      {0, u'A', false, 0},
      {0, u'a', false, -1},
      {0, u'a', true, 0},                           // the other letter drawn as its counterpart
      {0, u'\u00C0', false, 0 | (26 + 0) << 16},     // A grave: A and accent 0
      {0, u'\u00C9', false, 4 | (26 + 1) << 16},     // E acute
      {0, u'\u00E9', true, 4 | (26 + 1) << 16},      // e acute, substituted
      {0, u'\u00E9', false, -1},
      {1, u'a', false, 26},
      {1, u'\u00C0', false, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bitmap(c.font)->findGlyph(c.ch, c.substitute), c.glyph) << c.font << " " << static_cast<int>(c.ch);
  }
}

TEST_F(BitmapFontTest, MeasuresAsTheLayoutAdvances) {
  // The no-break space gets a real glyph 8 wide. Drawn as a glyph it would make the text 5 + 1 + 8
  // + 1 + 6 = 21 wide; treated as a space it gives 15.
  art::FontRecord nbsp = record(u"AB\u00A0", {{0, 0}, {0, 1}, {0, 3}});
  loadFonts(assets, {plainFont(), nbsp, setsFont(false, true), setsFont(true, false)});
  struct {
    int font;
    std::u16string_view text;
    int32_t width;
  } cases[] = {
      {0, u"A B", 15},          // 5 + (1 + 3) + 6: no spacing after a space
      {0, u"AB", 12},           // 5 + 1 + 6
      {0, u"AxB", 12},          // a missing character keeps the pending spacing
      {0, u"A\nB", 12},         // measuring does not break lines
      {0, u"", 0},
      {0, u"  ", 8},
      {1, u"A\u00A0B", 15},     // a no-break space is a space even in the repertoire
      {2, u"aA", 11},           // substituted: 5 + 1 + 5
      {2, u"\u00C0", 5},        // composed: the base's width
      {3, u"aA", 14},           // both sets: 8 + 1 + 5
  };
  for (const auto& c : cases) {
    kivo_Font* f = (*kivo_Font::fonts)[c.font].get();
    // Strings and text buffers are measured by separate calls, which must agree for the same
    // characters.
    EXPECT_EQ(f->stringWidth(str(c.text).get()), c.width) << c.font;
    kivo_TextBuffer__ref b = new kivo_TextBuffer(str(c.text).get());
    EXPECT_EQ(f->textBufferWidth(b.get()), c.width) << c.font;
  }
  kivo_Font* f = (*kivo_Font::fonts)[0].get();
  // The arguments are a start and a count: one character from index 1 is A, 5 wide. A range
  // running past the end throws instead of being cut short.
  EXPECT_EQ(f->substringWidth(str(u"xAB").get(), 1, 1), 5);
  KV_EXPECT_THROW(f->substringWidth(str(u"AB").get(), 1, 5), lang_IndexOutOfBoundsException);
}

TEST_F(BitmapFontTest, RefusesRecordsItCannotDrawFrom) {
  // Each record breaks one rule: three characters with two glyphs, accents promised with only the
  // 26 letter glyphs present, and region 9 in an atlas whose regions end at 4.
  struct {
    const char* what;
    art::FontRecord font;
  } cases[] = {
      {"glyph table shorter than the repertoire", record(u"ABC", {{0, 0}, {0, 1}})},
      {"no accent glyphs", [] { auto f = setsFont(false, false); f.accents = true; return f; }()},
      {"region beyond the atlas", record(u"A", {{0, 9}})},
  };
  assets.put("atlases", art::writeAtlasFile({fontAtlas()}));
  kivo_Atlas::load(str(u"atlases").get());
  for (const auto& c : cases) {
    // Without the table's checks: the tool itself refuses these.
    contentc::StreamWriter w;
    w.writeShort(1);
    w.writeShort(5);
    w.writeShort(0);
    art::writeFontRecord(w, c.font);
    assets.put("fonts", w.bytes());
    KV_EXPECT_THROW(kivo_Font::loadAll(str(u"fonts").get()), lang_IllegalStateException);
    // A refused record publishes no font table, not even a partial one.
    EXPECT_EQ(kivo_Font::fonts, nullptr) << c.what;
  }
  // This font is well formed, so the exception comes from the absent atlas alone.
  kivo_Atlas::atlases = nullptr;
  assets.put("fonts", fontTable({plainFont()}));
  KV_EXPECT_THROW(kivo_Font::loadAll(str(u"fonts").get()), lang_IllegalStateException);
}

// Adds a drawing surface and the page image to the font fixtures, so that layouts can be checked
// both as numbers and as pixels.
class BitmapTextTest : public kv_test::GfxFixture {
 protected:
  // The static tables, shared vertex blocks and quad indices outlive a test, so they are let go
  // before the base fixture's own teardown.
  void TearDown() override {
    kivo_Font::fonts = nullptr;
    kivo_Atlas::atlases = nullptr;
    kivo_FontManager::current = nullptr;
    kivo_BitmapFontGeometry::vertexBlocks = nullptr;
    kivo_util_GeometryUtils::releaseQuadIndices();
    GfxFixture::TearDown();
  }
  void load(const std::vector<art::FontRecord>& fonts) {
    // The image must be stored under the atlas name followed by the page number, here "font" and
    // 0.
    assets.put("font0.png", art::encodePng(fontPage()));
    loadFonts(assets, fonts);
  }
  // Lays the text out at once, which overwrites the shared scratch that quadInt reads. The local
  // reference keeps the geometry alive until the returned one is made from the raw pointer.
  kivo_BitmapFontGeometry__ref text(int32_t font, std::u16string_view s, int32_t flags = 0) {
    kivo_TextGeometry__ref g = (*kivo_Font::fonts)[font]->createGeometry();
    auto* b = dynamic_cast<kivo_BitmapFontGeometry*>(g.get());
    kivo_TextGeometry::setTextFromString(b, str(s).get(), flags);
    return b;
  }
  // Int k of the last layout's quads.
  static int32_t quadInt(int32_t k) { return (*kivo_BitmapFont::quadScratch(0))[k]; }

  kv_test::TempAssets assets;
};

TEST_F(BitmapTextTest, CentredLinesStartAtTheirOffsets) {
  load({plainFont()});
  kivo_BitmapFontGeometry__ref g = text(0, u"C\nD", kivo_TextGeometry::ANCHOR_HCENTER);
  EXPECT_EQ(g->getWidth(), 20);
  EXPECT_EQ(g->getHeight(), 25);  // 2 + (10 + 3) + 10
  // Six indices a quad, two quads; the line break makes none.
  EXPECT_EQ(g->getIndexCount(), 12);
  // Line one (8 wide) starts at -4, line two (20 wide) at -10; shifted by 10.
  EXPECT_EQ(quadInt(0), 6 << 16);
  // Positions are 16.16 fixed point. A quad takes 16 ints, four for each corner, so int 16 begins
  // the second glyph and int 16 + 4 is the x of its next corner.
  EXPECT_EQ(quadInt(1), 2 << 16);
  EXPECT_EQ(quadInt(16), 0);
  // The second line's top: 2 + 10 + 3 = 15.
  EXPECT_EQ(quadInt(17), 15 << 16);
  EXPECT_EQ(quadInt(16 + 4), 20 << 16);
  kivo_BitmapFontGeometry__ref empty = text(0, u"");
  EXPECT_EQ(empty->getWidth(), 0);
  // An empty text still has the height of one line, 2 + 10.
  EXPECT_EQ(empty->getHeight(), 12);
  EXPECT_EQ(empty->getIndexCount(), 0);
  EXPECT_EQ(text(0, u"AB  ")->getWidth(), 12) << "trailing spaces do not widen";
}

TEST_F(BitmapTextTest, AccentsCentreOverTheirBase) {
  art::FontRecord f = setsFont(false, true);
  f.accentOffsetX = 1;
  load({f});
  // A grave: base A (5 wide, region 0), accent (3 x 2, y offset ignored) half a pixel right.
  kivo_BitmapFontGeometry__ref g = text(0, u"\u00C0");
  EXPECT_EQ(g->getIndexCount(), 12);
  EXPECT_EQ(g->getWidth(), 5);
  // The offset of 1 plus half the difference in widths, (5 - 3) / 2 = 1, puts the accent at x = 2.
  EXPECT_EQ(quadInt(16), (0 + 1) * 65536 + (5 - 3) * 32768);
  // Comes to -1, so the accent rises one pixel above the text's origin.
  EXPECT_EQ(quadInt(17), (0 - 1 + 2 + 0 - 2) * 65536);
  kivo_BitmapFontGeometry__ref e = text(0, u"\u00C9");  // E: 6 wide, odd difference
  // Halving in fixed point keeps the half pixel: 1 + (6 - 3) / 2 = 2.5. The scratch now holds the
  // layout of E acute, so the earlier quads can no longer be read.
  EXPECT_EQ(quadInt(16), 65536 + 3 * 32768);
  EXPECT_EQ(e->getWidth(), 6);
}

TEST_F(BitmapTextTest, GlyphsDrawAtTheirAnchors) {
  load({plainFont()});
  // The box of "AB" is 12 x 12 and its glyphs start 2 below the top. Right and bottom at (60, 60)
  // therefore gives left 60 - 12 = 48 and top 60 - 12 + 2 = 50. Where horizontal centre and right
  // are both set, centre wins.
  struct {
    int32_t x, y, anchor, left, top;
  } cases[] = {{10, 20, 0, 10, 22},
               {32, 20, kivo_TextGeometry::ANCHOR_HCENTER, 26, 22},
               {32, 20, kivo_TextGeometry::ANCHOR_HCENTER | kivo_TextGeometry::ANCHOR_RIGHT, 26, 22},
               {60, 60, kivo_TextGeometry::ANCHOR_RIGHT | kivo_TextGeometry::ANCHOR_BOTTOM, 48, 50},
               {30, 30, kivo_TextGeometry::ANCHOR_VCENTER, 30, 26}};
  kivo_BitmapFontGeometry__ref g = text(0, u"AB");
  ASSERT_EQ(g->getWidth(), 12);
  ASSERT_EQ(g->getHeight(), 12);
  for (const auto& c : cases) {
    g3d->clear(0xFF000000);
    g->drawAt(c.x, c.y, c.anchor);
    SCOPED_TRACE(c.anchor);
    // The samples sit on both sides of each edge, so a shift of one pixel fails: A covers columns
    // 0 to 4 and B columns 6 to 11, both in rows 0 to 7.
    EXPECT_EQ(gl.pixel(c.left, c.top), 0xFF0000u);
    EXPECT_EQ(gl.pixel(c.left + 4, c.top + 7), 0xFF0000u);
    EXPECT_EQ(gl.pixel(c.left + 5, c.top), 0u) << "the spacing";
    EXPECT_EQ(gl.pixel(c.left + 6, c.top), 0x00FF00u);
    EXPECT_EQ(gl.pixel(c.left + 11, c.top + 7), 0x00FF00u);
    EXPECT_EQ(gl.pixel(c.left + 12, c.top), 0u);
    EXPECT_EQ(gl.pixel(c.left, c.top - 1), 0u);
    EXPECT_EQ(gl.pixel(c.left, c.top + 8), 0u);
  }
  // Under a transform, about the anchor: the centre of "AB" lands on (32, 32).
  g3d->clear(0xFF000000);
  kivo_Transform2D__ref t = new kivo_Transform2D();
  g->setColor(0xFFFFFFFF);
  g->drawTransformed(32, 32, kivo_TextGeometry::ANCHOR_HCENTER | kivo_TextGeometry::ANCHOR_VCENTER, t.get());
  // The box starts at 32 - 6 = 26 both ways, and the top offset puts the first glyph row at 28.
  EXPECT_EQ(gl.pixel(26, 28), 0xFF0000u);
  EXPECT_EQ(gl.pixel(37, 28), 0x00FF00u);
  g->setColorPremultiplied(static_cast<int32_t>(0x80FF0000), true);
  // Red 0xFF scaled by alpha 0x80 becomes 0x80; with the second argument true the stored alpha is
  // 0.
  EXPECT_EQ(static_cast<uint32_t>(g->getColor()), 0x00800000u);
}

TEST_F(BitmapTextTest, RangesGrowInPowersOfTwoAndNeverShrink) {
  load({plainFont()});
  kivo_BitmapFontGeometry__ref g = text(0, u"");
  EXPECT_EQ(g->getCapacity(), 0);
  // A quad takes 64 bytes: three need 192 and get 256, five need 320 and get 512. Shorter text
  // afterwards keeps the larger range.
  struct {
    std::u16string_view text;
    int32_t capacity;
  } steps[] = {{u"AAA", 256}, {u"AAAAA", 512}, {u"AAA", 512}, {u"", 512}};
  for (const auto& s : steps) {
    kivo_TextGeometry::setTextFromString(g.get(), str(s.text).get(), 0);
    EXPECT_EQ(g->getCapacity(), s.capacity);
  }
}

TEST_F(BitmapTextTest, LongTextsStopAtTheRange) {
  load({plainFont()});
  // One glyph more than the limit of 1024. The extra one is dropped from the width too: 1024 * 5 +
  // 1023 spacings = 6143.
  std::u16string longText(1025, u'A');
  kivo_BitmapFontGeometry__ref g = text(0, longText);
  EXPECT_EQ(g->getIndexCount(), 6 * kivo_BitmapFontGeometry::MAX_QUADS);
  EXPECT_EQ(g->getCapacity(), 65536);
  EXPECT_EQ(g->getWidth(), 1024 * 6 - 1);
  g->drawAt(0, 0, 0);
}

TEST_F(BitmapTextTest, ManyGeometriesDrawTheirOwnText) {
  load({plainFont()});
  std::vector<kivo_BitmapFontGeometry__ref> all;
  for (int i = 0; i < 300; ++i) all.push_back(text(0, i % 2 ? u"BB" : u"A"));
  EXPECT_NE(all[0]->getVertexBuffer(), all[299]->getVertexBuffer()) << "more than one page of ranges";
  // The first and last pairs lie in different vertex buffers, so a wrong buffer or offset would
  // show another geometry's text. Column 17 is the second B of "BB", at 10 + 6 + 1, and dark for
  // "A".
  for (int i : {0, 1, 298, 299}) {
    g3d->clear(0xFF000000);
    all[static_cast<size_t>(i)]->drawAt(10, 10, 0);
    EXPECT_EQ(gl.pixel(10, 12), i % 2 ? 0x00FF00u : 0xFF0000u) << i;
    EXPECT_EQ(gl.pixel(17, 12), i % 2 ? 0x00FF00u : 0u) << i;
  }
}

// Texts of one font page inside a batch: one draw call for all of them, the same pixels as one
// indexed draw each, the filter switch between sharp and smooth text kept in its place.
TEST_F(BitmapTextTest, TextsOfOnePageShareTheFramesBatch) {
  art::FontRecord sharp = plainFont();
  art::FontRecord smooth = plainFont();
  smooth.antialias = true;
  load({sharp, smooth});
  std::vector<kivo_BitmapFontGeometry__ref> lines;
  for (int i = 0; i < 12; ++i) {
    lines.push_back(text(i == 7 ? 1 : 0, i % 2 ? u"AB\nBA" : u"BAA"));
    // Every third line is half transparent. Since lines overlap, drawing them in another order
    // would change the pixels.
    lines.back()->setColorPremultiplied(i % 3 ? -1 : static_cast<int32_t>(0x80FFFFFFu), false);
  }
  kivo_Transform2D__ref t = new kivo_Transform2D();
  t->setRotationScale(56756, 32768, 98304, 98304);  // 30 degrees, one and a half times
  // Run twice, outside and inside a batch, so everything in it, the clear included, must be the
  // same both times.
  auto scene = [&] {
    g3d->clear(0xFF000000);
    for (int i = 0; i < 12; ++i) {
      if (i == 5) {
        lines[5]->drawTransformed(30, 20, kivo_TextGeometry::ANCHOR_HCENTER, t.get());
      } else {
        lines[static_cast<size_t>(i)]->drawAt((i * 9) % 50, (i * 5) % 56, 0);
      }
    }
  };
  // The counter keeps running, so only differences between readings mean anything.
  int64_t before = native_gl_draw_calls();
  scene();
  const std::vector<uint32_t> direct = gl.pixels();
  EXPECT_EQ(native_gl_draw_calls() - before, 12);
  before = native_gl_draw_calls();
  g3d->beginBatch();
  scene();
  g3d->endBatch();
  // The smooth line switches the page's filter and back: three runs of one page.
  EXPECT_EQ(native_gl_draw_calls() - before, 3);
  const std::vector<uint32_t> batched = gl.pixels();
  size_t differing = 0, lit = 0;
  for (size_t i = 0; i < direct.size(); ++i) {
    differing += batched[i] != direct[i];
    lit += direct[i] != 0;
  }
  EXPECT_EQ(differing, 0u);
  // Two blank frames would also match, so enough pixels must be lit for the comparison to count.
  EXPECT_GT(lit, 300u);
}

TEST_F(BitmapTextTest, FilterFollowsTheFont) {
  art::FontRecord sharp = plainFont();
  art::FontRecord smooth = plainFont();
  smooth.antialias = true;
  load({sharp, smooth});
  kivo_BitmapFontGeometry__ref a = text(0, u"A");
  a->drawAt(0, 0, 0);
  // Both fonts draw from this one texture, so its filter is whatever the last drawn text needed.
  kivo_Texture__ref texture = bitmap(0)->getPageImage()->getTexture();
  EXPECT_EQ(texture->getFilter(), kivo_Texture::NEAREST);
  // Magnified four times: nearest sampling keeps the glyph's edge hard.
  g3d->clear(0xFF000000);
  kivo_Transform2D__ref t = new kivo_Transform2D();
  t->setScale(4 << 16);
  a->draw(t.get());
  // A is 5 wide and scaled by 4, so column 19 is its last. Smooth sampling would mix in the dark
  // neighbour there.
  EXPECT_EQ(gl.pixel(19, 12), 0xFF0000u);
  kivo_BitmapFontGeometry__ref b = text(1, u"A");
  b->draw(t.get());
  EXPECT_EQ(texture->getFilter(), kivo_Texture::LINEAR);
}

TEST_F(BitmapTextTest, ABakedFontDrawsThroughTheFontManager) {
  // DejaVu Sans 20 px, baked by the tool, loaded by the program's own readers.
  art::FontRecipe recipe{"sans", std::string(art::DEJAVU_FOLDER) + "/DejaVuSans.ttf", 20, 0, true, u"HIil"};
  art::BakedFont baked = art::bakeFont(recipe);
  art::PackOptions options;
  options.extrude = false;
  options.pageChannels = 2;
  art::PackedAtlas packed = art::packAtlas("font", baked.glyphs, options);
  assets.put("font0.png", art::encodePng(packed.pages[0]));
  assets.put("atlases", art::writeAtlasFile({packed.record}));
  assets.put("fonts", art::writeFontTable({{false, baked.record, {}}}, packed.record));
  std::vector<std::string> errors;
  // The datum maps font id 3 to entry 0 of the font table, which is why getFont(3) must return the
  // baked font.
  contentc::Content content = contentc::parseContent(
      {{"pack.yaml", "resource_table: resources\n"},
       {"datums/f.yaml", "m: {class: FontManager, bundles: [{fonts: {3: 0}}]}\n"}},
      errors);
  auto compiled = contentc::compile(content, contentc::Schema::standard(), errors);
  ASSERT_TRUE(compiled);
  assets.put("resources", compiled->assets.front().second);
  // Atlas before fonts, as in loadFonts, and both before the font manager is asked for a font.
  kivo_Atlas::load(str(u"atlases").get());
  kivo_Font::loadAll(str(u"fonts").get());
  kivo_DatumManager::load(str(u"resources").get());
  kivo_Font__ref font = kivo_FontManager::getFont(3);
  ASSERT_NE(font, nullptr);
  // A lone letter measures exactly its glyph, with no spacing after it.
  EXPECT_EQ(font->stringWidth(str(u"H").get()), baked.glyphs[0].width);
  kivo_TextGeometry__ref g = font->createGeometry();
  kivo_TextGeometry::setTextFromString(g.get(), str(u"HI").get(), 0);
  g->drawAt(4, 4, 0);
  // The stems of H and I are lit; nothing beyond the text.
  auto columnLit = [&](int x) {
    for (int y = 4; y < 4 + g->getHeight(); ++y) {
      if (gl.pixel(x, y) > 0x808080u) return true;
    }
    return false;
  };
  const int hWidth = baked.glyphs[0].width;
  int lit = 0;
  for (int x = 4; x < 4 + hWidth; ++x) lit += columnLit(x);
  EXPECT_GE(lit, 4);
  // Roughly the middle of I, where its stem is; the spacing between the letters is left out of the
  // sum.
  EXPECT_TRUE(columnLit(4 + hWidth + baked.glyphs[1].width / 2));
  // One column past the text is allowed for a soft edge; everything further right must stay dark.
  for (int x = 4 + g->getWidth() + 1; x < 64; ++x) EXPECT_FALSE(columnLit(x)) << x;
  // The fixture's teardown does not cover the datum table, which only this test loads.
  kivo_Datum::table = nullptr;
}

}  // namespace
