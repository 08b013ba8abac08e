/*
 * Sets a geometry's text from a buffer or a string; a string passes through the shared scratch
 * buffer of kivo_Font, replacing what that held before.
 */
#include "framework/text/TextGeometry.h"

#include "framework/text/Font.h"

kivo_TextGeometry::kivo_TextGeometry(kivo_Font* f) : font(f) {}

kivo_TextGeometry::~kivo_TextGeometry() = default;

void kivo_TextGeometry::setTextFromBuffer(kivo_TextGeometry* geometry, kivo_TextBuffer* buffer, int32_t flags) {
  geometry->setText(buffer->chars(), 0, buffer->length(), flags);
}

void kivo_TextGeometry::setTextFromString(kivo_TextGeometry* geometry, lang_String* text, int32_t flags) {
  setTextFromBuffer(geometry, kivo_Font::scratchText(text), flags);
}
