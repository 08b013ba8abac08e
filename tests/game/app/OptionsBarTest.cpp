// The options' volume bars on the shipped art, as drawn on the game's 600 x 1024 canvas: a tap
// just inside either visible end of a bar sets that end's volume, and a tap between fills the
// bar to the step at or just past the finger.

#include <gtest/gtest.h>

#include "framework/core/Platform.h"
#include "framework/gfx/Graphics2D.h"
#include "game/app/Options.h"
#include "game/app/ShippedScene.h"

namespace {

// The full bar's gold.
bool gold(uint32_t p) { return (p >> 16 & 0xFF) > 0xC0 && (p >> 8 & 0xFF) > 0x90 && (p & 0xFF) < 0x60; }

class OptionsBar : public ::testing::Test, public shipped_test::ShippedScene {
 protected:
  void SetUp() override {
    ASSERT_TRUE(open(600, 1024)) << gl->error();
    kivo_Graphics2D::startup();
    kivo_Platform::volumes[0] = 100;
    options = new velmarch_Options();
    options->onEnter();
  }
  void TearDown() override {
    if (options) options->dropTree();
    options = nullptr;
    kivo_Graphics2D::instance = nullptr;
    close();
  }
  // The first and last gold pixel of the music bar's middle row ({-1, -1} for none).
  std::pair<int, int> goldSpan() {
    frame(options.get());
    const kivo_ui_RangeWidget* bar = options->musicSlider.get();
    const int row = bar->getY() + bar->getHeight() / 2;
    int first = -1, last = -1;
    for (int x = 0; x < 600; ++x) {
      if (!gold(gl->pixel(x, row))) continue;
      if (first < 0) first = x;
      last = x;
    }
    return {first, last};
  }
  void tap(int x) {
    const kivo_ui_RangeWidget* bar = options->musicSlider.get();
    const int y = bar->getY() + bar->getHeight() / 2;
    options->touchDown(x, y);
    options->touchUp(x, y);
  }
  Ref<velmarch_Options> options;
};

TEST_F(OptionsBar, TheVisibleEndsSetTheEndsAndATapBetweenFillsToTheFinger) {
  const auto [left, right] = goldSpan();
  ASSERT_GT(left, 0);
  ASSERT_GT(right - left, 200) << "the full bar is drawn across the canvas";
  tap(left + 6);
  EXPECT_EQ(kivo_Platform::getVolume(0), 0);
  EXPECT_EQ(goldSpan().first, -1) << "an empty bar shows no gold";
  tap(right - 6);
  EXPECT_EQ(kivo_Platform::getVolume(0), 100);
  EXPECT_EQ(goldSpan(), std::make_pair(left, right));
  // Between the ends: the gold runs from the bar's left end to the finger's step.
  const int step = (right - left) / velmarch_Options::STEPS;
  for (int k = 1; k < 5; ++k) {
    const int x = left + k * (right - left) / 5;
    SCOPED_TRACE(x);
    tap(x);
    EXPECT_GT(kivo_Platform::getVolume(0), 0);
    EXPECT_LT(kivo_Platform::getVolume(0), 100);
    const auto [from, to] = goldSpan();
    EXPECT_EQ(from, left);
    EXPECT_GE(to, x);
    EXPECT_LE(to, x + step + 2);
  }
}

}  // namespace
