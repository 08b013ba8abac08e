/*
 * Keeps a composite's child list and leaves sizing and placing to the layout object. Children fill
 * slots 0 to childCount - 1 of an array that may be longer, so loops stop at childCount. Adding a
 * child sets its parent link; removeAll and the destructor clear that link only while it still
 * points here.
 */
#include "framework/ui/Composite.h"

#include "framework/ui/FillLayout.h"
#include "runtime/IllegalArgumentException.h"

// Length 0 leaves no slot to write, so composites can share it until ensureCapacity gives each its
// own array.
const ArrayRef<kivo_ui_Widget__ref> kivo_ui_Composite::EMPTY_CHILDREN = Array<kivo_ui_Widget__ref>::make(0);

kivo_ui_Composite::kivo_ui_Composite() : children(EMPTY_CHILDREN), layoutObject(kivo_ui_FillLayout::HORIZONTAL) {}

kivo_ui_Composite::~kivo_ui_Composite() {
  // The children may outlive this composite through other handles.
  for (int32_t i = 0; i < childCount; ++i) {
    kivo_ui_Widget* c = (*children)[i].get();
    // A child since added to another composite has a new parent, and that link must stay.
    if (c && c->getParent() == this) c->setParent(nullptr);
  }
}

void kivo_ui_Composite::layout() {
  if (childCount > 0) layoutObject->arrange(this);
}

void kivo_ui_Composite::measure(kivo_Rectangle* size, int32_t widthHint, int32_t heightHint) {
  layoutObject->measure(this, size, widthHint, heightHint);
}

kivo_ui_Widget* kivo_ui_Composite::getWidgetAt(int32_t px, int32_t py) {
  for (int32_t i = childCount - 1; i >= 0; --i) {
    kivo_ui_Widget* c = (*children)[i].get();
    if (c->contains(px, py)) return c->getWidgetAt(px, py);
  }
  return this;
}

void kivo_ui_Composite::draw() { drawChildren(); }

void kivo_ui_Composite::drawChildren() {
  // childCount is read again each pass: a child's draw may change the tree.
  for (int32_t i = 0; i < childCount; ++i) {
    // The handle keeps the child alive if its own draw removes it from the list.
    kivo_ui_Widget__ref c = (*children)[i];
    if (c->isVisible()) c->draw();
  }
}

void kivo_ui_Composite::addChild(const kivo_ui_Widget__ref& child) {
  ensureCapacity(childCount + 1);
  appendChild(child);
}

void kivo_ui_Composite::appendChild(const kivo_ui_Widget__ref& child) {
  if (!child) kv_throw<lang_IllegalArgumentException>(std::string_view("a composite's child cannot be null"));
  // Writes the next slot without growing, so a caller that bypasses addChild must call
  // ensureCapacity first.
  children->at(childCount) = child;
  ++childCount;
  child->setParent(this);
}

void kivo_ui_Composite::ensureCapacity(int32_t needed) {
  const int32_t length = children->length;
  if (length >= needed) return;
  // A fifth child in a full array of 4 gives (5 + 1 + 3) & ~3 = 8.
  const int32_t grown = (needed + length / 4 + 3) & ~3;
  ArrayRef<kivo_ui_Widget__ref> bigger = Array<kivo_ui_Widget__ref>::make(grown);
  for (int32_t i = 0; i < length; ++i) (*bigger)[i] = (*children)[i];
  children = bigger;
}

void kivo_ui_Composite::removeAll() {
  for (int32_t i = 0; i < childCount; ++i) {
    kivo_ui_Widget__ref& slot = (*children)[i];
    if (slot->getParent() == this) slot->setParent(nullptr);
    // The array is kept, so a slot left filled would keep its child alive.
    slot = nullptr;
  }
  childCount = 0;
}

kivo_ui_Widget__ref kivo_ui_Composite::getChild(int32_t i) const {
  if (i < 0 || i >= childCount) kv_throw_index_out_of_bounds(i, childCount);
  return (*children)[i];
}

void kivo_ui_Composite::setLayout(const kivo_ui_Layout__ref& layout) {
  layoutObject = layout ? layout : kivo_ui_Layout__ref(kivo_ui_FillLayout::HORIZONTAL);
}
