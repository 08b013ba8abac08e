/*
 * Edits text in a gap buffer and draws it with a blinking caret. Keys change the buffer and the
 * caret, and a changed text marks the widget dirty. The rebuild step then copies the text into a
 * scratch buffer shared by all editors, sets the geometry from it and measures the caret, in that
 * order. Layout, measure and draw call it too, so whichever comes first after a change does the
 * work. A caret move alone leaves the geometry as it is.
 */
#include "framework/ui/TextEditorWidget.h"

#include "framework/gfx/Graphics2D.h"
#include "framework/ui/TextWidget.h"

const lang_String__ref kivo_ui_TextEditorWidget::EXTRA_CHARACTERS = lang_String::literal(u" -_.");
// Holds the text of the editor that filled it last, so fillBuffer has to run before each use.
const kivo_TextBuffer__ref kivo_ui_TextEditorWidget::scratch = new kivo_TextBuffer();

namespace {

constexpr uint16_t BACKSPACE = 8, ENTER = 13, DEL = 127, LINE_FEED = 10;

}  // namespace

kivo_ui_TextEditorWidget::kivo_ui_TextEditorWidget() : text(new kivo_util_GapBuffer(50, 100)) {
  touchable = true;
  layoutData = kivo_ui_LayoutData::FILL_BOTH;
}

bool kivo_ui_TextEditorWidget::isAllowed(int32_t ch) {
  if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) return true;
  // The range is checked before the cast, which would otherwise cut 0x1002D down to 0x2D and
  // accept it as '-'.
  return ch >= 0 && ch <= 0xFFFF && EXTRA_CHARACTERS->indexOf(static_cast<uint16_t>(ch)) >= 0;
}

void kivo_ui_TextEditorWidget::setText(const lang_String__ref& value) {
  text->setText(value.get());
  caret = text->length();
  dirty = true;
}

lang_String__ref kivo_ui_TextEditorWidget::getText() const { return text->toString(); }

void kivo_ui_TextEditorWidget::setFont(const kivo_Font__ref& value) {
  if (font == value) return;
  font = value;
  // The geometry was created by the old font; rebuild asks the new one for another.
  geometry = nullptr;
  dirty = true;
}

void kivo_ui_TextEditorWidget::insertChar(uint16_t ch) {
  text->insert(caret, ch);
  ++caret;
}

// Steps back first, so that the caret is also the index to remove: from caret 3 it removes index 2
// and stays at 2.
bool kivo_ui_TextEditorWidget::deleteBefore() {
  if (caret <= 0) return false;
  --caret;
  text->remove(caret);
  return true;
}

bool kivo_ui_TextEditorWidget::deleteAfter() {
  if (caret >= text->length()) return false;
  text->remove(caret);
  return true;
}

// Stops at 0 or just after a line feed: in "ab", line feed, "cd", a caret at 5 goes to 3, because
// index 2 holds the line feed.
void kivo_ui_TextEditorWidget::moveToLineStart() {
  while (caret > 0 && text->charAt(caret - 1) != LINE_FEED) --caret;
}

void kivo_ui_TextEditorWidget::moveToLineEnd() {
  const int32_t n = text->length();
  while (caret < n && text->charAt(caret) != LINE_FEED) ++caret;
}

void kivo_ui_TextEditorWidget::keyPressed(int32_t code) {
  bool moved = false;
  if (code & KEY_CHAR) {
    const int32_t ch = code & 0xFFFF;
    if (ch == BACKSPACE) {
      // The |= keeps a change still waiting for a font; a deletion that does nothing must not
      // clear it.
      dirty |= deleteBefore();
    } else if (ch == DEL) {
      dirty |= deleteAfter();
    } else if (ch == ENTER) {
      fireEvent(EVENT_SUBMIT, nullptr);
    } else if (ch >= 32 && text->length() < maxLength && isAllowed(ch)) {
      insertChar(static_cast<uint16_t>(ch));
      dirty = true;
    }
  } else {
    const int32_t before = caret;
    switch (code) {
      case KEY_UP: moveToLineStart(); break;
      case KEY_DOWN: moveToLineEnd(); break;
      case KEY_LEFT:
        if (caret > 0) --caret;
        break;
      case KEY_RIGHT:
        if (caret < text->length()) ++caret;
        break;
      case KEY_SUBMIT: fireEvent(EVENT_SUBMIT, nullptr); break;
      default: break;
    }
    moved = caret != before;
  }
  if (dirty) {
    rebuild();
  } else if (moved && font) {
    // The text is unchanged, but another editor may have used the shared buffer since, so it is
    // filled again before measuring.
    fillBuffer();
    measureCaret();
  }
}

void kivo_ui_TextEditorWidget::fillBuffer() {
  scratch->clear();
  text->appendRange(scratch.get(), 0, text->length());
}

void kivo_ui_TextEditorWidget::measureCaret() { caretX = font->textBufferRangeWidth(scratch.get(), 0, caret); }

void kivo_ui_TextEditorWidget::rebuild() {
  // Without a font the widget stays dirty, so the text is laid out once there is one.
  if (!dirty || !font) return;
  dirty = false;
  if (!geometry) geometry = font->createGeometry();
  fillBuffer();
  if (geometry) kivo_TextGeometry::setTextFromBuffer(geometry.get(), scratch.get(), anchor);
  measureCaret();
}

void kivo_ui_TextEditorWidget::layout() { rebuild(); }

void kivo_ui_TextEditorWidget::measure(kivo_Rectangle* size, int32_t, int32_t) {
  rebuild();
  size->x = geometry ? geometry->getWidth() : 0;
  size->y = font ? font->getHeight() : 0;
}

void kivo_ui_TextEditorWidget::draw() {
  rebuild();
  kivo_Graphics2D* g = kivo_Graphics2D::instance.get();
  if (!g) return;
  int32_t px = x + g->getTranslateX(), py = y + g->getTranslateY();
  const int32_t a = kivo_ui_TextWidget::anchorPoint(anchor, width, height, &px, &py);
  int32_t textLeft = x;
  if (geometry) {
    geometry->setColor(color);
    geometry->drawAt(px, py, a);
    // The caret is measured from the text's left edge, wherever the anchor put it.
    const int32_t w = geometry->getWidth();
    // With no translation, a centred text 41 wide at px 100 starts at 100 - 20 = 80.
    textLeft = px - g->getTranslateX() -
               ((a & kivo_TextGeometry::ANCHOR_HCENTER) ? w >> 1 : (a & kivo_TextGeometry::ANCHOR_RIGHT) ? w : 0);
  }
  // Counts draws, not time: the caret is hidden for counts 1 to 15, shown for 16 to 31, and so on.
  ++blinkCounter;
  if (isCaretShown()) {
    g->setColor(color);
    // fillRect adds the translation itself.
    g->fillRect(textLeft + caretX, y, CARET_WIDTH, height);
  }
}
