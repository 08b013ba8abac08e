#pragma once
// One text in one font, colour and anchor. The text is laid out again only after the text or the
// font changed, and never while drawing: a dirty widget draws nothing, posts itself, and is laid
// out by the frame step after the frame is shown, so a new text shows one frame later.

#include "framework/text/Font.h"
#include "framework/ui/Widget.h"

KV_REF(kivo_ui_TextWidget);

class kivo_ui_TextWidget : public kivo_ui_Widget {
  KV_CLASS(kivo_ui_TextWidget, kivo_ui_Widget)

 public:
  kivo_ui_TextWidget(const lang_String__ref& text, const kivo_Font__ref& font);

  // Lays the text out at the current width when dirty (the post queue calls it).
  void run() override;
  void layout() override;
  // The laid-out text's size; a clean widget is not laid out again for another width hint.
  void measure(kivo_Rectangle* size, int32_t widthHint, int32_t heightHint) override;
  void draw() override;

  // Dirty only for a text not equal to the current one.
  void setText(const lang_String__ref& value);
  lang_String__ref getText() const { return text; }
  // Dirty, and a new geometry, only for another font object.
  void setFont(const kivo_Font__ref& value);
  kivo_Font__ref getFont() const { return font; }
  // At the next draw, without a new layout.
  void setColor(int32_t argb) noexcept { color = argb; }
  int32_t getColor() const noexcept { return color; }
  // Anchor bits: 16 centre across, else 2 right edge; 32 centre down, else 8 bottom edge. Not
  // dirtying: the lines' alignment follows at the next layout, the position at the next draw.
  void setAnchor(int32_t bits) noexcept { anchor = bits; }
  int32_t getAnchor() const noexcept { return anchor; }
  bool isDirty() const noexcept { return dirty; }
  kivo_TextGeometry* getGeometry() const noexcept { return geometry.get(); }
  // The layout when dirty; true when it did work. Without a font there is nothing to lay out.
  bool updateText(int32_t layoutWidth);

  // Moves (*px, *py) from the top-left of a w x h box to the anchor's point in it (the centre bit
  // of an axis wins over its edge bit) and returns the bits left to place the text at that point.
  static int32_t anchorPoint(int32_t anchor, int32_t w, int32_t h, int32_t* px, int32_t* py) noexcept;

  // Word-wraps the text to the layout width.
  bool wrap = false;

 private:
  kivo_Font__ref font;
  lang_String__ref text;
  int32_t color = -1;
  int32_t anchor = 0;
  kivo_TextGeometry__ref geometry;
  bool dirty = true;
};
