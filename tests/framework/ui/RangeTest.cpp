// The slider's mapping from finger to value, its events, and the ruler's size.

#include <gtest/gtest.h>

#include "UiFakes.h"
#include "framework/ui/RangeWidget.h"
#include "framework/ui/RulerWidget.h"

using namespace kv_test;

TEST(RangeWidgetTest, MapsTheFingerToAValue) {
  struct {
    int32_t minimum, maximum, width, insetX, p, value;
  } cases[] = {
      {0, 100, 200, 0, 100, 51},  {0, 100, 200, 0, 0, 0},     {0, 100, 200, 0, -5, 0},
      {0, 100, 200, 0, 199, 100}, {0, 100, 200, 0, 200, 100}, {0, 100, 200, 0, 5000, 100},
      {0, 10, 200, 0, 1, 1},      {0, 10, 200, 0, 100, 6},    {0, 10, 220, 10, 100, 6},
      {5, 15, 200, 0, 0, 5},      {5, 15, 200, 0, 20, 7},     {0, 100, 200, 0, 0x7fffffff, 100},
      // No track to map along: the left end or the right.
      {0, 10, 20, 10, 3, 10},     {0, 10, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    kivo_ui_RangeWidget__ref slider = new kivo_ui_RangeWidget();
    slider->setMinimum(c.minimum);
    slider->setMaximum(c.maximum);
    slider->insetX = c.insetX;
    slider->setBounds(30, 0, c.width, 10);
    slider->setValue(c.minimum + 1);  // so that the expected value is a change, or none at its own value
    slider->setValueFromOffset(c.p);
    EXPECT_EQ(slider->getValue(), c.value) << c.minimum << ".." << c.maximum << " p " << c.p;
  }
}

TEST(RangeWidgetTest, AFingerOnAnEndCapSetsThatEnd) {
  // A 200-wide bar at x 30 with 20-long caps (and a 10 inset): the track is 140 long from x 60.
  struct {
    int32_t x, value;
  } cases[] = {{30, 0}, {45, 0}, {60, 0}, {61, 1}, {130, 6}, {199, 10}, {200, 10}, {215, 10}, {229, 10}};
  for (const auto& c : cases) {
    kivo_ui_RangeWidget__ref slider = new kivo_ui_RangeWidget();
    slider->setMaximum(10);
    slider->insetX = 10;
    slider->setEndCaps(20);
    slider->setBounds(30, 0, 200, 10);
    slider->setValue(5);
    slider->touchDown(c.x, 5);
    EXPECT_EQ(slider->getValue(), c.value) << "x " << c.x;
  }
}

TEST(RangeWidgetTest, FiresEachNewValueOnce) {
  kivo_ui_RangeWidget__ref slider = new kivo_ui_RangeWidget();
  slider->setMaximum(10);
  slider->setBounds(100, 0, 200, 10);
  Events__ref ev = new Events();
  slider->addListener(ev.get());
  EXPECT_TRUE(slider->isTouchable());
  // Landing, then dragging right off the widget's height and past its end.
  slider->touchDown(100 + 1, 5);    // 1
  slider->touchMove(100 + 10, 50);  // still 1
  slider->touchMove(100 + 20, -50); // 2
  slider->touchMove(100 + 35, 5);   // 2
  slider->touchMove(100 + 199, 5);  // 10
  slider->touchMove(100 + 400, 5);  // 10
  slider->touchUp(100 + 50, 5);     // nothing
  EXPECT_EQ(ev->codes(), (std::vector<int32_t>{1, 2, 10}));
  EXPECT_EQ(ev->seen[0].second, slider.get());
  slider->setValue(150);
  slider->setValue(150);
  EXPECT_EQ(ev->codes(), (std::vector<int32_t>{1, 2, 10}));  // already at the maximum
  slider->setValue(-3);
  slider->setValue(150);
  EXPECT_EQ(ev->codes(), (std::vector<int32_t>{1, 2, 10, 0, 10}));
}

TEST(RulerWidgetTest, MeasuresTheCellWidthUpToItsMaximum) {
  kivo_ui_RulerWidget__ref ruler = new kivo_ui_RulerWidget();
  ruler->thickness = 3;
  kivo_Rectangle__ref size = new kivo_Rectangle();
  ruler->measure(size.get(), 250, 40);
  EXPECT_EQ(size->x, 250);
  EXPECT_EQ(size->y, 3);
  ruler->maxWidth = 100;
  ruler->measure(size.get(), 250, 40);
  EXPECT_EQ(size->x, 100);
  EXPECT_FALSE(ruler->isTouchable());
}
