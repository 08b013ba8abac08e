/*
 * Routes input to the focus widget, which is checked against the tree when input arrives, not when
 * the tree changes. Handlers run through a local handle, so a widget that moves the focus stays
 * alive until it returns.
 */
#include "framework/ui/Screen.h"

kivo_ui_Screen::kivo_ui_Screen() { touchable = true; }

void kivo_ui_Screen::setFocus(const kivo_ui_Widget__ref& widget) { focus = widget == this ? nullptr : widget; }

// A handle, so that the focus stays alive while it runs: a listener it fires may move the focus.
kivo_ui_Widget__ref kivo_ui_Screen::liveFocus() {
  if (focus && !focus->isWithin(this)) focus = nullptr;
  return focus;
}

kivo_ui_Widget* kivo_ui_Screen::getFocus() {
  // The raw pointer stays valid after the temporary handle goes, because the focus field still
  // holds the widget.
  kivo_ui_Widget* f = liveFocus().get();
  return f ? f : this;
}

kivo_ui_Widget* kivo_ui_Screen::findTouchTarget(int32_t px, int32_t py) {
  kivo_ui_Widget* w = getWidgetAt(px, py);
  while (w && !w->isTouchable()) w = w->getParent();
  return w ? w : this;
}

void kivo_ui_Screen::touchDown(int32_t px, int32_t py) {
  // With nothing touchable under the finger the target is the screen, which setFocus stores as
  // null; otherwise touchDown would call itself without end.
  setFocus(findTouchTarget(px, py));
  if (kivo_ui_Widget__ref f = focus) f->touchDown(px, py);
}

void kivo_ui_Screen::touchMove(int32_t px, int32_t py) {
  kivo_ui_Widget__ref f = liveFocus();
  if (!f) {
    setFocus(findTouchTarget(px, py));
    f = focus;
  }
  if (f) f->touchMove(px, py);
}

void kivo_ui_Screen::touchUp(int32_t px, int32_t py) {
  if (kivo_ui_Widget__ref f = liveFocus()) f->touchUp(px, py);
}

void kivo_ui_Screen::keyPressed(int32_t code) {
  if (kivo_ui_Widget__ref f = liveFocus()) f->keyPressed(code);
}

void kivo_ui_Screen::keyReleased(int32_t code) {
  if (kivo_ui_Widget__ref f = liveFocus()) f->keyReleased(code);
}
