#pragma once
// The root of a widget tree. Every touch and key the activity hands it goes to one widget, its
// focus: a touch down chooses the touchable widget under the finger (the nearest touchable
// parent of what is hit), and the focus keeps receiving moves, the release and keys until the
// next touch down. The screen itself stands for "no focus": then keys are dropped. A focus that
// has left the tree (a list rebuilt under the finger) is dropped before it gets anything more.
// Coordinates are canvas units; the screen translates nothing.

#include "framework/ui/Composite.h"

KV_REF(kivo_ui_Screen);

class kivo_ui_Screen : public kivo_ui_Composite {
  KV_CLASS(kivo_ui_Screen, kivo_ui_Composite)

 public:
  kivo_ui_Screen();

  // Null, or the screen itself, clears the focus. A widget added to the tree later is fine: the
  // focus is checked when input arrives.
  void setFocus(const kivo_ui_Widget__ref& widget);
  // The focus as input would find it now (the screen when none, or when it left the tree).
  kivo_ui_Widget* getFocus();
  // The widget to receive a touch at the point: the nearest touchable widget from the one hit,
  // up through its parents; the screen when there is none.
  kivo_ui_Widget* findTouchTarget(int32_t px, int32_t py);

  void touchDown(int32_t px, int32_t py) override;
  // Goes to the focus; without one, the widget under the finger becomes the focus (no touchDown).
  void touchMove(int32_t px, int32_t py) override;
  void touchUp(int32_t px, int32_t py) override;
  void keyPressed(int32_t code) override;
  void keyReleased(int32_t code) override;

 private:
  // The focus, or null for none; a focus that left the tree becomes none.
  kivo_ui_Widget__ref liveFocus();

  // Not counted while it is the screen itself (a screen holding itself would never be freed).
  kivo_ui_Widget__ref focus;
};
