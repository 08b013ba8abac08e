#pragma once
// A horizontal slider: a bar that fills from the left up to the value. The finger sets the value
// directly, on landing and while dragging (its height plays no part); a change of value fires
// the new value as the event code. The bar starts insetX in from the sides and insetY down. Its
// ends (a rounded bar's caps) may lie outside the track: a finger on an end sets that end's value.

#include "framework/gfx/Image.h"
#include "framework/ui/Widget.h"

KV_REF(kivo_ui_RangeWidget);

class kivo_ui_RangeWidget : public kivo_ui_Widget {
  KV_CLASS(kivo_ui_RangeWidget, kivo_ui_Widget)

 public:
  kivo_ui_RangeWidget();

  // The empty bar's size plus the insets.
  void measure(kivo_Rectangle* size, int32_t widthHint, int32_t heightHint) override;
  void touchDown(int32_t px, int32_t py) override;
  void touchMove(int32_t px, int32_t py) override;
  // Nothing: a slider never fires a tap.
  void touchUp(int32_t px, int32_t py) override;
  void draw() override;

  void setImages(const kivo_Image__ref& empty, const kivo_Image__ref& full) {
    emptyImage = empty;
    fullImage = full;
  }
  void setInsetY(int32_t value) noexcept { insetY = value; }
  // Each end of the bar is this long; the track runs between them.
  void setEndCaps(int32_t length) noexcept { endCap = length; }
  void setMinimum(int32_t value) noexcept { minimum = value; }
  // The value is not clamped again.
  void setMaximum(int32_t value) noexcept { maximum = value; }
  int32_t getMinimum() const noexcept { return minimum; }
  int32_t getMaximum() const noexcept { return maximum; }
  int32_t getValue() const noexcept { return value; }
  // Clamped to the range; fires the new value when it changed.
  void setValue(int32_t v);
  // A point p pixels from the track's left end: (max - min) * p / track + min, one more for any p
  // above 0, so the bar fills to the step at or just past the finger.
  void setValueFromOffset(int32_t p);
  // The track's length: width less both side insets and both end caps.
  int32_t trackLength() const noexcept { return width - 2 * insetX - 2 * endCap; }

  int32_t insetX = 0;

 private:
  int32_t insetY = 0;
  int32_t endCap = 0;
  int32_t minimum = 0;
  int32_t maximum = 100;
  int32_t value = 0;
  kivo_Image__ref emptyImage;
  kivo_Image__ref fullImage;
};
