#pragma once
// Base of every element of a widget tree: absolute bounds in canvas units (16 bits each), input
// flags, the parent, layout parameters, and the tap rule that fires the widget's id.

#include "framework/core/EventSource.h"
#include "framework/gfx/Rectangle.h"
#include "framework/ui/LayoutData.h"

KV_REF(kivo_ui_Widget);

class kivo_ui_Widget : public kivo_EventSource {
  KV_CLASS(kivo_ui_Widget, kivo_EventSource)

 public:
  kivo_ui_Widget() noexcept;
  ~kivo_ui_Widget() override;

  // Lays the children out inside the bounds; nothing for a leaf.
  virtual void layout();
  // Preferred size into size->x (width) and size->y (height), for space offered after margins
  // and paddings; a plain widget leaves size as it is.
  virtual void measure(kivo_Rectangle* size, int32_t widthHint, int32_t heightHint);
  // The widget that answers for a point inside these bounds.
  virtual kivo_ui_Widget* getWidgetAt(int32_t px, int32_t py);
  virtual void keyPressed(int32_t code);
  virtual void keyReleased(int32_t code);
  // pressed = touchable.
  virtual void touchDown(int32_t px, int32_t py);
  // The tap rule: a press released inside the bounds fires id with a null argument.
  virtual void touchUp(int32_t px, int32_t py);
  virtual void touchMove(int32_t px, int32_t py);
  virtual void draw();

  int32_t getId() const noexcept { return id; }
  void setId(int32_t value) noexcept { id = value; }
  bool isTouchable() const noexcept { return touchable; }
  void setTouchable(bool value) noexcept { touchable = value; }
  bool isPressed() const noexcept { return pressed; }
  bool isVisible() const noexcept { return visible; }
  void setVisible(bool value) noexcept { visible = value; }
  // The composite holding this widget (not counted: the composite owns its children).
  kivo_ui_Widget* getParent() const noexcept { return parent; }
  void setParent(kivo_ui_Widget* value) noexcept { parent = value; }
  kivo_ui_LayoutData__ref getLayoutData() const { return layoutData; }
  // Shared, not copied; null means the default.
  void setLayoutData(const kivo_ui_LayoutData__ref& data);
  // The data a layout reads: never null.
  kivo_ui_LayoutData* layoutParams() const noexcept { return layoutData.get(); }

  int32_t getX() const noexcept { return x; }
  int32_t getY() const noexcept { return y; }
  int32_t getWidth() const noexcept { return width; }
  int32_t getHeight() const noexcept { return height; }
  // Keeps the low 16 bits of each value, then always lays out (also when nothing changed).
  void setBounds(int32_t nx, int32_t ny, int32_t nw, int32_t nh);
  // x <= px < x + width and y <= py < y + height.
  bool contains(int32_t px, int32_t py) const noexcept;
  // One rectangle shared by every widget, overwritten by each call: read it at once.
  kivo_Rectangle* getBounds() const noexcept;
  // True when ancestor is this widget or one of its parents.
  bool isWithin(const kivo_ui_Widget* ancestor) const noexcept;


 protected:
  // The low 16 bits, sign-extended: how bounds are stored.
  static int16_t narrow16(int32_t v) noexcept {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xFFFFu));
  }

  int32_t id = 0;
  bool pressed = false;
  bool visible = true;
  bool touchable = false;
  int16_t x = 0;
  int16_t y = 0;
  int16_t width = 0;
  int16_t height = 0;
  kivo_ui_Widget* parent = nullptr;
  kivo_ui_LayoutData__ref layoutData;

 private:
  friend class kivo_ui_AbsoluteLayout;
  static kivo_Rectangle__ref boundsRect;
  // The rectangle an absolute layout places this widget from: the bounds last set by anyone but
  // that layout; null until such a layout arranged the widget. `placing` is set while the
  // layout itself sets the bounds.
  kivo_Rectangle__ref ownerBounds;
  bool placing = false;
};
