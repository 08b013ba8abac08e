#pragma once
// A horizontal separator line of a thickness and colour, as wide as its cell allows (up to
// maxWidth). Not touchable.

#include "framework/ui/Widget.h"

KV_REF(kivo_ui_RulerWidget);

class kivo_ui_RulerWidget : public kivo_ui_Widget {
  KV_CLASS(kivo_ui_RulerWidget, kivo_ui_Widget)

 public:
  // (min(widthHint, maxWidth), thickness).
  void measure(kivo_Rectangle* size, int32_t widthHint, int32_t heightHint) override;
  // A line for thickness 1, else a filled band; the widget's height plays no part.
  void draw() override;

  void setColor(int32_t argb) noexcept { color = argb; }

  int32_t thickness = 1;
  int32_t color = -1;
  int32_t maxWidth = 0x7fffffff;
};
