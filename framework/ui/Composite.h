#pragma once
// A widget holding an ordered list of children, sized and placed by one layout object. The
// children are drawn first to last and hit-tested last to first; adding a child lays nothing
// out (the owner calls setBounds afterwards).

#include "framework/ui/Layout.h"
#include "framework/ui/Widget.h"

KV_REF(kivo_ui_Composite);

class kivo_ui_Composite : public kivo_ui_Widget {
  KV_CLASS(kivo_ui_Composite, kivo_ui_Widget)

 public:
  kivo_ui_Composite();
  ~kivo_ui_Composite() override;

  // Arranges the children through the layout (nothing without children).
  void layout() override;
  void measure(kivo_Rectangle* size, int32_t widthHint, int32_t heightHint) override;
  // The last child containing the point answers through its own getWidgetAt; else this
  // composite. Visibility plays no part.
  kivo_ui_Widget* getWidgetAt(int32_t px, int32_t py) override;
  // The visible children, first to last.
  void draw() override;

  void addChild(const kivo_ui_Widget__ref& child);
  void appendChild(const kivo_ui_Widget__ref& child);
  // Grows the storage to hold `needed` children: (needed + capacity / 4 + 3) rounded down to 4.
  void ensureCapacity(int32_t needed);
  // Detaches every child; the storage keeps its length.
  void removeAll();
  int32_t getChildCount() const noexcept { return childCount; }
  // Throws lang_IndexOutOfBoundsException outside 0..getChildCount() - 1.
  kivo_ui_Widget__ref getChild(int32_t i) const;
  kivo_ui_Widget* childAt(int32_t i) const noexcept { return (*children)[i].get(); }
  bool isEmpty() const noexcept { return childCount == 0; }
  int32_t getCapacity() const noexcept { return children->length; }
  kivo_ui_Layout__ref getLayout() const { return layoutObject; }
  // Shared, not copied; null means the default horizontal fill.
  void setLayout(const kivo_ui_Layout__ref& layout);

 protected:
  void drawChildren();

  int32_t childCount = 0;
  ArrayRef<kivo_ui_Widget__ref> children;
  kivo_ui_Layout__ref layoutObject;

 private:
  static const ArrayRef<kivo_ui_Widget__ref> EMPTY_CHILDREN;
};
