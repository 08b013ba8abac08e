#pragma once
// The font every text is drawn with: each glyph is a region of the font atlas, a text becomes
// one textured quad per glyph (two for a composed accented letter). The repertoire is the
// built-in letter sets the record selects, then its own characters; glyph i is character i.

#include "framework/gfx/Atlas.h"
#include "framework/gfx/Image.h"
#include "framework/text/Font.h"

KV_REF(kivo_BitmapFont);
KV_REF(kivo_BitmapFontGeometry);

class kivo_BitmapFont : public kivo_Font {
  KV_CLASS(kivo_BitmapFont, kivo_Font)

 public:
  static constexpr int32_t NO_GLYPH = -1;
  static constexpr int32_t SPACE = -2;

  // The record; data the font could not draw from (no font atlas, glyph regions that do not
  // exist or lie off glyph 0's page, a glyph table shorter than the repertoire) throws
  // lang_IllegalStateException.
  void read(kivo_Resource* reader) override;
  int32_t getHeight() override { return lineHeight + topOffset + lineGap; }
  int32_t stringWidth(lang_String* s) override { return substringWidth(s, 0, s->length()); }
  int32_t substringWidth(lang_String* s, int32_t offset, int32_t length) override;
  int32_t textBufferWidth(kivo_TextBuffer* b) override { return charsWidth(b->chars(), 0, b->length()); }
  int32_t charsWidth(Array<uint16_t>* chars, int32_t offset, int32_t length) override;
  // Loads the glyphs' page when it was not loaded yet.
  kivo_TextGeometry__ref createGeometry() override;

  // -1 none, -2 a space, a plain glyph number, or base | accent << 16 for a composed letter.
  int32_t findGlyph(int32_t ch, bool substitute) const;
  static int32_t substituteChar(int32_t ch);
  // Fills the geometry with the quads of chars[offset, offset + length); at most
  // kivo_BitmapFontGeometry::MAX_QUADS quads are laid out, the rest of a longer text is cut.
  void layout(kivo_BitmapFontGeometry* geometry, Array<uint16_t>* chars, int32_t offset, int32_t length, int32_t flags);
  int32_t putGlyphQuad(Array<int32_t>* quads, int32_t q, kivo_Image* image, Array<int16_t>* rects, int32_t glyph,
                       int32_t x, int32_t y) const;
  int32_t putComposedGlyphQuads(Array<int32_t>* quads, int32_t q, kivo_Image* image, Array<int16_t>* rects,
                                int32_t base, int32_t accent, int32_t x, int32_t y) const;
  static Array<int32_t>* quadScratch(int32_t n);

  int32_t glyphWidth(int32_t glyph) const { return (*regionRects)[4 * (*glyphs)[2 * glyph + 1] + 2]; }
  kivo_Image* getPageImage() const noexcept { return pageImage.get(); }
  int32_t getSpacing() const noexcept { return spacing; }
  bool isAntialiased() const noexcept { return antialias; }

  lang_String__ref name;
  bool hasExtraChars = false;
  bool hasAccents = false;
  bool hasAltLetters = false;
  bool hasLetters = false;
  lang_String__ref ownChars;
  int32_t lineHeight = 0;
  int32_t topOffset = 0;
  int32_t lineGap = 0;
  int32_t spacing = 0;
  int32_t accentOffsetX = 0;
  int32_t accentOffsetY = 0;
  bool antialias = false;
  ArrayRef<int16_t> glyphs;
  lang_String__ref chars;
  int32_t plainGlyphCount = 0;
  int32_t altAccentStart = 0;
  kivo_Image__ref pageImage;
  ArrayRef<int16_t> regionRects;

  static const lang_String__ref LETTERS;
  static const lang_String__ref ALT_LETTERS;
  static const lang_String__ref EXTRA_CHARS;
  static const lang_String__ref ACCENTED_LETTERS;
  static const lang_String__ref ALT_ACCENTED_LETTERS;
  static const lang_String__ref ACCENTED_BASES;
  static const lang_String__ref ALT_ACCENTED_BASES;
  static const lang_String__ref ACCENT_MARKS;
  static const lang_String__ref FONT_ATLAS_NAME;
  // Set before fonts are read when the canvas is scaled: every font read then filters linearly.
  static bool forceAntialias;

 private:
  int32_t measure(const uint16_t* units, int32_t length) const;
  static ArrayRef<int32_t> quadScratchArray;
};
