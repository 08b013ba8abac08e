#pragma once
// One image drawn centred in the bounds, unscaled and unclipped, tinted by a colour. Every touch
// release that reaches it fires code 0, whether or not the press began on it.

#include "framework/gfx/Image.h"
#include "framework/ui/Widget.h"

KV_REF(kivo_ui_ImageWidget);

class kivo_ui_ImageWidget : public kivo_ui_Widget {
  KV_CLASS(kivo_ui_ImageWidget, kivo_ui_Widget)

 public:
  explicit kivo_ui_ImageWidget(const kivo_Image__ref& image);

  // The image's size, whatever the hints (0 x 0 without an image).
  void measure(kivo_Rectangle* size, int32_t widthHint, int32_t heightHint) override;
  void touchUp(int32_t px, int32_t py) override;
  // Nothing without an image or the 2D graphics.
  void draw() override;

  void setImage(const kivo_Image__ref& value) { image = value; }
  kivo_Image__ref getImage() const { return image; }
  void setColor(int32_t argb) noexcept { color = argb; }
  int32_t getColor() const noexcept { return color; }

 private:
  int32_t color = -1;
  kivo_Image__ref image;
};
