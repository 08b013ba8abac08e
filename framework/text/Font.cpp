/*
 * Loads the font table, measures texts and wraps them into lines. Measuring ends in charsWidth,
 * which each kind of font supplies; the default string versions first copy the text into one
 * shared scratch buffer. Wrapping measures word by word through substringWidth and writes to a
 * buffer of its own, so it does not collide with that scratch.
 */
#include "framework/text/Font.h"

#include <string>

#include "framework/core/DatumManager.h"
#include "framework/text/BitmapFont.h"
#include "framework/text/FontManager.h"
#include "framework/text/SystemFont.h"
#include "framework/util/AssetLiterals.h"
#include "runtime/IllegalStateException.h"
#include "runtime/IndexOutOfBoundsException.h"

ArrayRef<kivo_Font__ref> kivo_Font::fonts;

void kivo_Font::registerDatumClasses() {
  kivo_DatumManager::registerClass(BITMAP_FONT_ID, [] { return kivo_Datum__ref(new kivo_BitmapFont()); });
  kivo_DatumManager::registerClass(SYSTEM_FONT_ID, [] { return kivo_Datum__ref(new kivo_SystemFont()); });
  kivo_DatumManager::registerClass(kivo_FontManager::CLASS_ID, [] { return kivo_Datum__ref(new kivo_FontManager()); });
}

namespace {

// Also whenever the font code is linked at all, for programs that read fonts without the
// start-up (tools, tests); the start-up's explicit call covers programs that name no font.
[[maybe_unused]] const bool registered = (kivo_Font::registerDatumClasses(), true);

}  // namespace
const lang_String__ref kivo_Font::wordChars = lang_String::literal(kivo_literals::WORD_CHARS);
kivo_TextBuffer__ref kivo_Font::scratch = new kivo_TextBuffer(128);

namespace {

// Compares against length - count because offset + count could overflow. With length 10, offset 8
// and count 3 it throws, as 8 > 7; an empty range at the very end passes.
void checkRange(int32_t length, int32_t offset, int32_t count) {
  if (offset < 0 || count < 0 || offset > length - count) kv_throw_index_out_of_bounds(offset, length);
}

}  // namespace

int32_t kivo_Font::stringWidth(lang_String* s) { return textBufferWidth(scratchText(s)); }

int32_t kivo_Font::substringWidth(lang_String* s, int32_t offset, int32_t length) {
  return textBufferWidth(scratchTextRange(s, offset, length));
}

int32_t kivo_Font::textBufferWidth(kivo_TextBuffer* b) { return charsWidth(b->chars(), 0, b->length()); }

int32_t kivo_Font::textBufferRangeWidth(kivo_TextBuffer* b, int32_t offset, int32_t length) {
  checkRange(b->length(), offset, length);
  return charsWidth(b->chars(), offset, length);
}

// The returned buffer is the shared scratch: its contents last only until the next scratchText or
// scratchTextRange call, including those made by the default width methods.
kivo_TextBuffer* kivo_Font::scratchText(lang_String* s) {
  scratch->clear();
  scratch->appendString(s);
  return scratch.get();
}

kivo_TextBuffer* kivo_Font::scratchTextRange(lang_String* s, int32_t offset, int32_t length) {
  checkRange(s->length(), offset, length);
  scratch->clear();
  scratch->appendSubstring(s, offset, offset + length);
  return scratch.get();
}

// The bounds are clamped to the array first, so without a line feed the result is the clamped end.
int32_t kivo_Font::findLineEnd(Array<uint16_t>* chars, int32_t start, int32_t end) {
  if (start < 0) start = 0;
  if (end > chars->length) end = chars->length;
  for (int32_t i = start; i < end; ++i) {
    if ((*chars)[i] == 10) return i;
  }
  return end;
}

// Codes below 33 separate words and 33 to 511 belong to them. From 512 up only characters listed
// in wordChars join the word before them; any other starts a new word, so a line may break before
// it.
bool kivo_Font::isWordChar(int32_t ch) const noexcept {
  if (ch < 33) return false;
  if (ch < 512) return true;
  return wordChars->indexOf(static_cast<uint16_t>(ch)) >= 0;
}

kivo_TextBuffer__ref kivo_Font::wrapText(int32_t maxWidth, lang_String* text) {
  return wrapTextRange(maxWidth, text, 0, text->length());
}

lang_String__ref kivo_Font::wrapText(lang_String* text, int32_t maxWidth) {
  return wrapText(maxWidth, text)->toString();
}

kivo_TextBuffer__ref kivo_Font::wrapTextRange(int32_t maxWidth, lang_String* text, int32_t offset, int32_t length) {
  checkRange(text->length(), offset, length);
  kivo_TextBuffer__ref out = new kivo_TextBuffer(length);
  const uint16_t* units = text->units();
  const int32_t end = offset + length;
  int32_t p = offset;
  int32_t lineWidth = 0;
  int32_t pendingSpace = 0;
  while (p < end) {
    int32_t ch = units[p];
    if (ch < 33) {
      // A run of blanks counts as one space, held back until the next word shows whether the line
      // goes on. Blanks at a wrap or at the end of the text are therefore dropped.
      pendingSpace = spaceWidth;
      if (ch == 10) {
        out->appendChar(10);
        pendingSpace = 0;
        lineWidth = 0;
      }
      ++p;
      continue;
    }
    // The first character is taken without a test, so the loop advances even on one that
    // isWordChar refuses.
    int32_t q = p + 1;
    while (q < end && isWordChar(units[q])) ++q;
    int32_t w = substringWidth(text, p, q - p);
    // The comparison is strict: with maxWidth 100, a line of 60, a space of 5 and a word of 35
    // reach 100, so the word moves to a new line and lineWidth becomes 35.
    if (pendingSpace + lineWidth + w < maxWidth) {
      if (pendingSpace > 0) out->appendChar(32);
      lineWidth = pendingSpace + lineWidth + w;
    } else {
      // On an empty line no line feed is added, so a word that is too wide causes no blank line.
      if (lineWidth > 0) out->appendChar(10);
      lineWidth = w;
    }
    out->appendSubstring(text, p, q);
    pendingSpace = 0;
    p = q;
  }
  return out;
}

void kivo_Font::loadAll(lang_String* name) {
  kivo_Resource__ref reader = kivo_Resource::load(name);
  if (!reader) return;
  readAll(reader.get());
  reader->close();
}

// The data holds all class identifiers first, then one short that is skipped, then the records in
// the same order. So every font object is created before the first one is read.
void kivo_Font::readAll(kivo_Resource* reader) {
  kivo_DatumManager__ref factory = new kivo_DatumManager();
  int32_t n = reader->readShort();
  if (n < 0) kv_throw<lang_IllegalStateException>(std::string_view("font table: negative font count"));
  ArrayRef<kivo_Font__ref> table = Array<kivo_Font__ref>::make(n);
  for (int32_t i = 0; i < n; ++i) {
    int32_t id = reader->readShort();
    kivo_Datum__ref made;
    try {
      made = factory->createDatum(id);
    } catch (lang_RuntimeException* e) {
      // Takes over the caught exception to release it. The datum stays null and falls into the
      // error below, which names the entry.
      lang_RuntimeException__ref guard(e);
    }
    auto* font = dynamic_cast<kivo_Font*>(made.get());
    if (!font) {
      kv_throw<lang_IllegalStateException>(
          std::string_view("font table: entry " + std::to_string(i) + " has class " + std::to_string(id) + ", not a font"));
    }
    (*table)[i] = font;
  }
  reader->readShort();
  for (int32_t i = 0; i < n; ++i) (*table)[i]->read(reader);
  fonts = table;
}

kivo_Font__ref kivo_Font::byIndex(int32_t index) {
  if (!fonts) kv_throw_index_out_of_bounds(index, 0);
  return fonts->at(index);
}
