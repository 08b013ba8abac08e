/*
 * Supplies the default behaviour of a widget: a press arms it if it is touchable, a release inside
 * its bounds fires its id, and new bounds are stored and followed by a layout. Measuring, keys,
 * moves and drawing do nothing here and are left to subclasses.
 */
#include "framework/ui/Widget.h"

kivo_Rectangle__ref kivo_ui_Widget::boundsRect = new kivo_Rectangle();

kivo_ui_Widget::kivo_ui_Widget() noexcept : layoutData(kivo_ui_LayoutData::DEFAULT) {}

kivo_ui_Widget::~kivo_ui_Widget() = default;

void kivo_ui_Widget::layout() {}

void kivo_ui_Widget::measure(kivo_Rectangle*, int32_t, int32_t) {}

kivo_ui_Widget* kivo_ui_Widget::getWidgetAt(int32_t, int32_t) { return this; }

void kivo_ui_Widget::keyPressed(int32_t) {}

void kivo_ui_Widget::keyReleased(int32_t) {}

void kivo_ui_Widget::touchDown(int32_t, int32_t) { pressed = touchable; }

void kivo_ui_Widget::touchUp(int32_t px, int32_t py) {
  if (!pressed) return;
  // Cleared before the event, so a handler sees the widget released; a release outside also
  // disarms it.
  pressed = false;
  if (contains(px, py)) fireEvent(id, nullptr);
}

void kivo_ui_Widget::touchMove(int32_t, int32_t) {}

void kivo_ui_Widget::draw() {}

void kivo_ui_Widget::setLayoutData(const kivo_ui_LayoutData__ref& data) {
  layoutData = data ? data : kivo_ui_LayoutData::DEFAULT;
}

void kivo_ui_Widget::setBounds(int32_t nx, int32_t ny, int32_t nw, int32_t nh) {
  // Values beyond 16 bits wrap: 40000 is stored as -25536.
  x = narrow16(nx);
  y = narrow16(ny);
  width = narrow16(nw);
  height = narrow16(nh);
  // Skipped while placing, or the layout's own result would replace the rectangle it places from.
  if (ownerBounds && !placing) ownerBounds->set(x, y, width, height);
  layout();
}

bool kivo_ui_Widget::contains(int32_t px, int32_t py) const noexcept {
  // 64 bits: px - x must not wrap for far-away points.
  return x <= px && y <= py && int64_t{px} - x < width && int64_t{py} - y < height;
}

kivo_Rectangle* kivo_ui_Widget::getBounds() const noexcept {
  boundsRect->set(x, y, width, height);
  return boundsRect.get();
}

bool kivo_ui_Widget::isWithin(const kivo_ui_Widget* ancestor) const noexcept {
  for (const kivo_ui_Widget* w = this; w; w = w->parent) {
    if (w == ancestor) return true;
  }
  return false;
}
