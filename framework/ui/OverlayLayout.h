#pragma once
// Every child in the whole inner area, one over the other. Stateless: one object serves any
// number of composites.

#include "framework/ui/Layout.h"

KV_REF(kivo_ui_OverlayLayout);

class kivo_ui_OverlayLayout : public kivo_ui_Layout {
  KV_CLASS(kivo_ui_OverlayLayout, kivo_ui_Layout)

 public:
  // All the space offered: the hints, children unmeasured.
  void measure(kivo_ui_Composite* composite, kivo_Rectangle* size, int32_t widthHint, int32_t heightHint) override;
  void arrange(kivo_ui_Composite* composite) override;
};
