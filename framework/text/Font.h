#pragma once
// Base of the fonts: height, widths of texts and drawable geometry, the font table that one asset
// file fills, and the word wrap of every screen.

#include "framework/core/Datum.h"
#include "framework/text/TextGeometry.h"
#include "framework/text/buffer/TextBuffer.h"

KV_REF(kivo_Font);

class kivo_Font : public kivo_Datum {
  KV_CLASS(kivo_Font, kivo_Datum)

 public:
  static constexpr int32_t BITMAP_FONT_ID = 5;
  static constexpr int32_t SYSTEM_FONT_ID = 6;

  virtual int32_t getHeight() = 0;
  virtual int32_t stringWidth(lang_String* s);
  virtual int32_t substringWidth(lang_String* s, int32_t offset, int32_t length);
  virtual int32_t textBufferWidth(kivo_TextBuffer* b);
  virtual int32_t charsWidth(Array<uint16_t>* chars, int32_t offset, int32_t length) = 0;
  // Null for a font that cannot draw.
  virtual kivo_TextGeometry__ref createGeometry() = 0;

  int32_t textBufferRangeWidth(kivo_TextBuffer* b, int32_t offset, int32_t length);
  bool isWordChar(int32_t ch) const noexcept;
  // The text with line feeds put in so that lines fit in maxWidth (a word wider than the width
  // stands alone on its line).
  kivo_TextBuffer__ref wrapText(int32_t maxWidth, lang_String* text);
  kivo_TextBuffer__ref wrapTextRange(int32_t maxWidth, lang_String* text, int32_t offset, int32_t length);
  lang_String__ref wrapText(lang_String* text, int32_t maxWidth);

  // Reads the font table of asset `name` into `fonts`; a missing file changes nothing. A class
  // identifier that makes no font is refused (lang_IllegalStateException) and the table kept.
  static void loadAll(lang_String* name);
  // Makes the datum factory create bitmap fonts, system fonts and the font manager (called at
  // start-up, so a program need not name them for its data files to hold them).
  static void registerDatumClasses();
  // The font table from a reader; `fonts` is replaced only when the whole table reads.
  static void readAll(kivo_Resource* reader);
  // Throws lang_IndexOutOfBoundsException outside the table (or before it is loaded).
  static kivo_Font__ref byIndex(int32_t index);
  static kivo_TextBuffer* scratchText(lang_String* s);
  static kivo_TextBuffer* scratchTextRange(lang_String* s, int32_t offset, int32_t length);
  // The index of the first line feed in chars[start, end), or end.
  static int32_t findLineEnd(Array<uint16_t>* chars, int32_t start, int32_t end);

  static ArrayRef<kivo_Font__ref> fonts;
  static const lang_String__ref wordChars;

  int32_t spaceWidth = 0;

 private:
  static kivo_TextBuffer__ref scratch;
};
