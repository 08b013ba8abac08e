#pragma once
// Leaves each child in the rectangle its owner gave it with setBounds and only sizes and aligns
// it inside that rectangle. It places from the owner's rectangle every time, so laying out again
// never moves or shrinks a child with margins further. Stateless apart from what it keeps on
// each child: one object serves any number of composites.

#include "framework/ui/Layout.h"

KV_REF(kivo_ui_AbsoluteLayout);

class kivo_ui_AbsoluteLayout : public kivo_ui_Layout {
  KV_CLASS(kivo_ui_AbsoluteLayout, kivo_ui_Layout)

 public:
  // The box around the children's current bounds; the hints play no part.
  void measure(kivo_ui_Composite* composite, kivo_Rectangle* size, int32_t widthHint, int32_t heightHint) override;
  void arrange(kivo_ui_Composite* composite) override;
};
