#pragma once
// A touchable composite that fills its cell and paints a background for its state: the selected
// colour, else the pressed colour while the finger is down, else its colour; 0 paints nothing.
// It fires its id on a tap.

#include "framework/ui/Composite.h"

KV_REF(kivo_ui_Item);

class kivo_ui_Item : public kivo_ui_Composite {
  KV_CLASS(kivo_ui_Item, kivo_ui_Composite)

 public:
  kivo_ui_Item();

  void draw() override;

  void setPressedColor(int32_t argb) noexcept { pressedColor = argb; }
  // The colour the background is painted in now (0: none).
  int32_t backgroundColor() const noexcept;

  bool selected = false;
  int32_t pressedColor = 0;
  int32_t selectedColor = 0;
  int32_t color = 0;
};
