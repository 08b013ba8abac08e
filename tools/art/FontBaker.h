#pragma once
// Bitmap fonts: glyphs rendered from a TrueType face with FreeType, and the font table file.
// Font table: short n, n class ids (5 bitmap, 6 system), short 0, then the n records. A bitmap
// record: name, four boolean bytes (extra characters, accents, letters, other letters), own
// characters, short line height, bytes top offset, line gap, spacing, space advance, accent x and
// y offsets, boolean byte antialias, short glyph count, then (y offset, region) shorts per glyph.

#include <array>
#include <string>
#include <vector>

#include "tools/art/AtlasPacker.h"
#include "tools/art/Bitmap.h"
#include "tools/compiler/StreamWriter.h"

namespace art {

struct FontRecord {
  std::string name;
  bool extraChars = false;
  bool accents = false;
  bool letters = false;
  bool altLetters = false;
  std::u16string ownChars;
  int lineHeight = 0;
  int topOffset = 0;
  int lineGap = 0;
  int spacing = 0;
  int spaceAdvance = 0;  // the space's advance less the spacing
  int accentOffsetX = 0;
  int accentOffsetY = 0;
  bool antialias = true;
  std::vector<std::pair<int, int>> glyphs;  // y offset, region in the font atlas
};

struct FontTableEntry {
  bool system = false;
  FontRecord bitmap;                    // when not system
  std::array<int, 4> systemValues{};    // when system
};

// The characters the built-in sets and the own characters give, plain glyphs first: what the
// program's font builds as its repertoire.
std::u16string plainRepertoire(const FontRecord& font);
// The number of glyph table entries the record must have.
size_t expectedGlyphCount(const FontRecord& font);

// Where Debian's fonts-dejavu-core puts the faces the content is baked from.
inline constexpr const char* DEJAVU_FOLDER = "/usr/share/fonts/truetype/dejavu";

struct FontRecipe {
  std::string name;
  std::string facePath;
  int pixelSize = 24;
  int spacing = 0;
  bool antialias = true;
  std::u16string repertoire;  // no U+0020, U+00A0 or U+000A: the program handles them
};

struct BakedFont {
  FontRecord record;            // all flags off; glyph i is repertoire[i] at region i of `glyphs`
  std::vector<Bitmap> glyphs;   // coverage, one channel
};

// Throws ArtError for a face that cannot be read, a character the face lacks, or metrics that do
// not fit the record.
BakedFont bakeFont(const FontRecipe& font);

// The faults of a table against the font atlas (empty when none): glyph counts against the
// repertoire, regions that do not exist, glyphs off the page of glyph 0.
std::vector<std::string> checkFontTable(const std::vector<FontTableEntry>& fonts, const AtlasRecord& fontAtlas);

// One bitmap font record, unchecked (tests write faulty records with it).
void writeFontRecord(contentc::StreamWriter& w, const FontRecord& font);

// Throws ArtError naming the first fault.
std::vector<uint8_t> writeFontTable(const std::vector<FontTableEntry>& fonts, const AtlasRecord& fontAtlas);

}  // namespace art
