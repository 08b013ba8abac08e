#pragma once
// A vertical column of children taller than the scroll, dragged up and down with a finger and
// gliding on after a quick release, slowing by half a pixel per frame. Every point inside belongs
// to the scroll: it hit-tests its children itself in content coordinates (y + scroll offset) and
// passes a press on to the child under the finger until the finger has moved more than 6 pixels
// vertically; then the press is cancelled (a release at (-1, -1)) and the gesture is a drag.
// The content is a plain vertical stack; children keep absolute bounds as if not scrolled.

#include "framework/ui/Composite.h"
#include "framework/ui/StackLayout.h"

KV_REF(kivo_ui_Scroll);

class kivo_ui_Scroll : public kivo_ui_Composite {
  KV_CLASS(kivo_ui_Scroll, kivo_ui_Composite)

 public:
  // More than this many pixels of vertical movement make a drag.
  static constexpr int32_t DRAG_THRESHOLD = 6;
  // The glide slows by this much (16.16) every frame.
  static constexpr int32_t FRICTION = 32768;

  kivo_ui_Scroll();

  // The content's height for an unbounded height hint; reports at most the hints.
  void measure(kivo_Rectangle* size, int32_t widthHint, int32_t heightHint) override;
  // Arranges the content down its whole height (from the last measure).
  void layout() override;
  kivo_ui_Widget* getWidgetAt(int32_t px, int32_t py) override;
  void touchDown(int32_t px, int32_t py) override;
  void touchMove(int32_t px, int32_t py) override;
  void touchUp(int32_t px, int32_t py) override;
  // Advances the glide by one frame, then draws the children that strictly overlap the visible
  // band, clipped to it, moved up by the offset. The clip is off afterwards.
  void draw() override;

  // The nearest touchable widget at a content point below the scroll, or null.
  kivo_ui_Widget* findPressTarget(int32_t px, int32_t contentY);
  // How far the content is moved up: 0 .. max(0, content height - height).
  int32_t getScrollOffset() const noexcept { return scrollOffset; }
  int32_t getMaxOffset() const noexcept;
  int32_t getContentHeight() const noexcept { return contentHeight; }
  // 16.16 pixels per frame; positive moves the content down.
  int32_t getFlingSpeed() const noexcept { return flingSpeed; }
  bool isDragging() const noexcept { return dragging; }
  const kivo_Rectangle* getViewport() const noexcept { return viewport.get(); }

 private:
  static const kivo_ui_StackLayout__ref contentLayout;

  int32_t contentHeight = 0;
  int32_t scrollOffset = 0;
  kivo_Rectangle__ref viewport;
  int32_t flingSpeed = 0;
  int32_t lastY = 0;
  int32_t dragSpeed = 0;
  kivo_ui_Widget__ref pressedChild;
  bool dragging = false;
};
