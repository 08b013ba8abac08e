// The widget base (tap rule, 16-bit bounds), composites (capacity, hit testing, drawing order)
// and the item's background colours.

#include <gtest/gtest.h>

#include "UiFakes.h"
#include "framework/ui/Item.h"
#include "support/Expect.h"

using namespace kv_test;

// A tap fires only when the widget is touchable, a touchDown came first and the release lies
// inside the bounds. The release at (39, 59) is the last inside point, since 10 + 30 = 40 and 20 +
// 40 = 60 are already out.
TEST(WidgetTest, TapRule) {
  // Bounds (10, 20, 30, 40): the right edge is x = 40, the bottom edge y = 60, both outside.
  struct {
    bool touchable;
    bool down;  // a touchDown came first
    int upX, upY;
    bool fires;
  } cases[] = {
      {true, true, 15, 25, true},    {true, true, 39, 59, true},   {true, true, 40, 25, false},
      {true, true, 15, 60, false},   {true, true, 5, 25, false},   {true, false, 15, 25, false},
      {false, true, 15, 25, false},
  };
  // Each case builds its own widget and listener, so a press or an event from one case cannot leak
  // into the next.
  for (const auto& c : cases) {
    kivo_ui_Widget__ref w = new kivo_ui_Widget();
    Events__ref ev = new Events();
    w->addListener(ev.get());
    w->setId(7);
    w->setTouchable(c.touchable);
    w->setBounds(10, 20, 30, 40);
    if (c.down) w->touchDown(15, 25);
    w->touchUp(c.upX, c.upY);
    // The event carries the id given to setId as its code and the widget itself as its source, and
    // both are checked.
    EXPECT_EQ(ev->codes(), c.fires ? std::vector<int32_t>{7} : std::vector<int32_t>{})
        << c.touchable << c.down << " up " << c.upX << "," << c.upY;
    EXPECT_EQ(ev->seen.empty() ? nullptr : ev->seen[0].second, c.fires ? w.get() : nullptr);
    // The press is over either way: a second release fires nothing.
    w->touchUp(15, 25);
    EXPECT_EQ(ev->seen.size(), c.fires ? 1u : 0u);
  }
}

TEST(WidgetTest, BoundsKeepSixteenBitsAndAlwaysLayOut) {
  kivo_ui_Widget__ref w = new kivo_ui_Widget();
  // Values are cut to signed 16 bits. 70000 - 65536 = 4464, -40000 + 65536 = 25536, 32768 wraps to
  // -32768, and -1 fits as it is.
  w->setBounds(70000, -40000, 32768, -1);
  EXPECT_EQ(w->getX(), 4464);
  EXPECT_EQ(w->getY(), 25536);
  EXPECT_EQ(w->getWidth(), -32768);
  EXPECT_EQ(w->getHeight(), -1);
  EXPECT_FALSE(w->contains(4464, 25536));  // negative size contains nothing

  Ref<CountingComposite> c = new CountingComposite();
  c->setBounds(1, 2, 3, 4);
  // Setting equal bounds again still lays the children out, so callers can use setBounds to force
  // a layout.
  c->setBounds(1, 2, 3, 4);
  EXPECT_EQ(c->layouts, 2);

  // getBounds hands out one shared rectangle.
  kivo_ui_Widget__ref other = new kivo_ui_Widget();
  other->setBounds(5, 6, 7, 8);
  // The second getBounds call overwrites what the first one returned, so a ends up with the bounds
  // of other. Code that needs two bounds at once must copy the first before asking for the second.
  kivo_Rectangle* a = c->getBounds();
  kivo_Rectangle* b = other->getBounds();
  EXPECT_EQ(a, b);
  EXPECT_TRUE(a->sameAs(5, 6, 7, 8));

  // A plain widget's measure leaves the size alone.
  kivo_Rectangle__ref size = new kivo_Rectangle(1, 2, 3, 4);
  w->measure(size.get(), 100, 100);
  EXPECT_TRUE(size->sameAs(1, 2, 3, 4));
}

TEST(CompositeTest, CapacityGrowsByAQuarterInFoursAndRemoveAllKeepsIt) {
  kivo_ui_Composite__ref c = new kivo_ui_Composite();
  EXPECT_EQ(c->getCapacity(), 0);
  // Entry i is the capacity after i + 1 adds. A full 4 grows to 5, rounded up to 8; a full 8 to
  // 10, rounded to 12; a full 12 to 15, rounded to 16.
  const int32_t expected[] = {4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12, 16};
  for (int32_t want : expected) {
    c->addChild(new kivo_ui_Widget());
    EXPECT_EQ(c->getCapacity(), want) << c->getChildCount();
  }
  // This reference keeps the child alive through removeAll, so its cleared parent and remaining
  // count of 1 can be inspected.
  kivo_ui_Widget__ref first = c->getChild(0);
  EXPECT_EQ(first->getParent(), c.get());
  c->removeAll();
  EXPECT_TRUE(c->isEmpty());
  EXPECT_EQ(c->getCapacity(), 16);
  EXPECT_EQ(first->getParent(), nullptr);
  EXPECT_EQ(first->referenceCount(), 1);  // the composite let go of it
  // Sixteen adds fill the kept capacity exactly, so it must not grow; index 16 is then the first
  // one past the children.
  for (int i = 0; i < 16; ++i) c->addChild(new kivo_ui_Widget());
  EXPECT_EQ(c->getCapacity(), 16);
  KV_EXPECT_THROW(c->getChild(16), lang_IndexOutOfBoundsException);
  KV_EXPECT_THROW(c->getChild(-1), lang_IndexOutOfBoundsException);
  KV_EXPECT_THROW(c->addChild(nullptr), lang_IllegalArgumentException);
}

TEST(CompositeTest, HitTestingLastChildFirstIgnoringVisibility) {
  kivo_ui_Composite__ref root = new kivo_ui_Composite();
  root->setBounds(0, 0, 100, 100);
  RecordingWidget__ref low = new RecordingWidget(), high = new RecordingWidget();
  kivo_ui_Composite__ref empty = new kivo_ui_Composite();
  kivo_ui_Composite__ref nested = new kivo_ui_Composite();
  RecordingWidget__ref inner = new RecordingWidget();
  for (kivo_ui_Widget* w : std::initializer_list<kivo_ui_Widget*>{low.get(), high.get(), empty.get(), nested.get()}) {
    root->addChild(w);
  }
  nested->addChild(inner.get());
  // Children are placed by hand: adding lays nothing out.
  low->setBounds(0, 0, 50, 50);
  high->setBounds(25, 25, 50, 50);
  empty->setBounds(80, 80, 20, 20);
  nested->setBounds(0, 80, 20, 20);
  // The inner widget uses the same coordinate space as root, not offsets from nested: (2, 82) hits
  // it because it starts at y = 80 itself.
  inner->setBounds(0, 80, 5, 5);
  high->setVisible(false);
  struct {
    int x, y;
    kivo_ui_Widget* expected;
  } cases[] = {
      {10, 10, low.get()},   {30, 30, high.get()},   {60, 60, high.get()},  {85, 85, empty.get()},
      {2, 82, inner.get()},  {10, 90, nested.get()}, {99, 0, root.get()},
  };
  // Point (30, 30) lies in both low and high, and the later child wins although it is hidden. A
  // hit inside nested goes on to its children, so (2, 82) gives inner, while (10, 90) misses inner
  // and gives nested. Where no child is hit, as at (99, 0), root answers for itself.
  for (const auto& c : cases) EXPECT_EQ(root->getWidgetAt(c.x, c.y), c.expected) << c.x << "," << c.y;

  // Drawing goes first to last, visible children only.
  root->draw();
  EXPECT_EQ(low->draws, 1);
  EXPECT_EQ(high->draws, 0);
  // The one draw of inner shows that drawing passes down through nested.
  EXPECT_EQ(inner->draws, 1);
}

TEST(CompositeTest, AChildOutlivingItsCompositeForgetsIt) {
  RecordingWidget__ref child = new RecordingWidget();
  {
    // The block's end releases the composite while the child lives on. The child's link to its
    // parent does not keep the composite alive, so it has to be cleared or it would dangle.
    kivo_ui_Composite__ref c = new kivo_ui_Composite();
    c->addChild(child.get());
    EXPECT_EQ(child->getParent(), c.get());
  }
  EXPECT_EQ(child->getParent(), nullptr);
}

TEST(ItemTest, BackgroundColourPrecedence) {
  struct {
    bool selected, pressed;
    int32_t color, pressedColor, selectedColor, expected;
  } cases[] = {
      {false, false, 1, 2, 3, 1}, {false, true, 1, 2, 3, 2}, {true, false, 1, 2, 3, 3},
      {true, true, 1, 2, 3, 3},   {false, true, 1, 0, 3, 0}, {true, true, 1, 2, 0, 0},
      {false, false, 0, 2, 3, 0},
  };
  // Selected wins over pressed, and pressed over the plain colour. A colour of 0 is used as it is
  // and does not fall back: pressed with pressedColor 0 gives 0, not 1.
  for (const auto& c : cases) {
    kivo_ui_Item__ref item = new kivo_ui_Item();
    EXPECT_TRUE(item->isTouchable());
    EXPECT_EQ(item->getLayoutData(), kivo_ui_LayoutData::FILL_BOTH);
    item->color = c.color;
    item->setPressedColor(c.pressedColor);
    item->selectedColor = c.selectedColor;
    item->selected = c.selected;
    item->setBounds(0, 0, 10, 10);
    if (c.pressed) item->touchDown(1, 1);
    EXPECT_EQ(item->backgroundColor(), c.expected) << c.selected << c.pressed;
  }
}
