/*
 * Shows a tall column of children through a shorter window. measure records the full content
 * height, which layout and getMaxOffset rely on, so it must run first. Children keep unscrolled
 * bounds; touches add scrollOffset and drawing subtracts it. A press goes to a child until the
 * finger moves far enough to become a drag, whose last speed then carries on in draw.
 */
#include "framework/ui/Scroll.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "framework/core/Application.h"
#include "framework/gfx/Graphics2D.h"

const kivo_ui_StackLayout__ref kivo_ui_Scroll::contentLayout =
    new kivo_ui_StackLayout(0, kivo_ui_StackLayout::VERTICAL_ORIENTATION);

kivo_ui_Scroll::kivo_ui_Scroll() : viewport(new kivo_Rectangle()) {
  touchable = true;
  layoutObject = contentLayout;
  layoutData = kivo_ui_LayoutData::FILL_BOTH;
}

int32_t kivo_ui_Scroll::getMaxOffset() const noexcept { return std::max(0, contentHeight - height); }

void kivo_ui_Scroll::measure(kivo_Rectangle* size, int32_t widthHint, int32_t heightHint) {
  layoutObject->measure(this, size, widthHint, std::numeric_limits<int32_t>::max());
  // Taken before the height is cut to the hint, since the difference is what can be scrolled.
  contentHeight = size->y;
  size->x = std::min(size->x, widthHint);
  size->y = std::min(size->y, heightHint);
}

void kivo_ui_Scroll::layout() {
  // The layout arranges inside the bounds: for the time of it, they are as tall as the content.
  const int32_t kept = height;
  height = narrow16(contentHeight);
  kivo_ui_Composite::layout();
  height = narrow16(kept);
}

// Hides the children from the screen's hit test, so the scroll receives the touch and can turn it
// into a drag.
kivo_ui_Widget* kivo_ui_Scroll::getWidgetAt(int32_t, int32_t) { return this; }

kivo_ui_Widget* kivo_ui_Scroll::findPressTarget(int32_t px, int32_t contentY) {
  kivo_ui_Widget* w = kivo_ui_Composite::getWidgetAt(px, contentY);
  while (w && w != this && !w->isTouchable()) w = w->getParent();
  return w == this ? nullptr : w;
}

void kivo_ui_Scroll::touchDown(int32_t px, int32_t py) {
  lastY = py;
  flingSpeed = 0;
  dragSpeed = 0;
  dragging = false;
  // With scrollOffset 250, a touch at 100 hits the child whose bounds contain 350.
  pressedChild = findPressTarget(px, py + scrollOffset);
  if (kivo_ui_Widget__ref c = pressedChild) c->touchDown(px, py + scrollOffset);
}

void kivo_ui_Scroll::touchMove(int32_t, int32_t py) {
  const int32_t dy = py - lastY;
  // Half the step, in 16.16.
  dragSpeed = dy * 32768;
  // lastY stays at the press until dragging starts, so several small moves add up towards the
  // threshold.
  if (!dragging && std::abs(dy) > DRAG_THRESHOLD) {
    dragging = true;
    if (kivo_ui_Widget__ref c = std::move(pressedChild)) c->touchUp(-1, -1);
  }
  if (dragging) {
    // A finger moving down lowers the offset, bringing earlier content back into view.
    scrollOffset = std::clamp(scrollOffset - dy, 0, getMaxOffset());
    lastY = py;
  }
}

void kivo_ui_Scroll::touchUp(int32_t px, int32_t py) {
  // A child that a rebuild took out of the list gets no release (it would fire a stale event).
  if (pressedChild && pressedChild->isWithin(this)) {
    kivo_ui_Widget__ref c = pressedChild;
    c->touchUp(px, py + scrollOffset);
  }
  if (dragging) flingSpeed = dragSpeed;
}

void kivo_ui_Scroll::draw() {
  // Each draw moves by the whole part of the speed: a last step of 12 flings at 6 units per draw.
  // Clamping also pulls the offset back when the content has shrunk.
  scrollOffset = std::clamp(scrollOffset - (flingSpeed >> 16), 0, getMaxOffset());
  // Moves the speed towards 0 by at most FRICTION, landing on 0 rather than crossing it.
  flingSpeed += std::clamp(-flingSpeed, -FRICTION, FRICTION);
  // Shifted into content coordinates, to be compared with the children's unscrolled bounds.
  viewport->set(x, y + scrollOffset, width, height);
  kivo_Graphics2D* g = kivo_Graphics2D::instance.get();
  if (!g) return;
  g->setClip(0, y, kivo_Application::canvasWidth, height);
  // Kept in a local so that the translation is undone by the same amount even if a child's draw
  // changes scrollOffset.
  const int32_t offset = scrollOffset;
  g->translate(0, -offset);
  for (int32_t i = 0; i < childCount; ++i) {
    kivo_ui_Widget__ref c = (*children)[i];
    if (c->isVisible() && c->getBounds()->intersects(viewport.get())) c->draw();
  }
  g->translate(0, offset);
  g->resetClip();
}
