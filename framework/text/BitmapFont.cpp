/*
 * Loads a font whose glyphs are regions of one shared atlas, and turns text into textured quads.
 * read builds chars, the string whose index is the glyph number, and checks the glyph table so
 * that the drawing code can index it without further tests. findGlyph maps a character to a glyph
 * or to a base and accent pair; measure and layout both rely on it and must space glyphs alike,
 * because layout centres lines by measured width. createGeometry fetches the page image and hands
 * out the geometry object that layout fills.
 */
#include "framework/text/BitmapFont.h"

#include <algorithm>
#include <string>

#include "framework/gfx/GeometryUtils.h"
#include "framework/text/BitmapFontGeometry.h"
#include "framework/util/AssetLiterals.h"
#include "runtime/IllegalStateException.h"

namespace lit = kivo_literals;

const lang_String__ref kivo_BitmapFont::LETTERS = lang_String::literal(lit::LETTERS);
const lang_String__ref kivo_BitmapFont::ALT_LETTERS = lang_String::literal(lit::ALT_LETTERS);
const lang_String__ref kivo_BitmapFont::EXTRA_CHARS = lang_String::literal(lit::EXTRA_CHARS);
const lang_String__ref kivo_BitmapFont::ACCENTED_LETTERS = lang_String::literal(lit::ACCENTED_LETTERS);
const lang_String__ref kivo_BitmapFont::ALT_ACCENTED_LETTERS = lang_String::literal(lit::ALT_ACCENTED_LETTERS);
const lang_String__ref kivo_BitmapFont::ACCENTED_BASES = lang_String::literal(lit::ACCENTED_BASES);
const lang_String__ref kivo_BitmapFont::ALT_ACCENTED_BASES = lang_String::literal(lit::ALT_ACCENTED_BASES);
const lang_String__ref kivo_BitmapFont::ACCENT_MARKS = lang_String::literal(lit::ACCENT_MARKS);
const lang_String__ref kivo_BitmapFont::FONT_ATLAS_NAME = lang_String::literal(lit::FONT_ATLAS);
// Taken into account while a font is read, so a change does not reach fonts already loaded.
bool kivo_BitmapFont::forceAntialias = false;
ArrayRef<int32_t> kivo_BitmapFont::quadScratchArray;

namespace {

[[noreturn]] void badFont(const lang_String* name, const std::string& why) {
  kv_throw<lang_IllegalStateException>(std::string_view("font " + (name ? name->toUtf8() : std::string("?")) + ": " + why));
}

void checkRange(int32_t length, int32_t offset, int32_t count) {
  // Subtracting avoids the overflow that offset + count could cause: length 10, offset 8 and count
  // 3 fails because 3 > 2. Callers deal with negative counts beforehand.
  if (offset < 0 || count > length - offset) kv_throw_index_out_of_bounds(offset, length);
}

// Marks are characters counted from '0', so a highest mark of '5' means accents 0 to 5, six glyph
// entries.
int32_t highestAccent() {
  int32_t m = 0;
  for (char16_t c : lit::ACCENT_MARKS) m = std::max(m, static_cast<int32_t>(c - u'0'));
  return m;
}

}  // namespace

// The fields are read in stored order, so no read here can be moved, added or dropped without
// changing the data format.
void kivo_BitmapFont::read(kivo_Resource* reader) {
  name = reader->readUTF();
  hasExtraChars = reader->readBooleanByte();
  hasAccents = reader->readBooleanByte();
  hasLetters = reader->readBooleanByte();
  hasAltLetters = reader->readBooleanByte();
  ownChars = reader->readUTF();
  lineHeight = reader->readShort();
  topOffset = reader->readByte();
  lineGap = reader->readByte();
  spacing = reader->readByte();
  // The space includes the normal gap, as measure and layout add no spacing next to one: spacing 1
  // and a stored 4 give 5.
  spaceWidth = spacing + reader->readByte();
  accentOffsetX = reader->readByte();
  accentOffsetY = reader->readByte();
  antialias = reader->readBooleanByte();
  int32_t n = reader->readShort();
  // Checked before the count is used as an array size.
  if (n < 0) badFont(name.get(), "negative glyph count");
  // Two shorts per glyph: the vertical offset at 2 * g and the atlas region at 2 * g + 1.
  glyphs = Array<int16_t>::make(2 * n);
  reader->readShorts(glyphs.get(), 0, 2 * n);

  // The order of these appends assigns the glyph numbers and must match the order of the glyph
  // table.
  kivo_TextBuffer__ref b = new kivo_TextBuffer();
  if (hasLetters) b->appendString(LETTERS.get());
  if (hasAltLetters) b->appendString(ALT_LETTERS.get());
  if (hasExtraChars) b->appendString(EXTRA_CHARS.get());
  b->appendString(ownChars.get());
  // Taken before the accented letters are added: those have no glyph of their own, and from this
  // number on the table holds the accents.
  plainGlyphCount = b->length();
  altAccentStart = 0;
  if (hasAccents) {
    if (hasLetters) b->appendString(ACCENTED_LETTERS.get());
    // Splits the accented part of chars in two, so findGlyph knows which table of bases applies.
    altAccentStart = b->length();
    if (hasAltLetters) b->appendString(ALT_ACCENTED_LETTERS.get());
  }
  chars = b->toString();

  // The checks the drawing relies on: every glyph of the repertoire and every accent has an
  // entry, every entry's region exists, and all lie on glyph 0's page.
  const int32_t needed = plainGlyphCount + (hasAccents ? highestAccent() + 1 : 0);
  if (n < needed) badFont(name.get(), std::to_string(n) + " glyphs for " + std::to_string(needed));
  kivo_Atlas__ref atlas = kivo_Atlas::findAtlas(FONT_ATLAS_NAME.get());
  if (!atlas) badFont(name.get(), "the font atlas is not loaded");
  const int32_t regions = atlas->getRegionCount();
  // Glyph 0 comes first, so its own region is proved valid before it serves as the page to compare
  // with.
  for (int32_t g = 0; g < n; ++g) {
    int32_t r = (*glyphs)[2 * g + 1];
    if (r < 0 || r >= regions) badFont(name.get(), "glyph " + std::to_string(g) + " uses region " + std::to_string(r));
    if ((*atlas->getRegionPages())[r] != (*atlas->getRegionPages())[(*glyphs)[1]]) {
      badFont(name.get(), "glyph " + std::to_string(g) + " is not on the page of glyph 0");
    }
  }
  regionRects = atlas->getRegionRects();
  antialias = antialias || forceAntialias;
}

// The paired strings run in parallel: the character at index 3 of ALT_LETTERS is replaced by the
// one at index 3 of LETTERS. Characters in neither list come back unchanged.
int32_t kivo_BitmapFont::substituteChar(int32_t ch) {
  int32_t i = ALT_LETTERS->indexOf(static_cast<uint16_t>(ch));
  if (i >= 0) return LETTERS->charAt(i);
  i = ALT_ACCENTED_LETTERS->indexOf(static_cast<uint16_t>(ch));
  if (i >= 0) return ACCENTED_LETTERS->charAt(i);
  return ch;
}

int32_t kivo_BitmapFont::findGlyph(int32_t ch, bool substitute) const {
  // 160 is the no-break space, drawn like a normal one.
  if (ch == 32 || ch == 160) return SPACE;
  if (substitute) ch = substituteChar(ch);
  int32_t idx = chars->indexOf(static_cast<uint16_t>(ch));
  if (idx < 0) return NO_GLYPH;
  if (idx < plainGlyphCount) return idx;
  int32_t k;
  uint16_t base;
  if (idx < altAccentStart) {
    k = idx - plainGlyphCount;
    base = ACCENTED_BASES->charAt(k);
  } else {
    k = idx - altAccentStart;
    base = ALT_ACCENTED_BASES->charAt(k);
  }
  // The accent glyphs follow the plain ones: with 100 plain glyphs, mark '2' (50 - 48) is glyph
  // 102.
  int32_t accent = plainGlyphCount + (ACCENT_MARKS->charAt(k) - 48);
  int32_t b = chars->indexOf(base);
  if (b < 0) return NO_GLYPH;
  // Base in the low 16 bits, accent above: base 5 with accent 102 gives 6684677. Callers test for
  // SPACE and NO_GLYPH before unpacking.
  return b | (accent << 16);
}

int32_t kivo_BitmapFont::measure(const uint16_t* units, int32_t length) const {
  // A font with LETTERS but not ALT_LETTERS shows the alternative letters as their counterparts;
  // layout must decide this the same way.
  const bool substitute = hasLetters && !hasAltLetters;
  int32_t total = 0, pending = 0;
  for (int32_t i = 0; i < length; ++i) {
    int32_t g = findGlyph(units[i], substitute);
    if (g == NO_GLYPH) continue;
    if (g == SPACE) {
      total += spaceWidth;
      pending = 0;
      continue;
    }
    // Spacing is added just before a following glyph, so none trails the text: widths 6 and 7 with
    // spacing 1 give 14. An accent adds no width.
    total += pending + glyphWidth(g & 0xFFFF);
    pending = spacing;
  }
  return total;
}

int32_t kivo_BitmapFont::substringWidth(lang_String* s, int32_t offset, int32_t length) {
  if (length <= 0) return 0;
  checkRange(s->length(), offset, length);
  return measure(s->units() + offset, length);
}

int32_t kivo_BitmapFont::charsWidth(Array<uint16_t>* a, int32_t offset, int32_t length) {
  if (length <= 0) return 0;
  checkRange(a ? a->length : 0, offset, length);
  return measure(a->data + offset, length);
}

Array<int32_t>* kivo_BitmapFont::quadScratch(int32_t n) {
  // Grows in steps of 256, so a request for 300 ints makes 512. One array serves all fonts, and
  // the next layout overwrites it.
  if (!quadScratchArray || quadScratchArray->length < n) quadScratchArray = Array<int32_t>::make((n + 255) / 256 * 256);
  return quadScratchArray.get();
}

// Fills 16 ints from q: four vertices of x, y and two texture coordinates. The return value is the
// glyph's width, by which layout advances.
int32_t kivo_BitmapFont::putGlyphQuad(Array<int32_t>* quads, int32_t q, kivo_Image* image, Array<int16_t>* rects,
                                      int32_t glyph, int32_t x, int32_t y) const {
  const int32_t yOffset = (*glyphs)[2 * glyph];
  // Four shorts per region: x, y, width and height within the page.
  const int16_t* r = rects->data + 4 * (*glyphs)[2 * glyph + 1];
  kivo_util_GeometryUtils::putQuadInt(quads, q, 4, x, y + yOffset, x + r[2], y + yOffset + r[3]);
  kivo_Texture__ref texture = image ? image->getTexture() : nullptr;
  if (texture) {
    // The image may lie anywhere inside its texture, so its own position is added to the region's.
    kivo_util_GeometryUtils::putTexCoordsForTexture(quads, q + 2, 4, texture.get(), image->getX() + r[0],
                                                    image->getY() + r[1], r[2], r[3]);
  } else {
    kivo_util_GeometryUtils::putTexCoords(quads, q + 2, 4, 0, 0, r[0], r[1], r[2], r[3]);
  }
  return r[2];
}

int32_t kivo_BitmapFont::putComposedGlyphQuads(Array<int32_t>* quads, int32_t q, kivo_Image* image,
                                               Array<int16_t>* rects, int32_t base, int32_t accent, int32_t x,
                                               int32_t y) const {
  const int32_t rw = putGlyphQuad(quads, q, image, rects, base, x, y);
  const int32_t baseY = (*glyphs)[2 * base];
  const int16_t* a = rects->data + 4 * (*glyphs)[2 * accent + 1];
  const int32_t arw = a[2], arh = a[3];
  // Positions are 16.16 fixed point, so multiplying by 32768 halves the difference in width
  // without rounding: base 7 and accent 4 shift the accent by 1.5 pixels.
  const int32_t left = (x + accentOffsetX) * 65536 + (rw - arw) * 32768;
  // Subtracting the accent's height fixes its bottom edge relative to the base's top, so taller
  // accents grow upwards.
  const int32_t top = (accentOffsetY - 1 + y + baseY - arh) * 65536;
  kivo_util_GeometryUtils::putQuad(quads, q + 16, 4, left, top, left + arw * 65536, top + arh * 65536);
  kivo_Texture__ref texture = image ? image->getTexture() : nullptr;
  if (texture) {
    kivo_util_GeometryUtils::putTexCoordsForTexture(quads, q + 18, 4, texture.get(), image->getX() + a[0],
                                                    image->getY() + a[1], arw, arh);
  } else {
    kivo_util_GeometryUtils::putTexCoords(quads, q + 18, 4, 0, 0, a[0], a[1], arw, arh);
  }
  // The base's width alone moves the text on, which agrees with measure.
  return rw;
}

void kivo_BitmapFont::layout(kivo_BitmapFontGeometry* geometry, Array<uint16_t>* a, int32_t offset, int32_t length,
                             int32_t flags) {
  if (length < 0) length = 0;
  checkRange(a ? a->length : 0, offset, length);
  const bool substitute = hasLetters && !hasAltLetters;
  const bool centred = (flags & kivo_TextGeometry::ANCHOR_HCENTER) != 0;
  const int32_t end = offset + length;
  auto lineStart = [&](int32_t from) {
    // A centred line starts at minus half its width, so all lines share the centre 0: width 9
    // starts at -4.
    return centred ? -(charsWidth(a, from, findLineEnd(a, from, end) - from) / 2) : 0;
  };
  constexpr int32_t MAX_INTS = 16 * kivo_BitmapFontGeometry::MAX_QUADS;
  // An upper bound of two quads per character where accents occur: 20 characters need at most 640
  // ints, within a scratch array of 768.
  Array<int32_t>* quads = quadScratch(std::min(16 * length * (hasAccents ? 2 : 1), MAX_INTS));
  int32_t x = length > 0 ? lineStart(offset) : 0;
  int32_t y = topOffset;
  int32_t minX = x, maxX = x;
  int32_t pending = 0;
  int32_t q = 0;
  for (int32_t i = offset; i < end; ++i) {
    const int32_t ch = (*a)[i];
    if (ch == 10) {
      y += lineHeight + lineGap;
      pending = 0;
      x = lineStart(i + 1);
      minX = std::min(minX, x);
      continue;
    }
    const int32_t g = findGlyph(ch, substitute);
    if (g == NO_GLYPH) continue;
    if (g == SPACE) {
      pending = 0;
      // Moves x but not maxX, so spaces at the end of a line do not widen the geometry.
      x += spaceWidth;
      continue;
    }
    const bool composed = g > 0xFFFF;
    // A text longer than one vertex range can take is cut where the range ends.
    if (q + (composed ? 32 : 16) > MAX_INTS) break;
    // The gap is added before the glyph, so a line's first glyph sits exactly at its start.
    const int32_t gx = x + pending;
    pending = spacing;
    int32_t w;
    if (composed) {
      w = putComposedGlyphQuads(quads, q, pageImage.get(), regionRects.get(), g & 0xFFFF, g >> 16, gx, y);
      q += 32;
    } else {
      w = putGlyphQuad(quads, q, pageImage.get(), regionRects.get(), g, gx, y);
      q += 16;
    }
    x = gx + w;
    maxX = std::max(maxX, x);
  }
  if (minX != 0) {
    // Shifts the x of each vertex so that the leftmost line starts at 0: starts of -4 and -2
    // become 0 and 2.
    for (int32_t v = 0; v < q; v += 4) (*quads)[v] -= minX * 65536;
  }
  geometry->antialias = antialias;
  // A composed glyph counts as two quads here, since q grew by 32 for it.
  geometry->setGeometry(pageImage.get(), maxX - minX, y + lineHeight, quads, q / 16);
}

kivo_TextGeometry__ref kivo_BitmapFont::createGeometry() {
  // Looked up until found: while the atlas is absent, a geometry is still returned, and the next
  // call tries again.
  if (!pageImage && glyphs && glyphs->length >= 2) {
    kivo_Atlas__ref atlas = kivo_Atlas::findAtlas(FONT_ATLAS_NAME.get());
    if (atlas) {
      // Making the region's image loads its page when it was not tried yet.
      atlas->getImage((*glyphs)[1]);
      pageImage = atlas->getPageImage((*glyphs)[1]);
    }
  }
  return new kivo_BitmapFontGeometry(this);
}
