/*
 * Renders the characters of a recipe into coverage bitmaps with their metrics, and checks and
 * writes the table that describes fonts to the program. bakeFont numbers its glyphs from 0 in
 * repertoire order, which matches the order in which packAtlas returns regions. checkFontTable
 * then compares the records with the packed atlas, so packing has to come before writeFontTable.
 */
#include "tools/art/FontBaker.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "framework/util/AssetLiterals.h"
#include "tools/compiler/StreamWriter.h"

namespace art {

namespace lit = kivo_literals;

// The glyph table follows this order of sets, so entry k of the glyphs belongs to character k of
// this string. The order differs from that of the flags in the written record.
std::u16string plainRepertoire(const FontRecord& f) {
  std::u16string chars;
  if (f.letters) chars += lit::LETTERS;
  if (f.altLetters) chars += lit::ALT_LETTERS;
  if (f.extraChars) chars += lit::EXTRA_CHARS;
  return chars + f.ownChars;
}

size_t expectedGlyphCount(const FontRecord& f) {
  // Accents add entries after the plain characters without adding to the string.
  return plainRepertoire(f).size() + (f.accents ? static_cast<size_t>(lit::ACCENT_COUNT) : 0);
}

namespace {

struct FtLibrary {
  FT_Library lib = nullptr;
  FtLibrary() {
    if (FT_Init_FreeType(&lib)) throw ArtError("FreeType cannot start");
  }
  ~FtLibrary() { FT_Done_FreeType(lib); }
};

struct FtFace {
  FT_Face face = nullptr;
  // The face stays null when opening it failed, and then there is nothing to release.
  ~FtFace() {
    if (face) FT_Done_Face(face);
  }
};

int signedByte(int v, const std::string& what, const std::string& font) {
  if (v < -128 || v > 127) throw ArtError("font " + font + ": " + what + " " + std::to_string(v) + " does not fit a byte");
  return v;
}

}  // namespace

BakedFont bakeFont(const FontRecipe& font) {
  if (font.pixelSize < 4 || font.pixelSize > 200) throw ArtError("font " + font.name + ": size outside 4..200");
  // The library is declared before the face so that the face is destroyed first; closing FreeType
  // also frees its faces, and the other order would release this one twice.
  FtLibrary ft;
  FtFace face;
  if (FT_New_Face(ft.lib, font.facePath.c_str(), 0, &face.face)) {
    throw ArtError("font " + font.name + ": the face " + font.facePath + " cannot be read");
  }
  if (FT_Set_Pixel_Sizes(face.face, 0, static_cast<FT_UInt>(font.pixelSize))) {
    throw ArtError("font " + font.name + ": the face has no size " + std::to_string(font.pixelSize));
  }
  const FT_Size_Metrics& m = face.face->size->metrics;
  // FreeType metrics are in 64ths of a pixel. Rounding outwards keeps whole pixels: an ascender of
  // 1184 (18.5) gives 19, a descender of -272 (-4.25) gives -5, and the line height becomes 24.
  const int asc = static_cast<int>(std::ceil(m.ascender / 64.0));
  const int desc = static_cast<int>(std::floor(m.descender / 64.0));
  const int height = static_cast<int>(m.height / 64);

  BakedFont out;
  FontRecord& r = out.record;
  r.name = font.name;
  // With the built-in sets left off, the own characters are the entire repertoire, so the expected
  // glyph count equals the number baked below.
  r.ownChars = font.repertoire;
  r.lineHeight = asc - desc;
  r.topOffset = 0;
  // A face whose own line distance is smaller than the rounded height gets no gap rather than a
  // negative one.
  r.lineGap = std::clamp(height - r.lineHeight, 0, 127);
  r.spacing = signedByte(font.spacing, "spacing", font.name);
  r.antialias = font.antialias;

  // The returned slot belongs to the face and is overwritten by the next load, so its values must
  // be used before another character is loaded.
  auto load = [&](char32_t ch) {
    FT_UInt index = FT_Get_Char_Index(face.face, ch);
    // Index 0 is the face's missing-glyph picture, which would otherwise be baked without notice.
    if (index == 0) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(ch));
      throw ArtError("font " + font.name + ": the face has no glyph for " + buf);
    }
    if (FT_Load_Glyph(face.face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL)) {
      throw ArtError("font " + font.name + ": a glyph cannot be rendered");
    }
    return face.face->glyph;
  };
  FT_GlyphSlot space = load(U' ');
  // An advance of 512 (8 pixels) with a spacing of 1 is stored as 7.
  r.spaceAdvance = signedByte(static_cast<int>(std::lround(space->advance.x / 64.0)) - r.spacing, "space advance", font.name);

  for (size_t i = 0; i < font.repertoire.size(); ++i) {
    char16_t ch = font.repertoire[i];
    // Each UTF-16 unit counts as one character, so half a surrogate pair could not name a glyph.
    if (ch == u' ' || ch == u'\u00A0' || ch == u'\n' || (ch >= 0xD800 && ch <= 0xDFFF)) {
      throw ArtError("font " + font.name + ": the repertoire may not hold spaces, line feeds or surrogates");
    }
    // find returns the first position, which is smaller than i when the character has occurred
    // before.
    if (font.repertoire.find(ch) != i) throw ArtError("font " + font.name + ": a character is listed twice");
    FT_GlyphSlot g = load(ch);
    const FT_Bitmap& bm = g->bitmap;
    int adv = static_cast<int>(std::lround(g->advance.x / 64.0));
    // The cell runs from the pen position to the advance and widens where the ink sticks out. With
    // bitmap_left -1, ink width 9 and advance 10 it spans -1 to 10, 11 pixels, and the first ink
    // column lands at 0.
    int left = std::min(0, g->bitmap_left);
    int right = std::max(adv, g->bitmap_left + static_cast<int>(bm.width));
    // At least 1x1, because packAtlas refuses an empty image and a glyph without ink still needs
    // its region.
    Bitmap glyph(std::max(right - left, 1), std::max(static_cast<int>(bm.rows), 1), 1);
    for (unsigned y = 0; y < bm.rows; ++y) {
      for (unsigned x = 0; x < bm.width; ++x) {
        // One-bit bitmaps hold eight pixels per byte, leftmost in the highest bit: x = 10 is byte
        // 1, shifted by 5. Rows are pitch bytes apart, which can be more than the width.
        uint8_t v = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((bm.buffer[y * bm.pitch + x / 8] >> (7 - x % 8)) & 1) * 255
                                                          : bm.buffer[y * bm.pitch + x];
        *glyph.at(static_cast<int>(x) + g->bitmap_left - left, static_cast<int>(y)) = v;
      }
    }
    // The offset runs from the top of the line down to the ink: ascender 19 and bitmap_top 14 give
    // 5. The region number holds only if these glyphs are the first images packed; otherwise the
    // caller must add the number before them.
    r.glyphs.emplace_back(asc - g->bitmap_top, static_cast<int>(i));
    out.glyphs.push_back(std::move(glyph));
  }
  return out;
}

std::vector<std::string> checkFontTable(const std::vector<FontTableEntry>& fonts, const AtlasRecord& atlas) {
  std::vector<std::string> errors;
  for (size_t i = 0; i < fonts.size(); ++i) {
    if (fonts[i].system) continue;
    const FontRecord& f = fonts[i].bitmap;
    auto fail = [&](const std::string& m) { errors.push_back("font " + std::to_string(i) + " (" + f.name + "): " + m); };
    if (f.glyphs.size() != expectedGlyphCount(f)) {
      fail(std::to_string(f.glyphs.size()) + " glyphs for " + std::to_string(expectedGlyphCount(f)) + " characters");
    }
    if (f.ownChars.find(u'\n') != std::u16string::npos) fail("a line feed is not a character of a font");
    int page = -1;
    for (size_t g = 0; g < f.glyphs.size(); ++g) {
      int region = f.glyphs[g].second;
      if (region < 0 || static_cast<size_t>(region) >= atlas.regions.size()) {
        fail("glyph " + std::to_string(g) + " uses region " + std::to_string(region) + " of " +
             std::to_string(atlas.regions.size()));
        // Stops at the first bad glyph, so one shift in the numbering does not report every glyph
        // after it.
        break;
      }
      int p = atlas.regions[static_cast<size_t>(region)].page;
      if (page < 0) page = p;
      if (p != page) {
        fail("glyph " + std::to_string(g) + " is on page " + std::to_string(p) + ", not on glyph 0's page " +
             std::to_string(page));
        break;
      }
    }
    for (int v : {f.topOffset, f.lineGap, f.spacing, f.spaceAdvance, f.accentOffsetX, f.accentOffsetY}) {
      if (v < -128 || v > 127) fail("a metric does not fit a byte");
    }
    if (f.lineHeight < 0 || f.lineHeight > 32767) fail("line height out of range");
  }
  return errors;
}

void writeFontRecord(contentc::StreamWriter& w, const FontRecord& f) {
  w.writeUTF(f.name);
  for (bool b : {f.extraChars, f.accents, f.letters, f.altLetters}) w.writeBooleanByte(b);
  w.writeUTF16(f.ownChars);
  w.writeShort(f.lineHeight);
  for (int v : {f.topOffset, f.lineGap, f.spacing, f.spaceAdvance, f.accentOffsetX, f.accentOffsetY}) w.writeByte(v);
  w.writeBooleanByte(f.antialias);
  w.writeShort(static_cast<int64_t>(f.glyphs.size()));
  for (auto [yOffset, region] : f.glyphs) {
    w.writeShort(yOffset);
    w.writeShort(region);
  }
}

std::vector<uint8_t> writeFontTable(const std::vector<FontTableEntry>& fonts, const AtlasRecord& atlas) {
  std::vector<std::string> errors = checkFontTable(fonts, atlas);
  if (!errors.empty()) throw ArtError(errors.front());
  if (fonts.size() > 32767) throw ArtError("too many fonts");
  try {
    contentc::StreamWriter w;
    w.writeShort(static_cast<int64_t>(fonts.size()));
    // The id chosen here must agree with the branch below that picks the record's layout.
    for (const FontTableEntry& e : fonts) w.writeShort(e.system ? 6 : 5);
    w.writeShort(0);
    for (const FontTableEntry& e : fonts) {
      if (e.system) {
        for (int v : e.systemValues) w.writeByte(v);
        continue;
      }
      writeFontRecord(w, e.bitmap);
    }
    return w.bytes();
  } catch (const contentc::WriteError& e) {
    // Turned into ArtError so that callers have a single error type to catch, whether the checks
    // or the writer refuse.
    throw ArtError(e.what());
  }
}

}  // namespace art
