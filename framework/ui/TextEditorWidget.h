#pragma once
// A one-field text editor: the text in a gap buffer, a caret moved by the arrow keys, typed
// characters inserted within a maximum length and a set of allowed characters, backspace and
// delete, and enter firing code 0 (the owner then reads the text). A 2-pixel caret over the
// widget's height blinks every 16 frames. The owner gives it the screen's focus so that keys
// reach it; showing the keyboard is the owner's business.

#include "framework/text/Font.h"
#include "framework/text/buffer/GapBuffer.h"
#include "framework/ui/Widget.h"

KV_REF(kivo_ui_TextEditorWidget);

class kivo_ui_TextEditorWidget : public kivo_ui_Widget {
  KV_CLASS(kivo_ui_TextEditorWidget, kivo_ui_Widget)

 public:
  static constexpr int32_t KEY_UP = 3;
  static constexpr int32_t KEY_DOWN = 4;
  static constexpr int32_t KEY_LEFT = 5;
  static constexpr int32_t KEY_RIGHT = 6;
  // A second enter key.
  static constexpr int32_t KEY_SUBMIT = 7;
  // Character keys: this bit plus the character.
  static constexpr int32_t KEY_CHAR = 0x10000;
  static constexpr int32_t EVENT_SUBMIT = 0;
  // The caret shows while this bit of the frame count is set.
  static constexpr int32_t BLINK_BIT = 0x10;
  static constexpr int32_t CARET_WIDTH = 2;
  // Allowed besides ASCII letters and digits.
  static const lang_String__ref EXTRA_CHARACTERS;

  kivo_ui_TextEditorWidget();

  void layout() override;
  // The laid-out text's width by the font's height.
  void measure(kivo_Rectangle* size, int32_t widthHint, int32_t heightHint) override;
  void keyPressed(int32_t code) override;
  void draw() override;

  // The whole text, kept whole even beyond the maximum length; the caret goes to its end.
  void setText(const lang_String__ref& value);
  lang_String__ref getText() const;
  void setMaxLength(int32_t n) noexcept { maxLength = n; }
  void setColor(int32_t argb) noexcept { color = argb; }
  // A new geometry, and dirty, only for another font object.
  void setFont(const kivo_Font__ref& value);
  void setAnchor(int32_t bits) noexcept {
    anchor = bits;
    dirty = true;
  }

  void insertChar(uint16_t ch);
  // The character before the caret; false (nothing changes) at the start.
  bool deleteBefore();
  // The character at the caret; false at the end.
  bool deleteAfter();
  void moveToLineStart();
  void moveToLineEnd();
  static bool isAllowed(int32_t ch);

  int32_t getCaret() const noexcept { return caret; }
  int32_t getLength() const noexcept { return text->length(); }
  // Pixels from the text's left edge to the caret.
  int32_t getCaretX() const noexcept { return caretX; }
  bool isDirty() const noexcept { return dirty; }
  bool isCaretShown() const noexcept { return (blinkCounter & BLINK_BIT) != 0; }
  kivo_TextGeometry* getGeometry() const noexcept { return geometry.get(); }

 private:
  // Lays the text out and finds the caret, when dirty.
  void rebuild();
  // The caret's pixel offset, from the shared buffer once it holds the text.
  void measureCaret();
  void fillBuffer();

  kivo_Font__ref font;
  int32_t color = -1;
  int32_t anchor = 0;
  int32_t maxLength = 0x7fffffff;
  int32_t caretX = 0;
  int32_t blinkCounter = 0;
  kivo_TextGeometry__ref geometry;
  bool dirty = true;
  int32_t caret = 0;
  kivo_util_GapBuffer__ref text;

  static const kivo_TextBuffer__ref scratch;
};
