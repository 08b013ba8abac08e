// The scroll: taps passed to children in content coordinates, drags, the glide, clamping at
// both ends, and drawing only what the visible band overlaps.

#include <gtest/gtest.h>

#include <GLES/gl.h>

#include "UiFakes.h"
#include "UiGLFixture.h"
#include "framework/ui/Scroll.h"

using namespace kv_test;

namespace {

// A scroll at (0, 0, 40, 200) over ten touchable rows 100 high (ids 0..9): content 1000 high.
class ScrollTest : public UiGLFixture {
 protected:
  void SetUp() override {
    UiGLFixture::SetUp();
    for (int i = 0; i < 10; ++i) addRow(100, i);
    fit();
  }
  void addRow(int32_t h, int32_t id) {
    RecordingWidget__ref row = new RecordingWidget(40, h, true);
    kivo_ui_LayoutData__ref d = kivo_ui_LayoutData::create(kivo_ui_LayoutData::FILL, kivo_ui_LayoutData::FILL);
    d->setHeight(h, kivo_ui_LayoutData::FIXED);
    row->setLayoutData(d);
    row->setId(id);
    row->addListener(events.get());
    scroll->addChild(row);
    rows.push_back(row);
  }
  // What a parent layout does: measure, then place.
  void fit() {
    kivo_Rectangle__ref size = new kivo_Rectangle();
    scroll->measure(size.get(), 40, 200);
    scroll->setBounds(0, 0, 40, 200);
  }
  // Drags the content up by `by` pixels, in steps the threshold does not swallow.
  void scrollTo(int32_t offset) {
    scroll->touchDown(20, 100);
    scroll->touchMove(20, 100 - (offset - scroll->getScrollOffset()));
    scroll->touchDown(20, 100);  // a new touch stops any glide
  }
  // The offset change of every frame until the glide stops.
  std::vector<int32_t> glide() {
    std::vector<int32_t> steps;
    for (int frame = 0; frame < 100 && scroll->getFlingSpeed() != 0; ++frame) {
      const int32_t before = scroll->getScrollOffset();
      scroll->draw();
      steps.push_back(before - scroll->getScrollOffset());
    }
    return steps;
  }

  kivo_ui_Scroll__ref scroll = new kivo_ui_Scroll();
  std::vector<RecordingWidget__ref> rows;
  Events__ref events = new Events();
};

}  // namespace

TEST_F(ScrollTest, MeasuresTheWholeContentAndStacksIt) {
  EXPECT_EQ(scroll->getContentHeight(), 1000);
  EXPECT_EQ(scroll->getHeight(), 200);
  EXPECT_EQ(rows[3]->getY(), 300);
  EXPECT_EQ(rows[9]->getY(), 900);
  EXPECT_EQ(scroll->getWidgetAt(20, 150), scroll.get());
}

TEST_F(ScrollTest, TapVersusDrag) {
  scrollTo(100);
  ASSERT_EQ(scroll->getScrollOffset(), 100);
  for (auto& r : rows) r->log.clear();

  // 6 pixels still tap: row 1 (content 100..200) sits at the top of the band.
  scroll->touchDown(20, 50);
  scroll->touchMove(20, 56);
  scroll->touchUp(20, 56);
  EXPECT_EQ(rows[1]->log, (Log{"down(20,150)", "up(20,156)"}));
  EXPECT_EQ(events->codes(), std::vector<int32_t>{1});
  EXPECT_EQ(scroll->getScrollOffset(), 100);

  // 7 pixels cancel the press and scroll all 7 at once.
  rows[1]->log.clear();
  scroll->touchDown(20, 50);
  scroll->touchMove(20, 57);
  scroll->touchUp(20, 57);
  EXPECT_EQ(rows[1]->log, (Log{"down(20,150)", "up(-1,-1)"}));
  EXPECT_EQ(events->codes(), std::vector<int32_t>{1});
  EXPECT_EQ(scroll->getScrollOffset(), 93);
  EXPECT_TRUE(scroll->isDragging());

  // Sideways movement never drags.
  rows[1]->log.clear();
  scroll->touchDown(20, 50);
  scroll->touchMove(39, 52);
  scroll->touchMove(0, 48);
  EXPECT_FALSE(scroll->isDragging());
  EXPECT_EQ(scroll->getScrollOffset(), 93);
}

TEST_F(ScrollTest, AFlingSlowsByHalfAPixelEachFrame) {
  scrollTo(500);
  scroll->touchDown(20, 100);
  scroll->touchMove(20, 110);  // the content follows the finger down
  scroll->touchUp(20, 110);
  EXPECT_EQ(scroll->getScrollOffset(), 490);
  EXPECT_EQ(scroll->getFlingSpeed(), 5 << 16);
  EXPECT_EQ(glide(), (std::vector<int32_t>{5, 4, 4, 3, 3, 2, 2, 1, 1, 0}));
  EXPECT_EQ(scroll->getScrollOffset(), 490 - 25);

  // Upwards the whole steps round down, so each half step counts one more.
  scrollTo(500);
  scroll->touchMove(20, 90);
  scroll->touchUp(20, 90);
  EXPECT_EQ(glide(), (std::vector<int32_t>{-5, -5, -4, -4, -3, -3, -2, -2, -1, -1}));
  EXPECT_EQ(scroll->getScrollOffset(), 510 + 30);
}

TEST_F(ScrollTest, StopsAtBothEnds) {
  scrollTo(3);
  scroll->touchMove(20, 160);
  EXPECT_EQ(scroll->getScrollOffset(), 0);
  scroll->touchUp(20, 160);
  glide();
  EXPECT_EQ(scroll->getScrollOffset(), 0);

  scrollTo(790);
  EXPECT_EQ(scroll->getScrollOffset(), 790);
  scroll->touchMove(20, -400);
  EXPECT_EQ(scroll->getScrollOffset(), 800);
  scroll->touchMove(20, -500);  // still pulling up: a fling past the end
  scroll->touchUp(20, -500);
  EXPECT_LT(scroll->getFlingSpeed(), 0);
  glide();
  EXPECT_EQ(scroll->getScrollOffset(), 800);
}

TEST_F(ScrollTest, DrawsWhatOverlapsTheBandUnderItsOffset) {
  scrollTo(150);
  for (auto& r : rows) r->draws = 0;
  glEnable(GL_SCISSOR_TEST);
  scroll->draw();
  // The band is content 150..350: rows 1, 2 and 3. Row 3 starts inside; row 4 at 400 is out.
  std::vector<int32_t> drawn;
  for (auto& r : rows) drawn.push_back(r->draws);
  EXPECT_EQ(drawn, (std::vector<int32_t>{0, 1, 1, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(g2d->getTranslateY(), 0);
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

  // A row that only touches the band's edge is not drawn.
  scrollTo(200);
  for (auto& r : rows) r->draws = 0;
  scroll->draw();
  drawn.clear();
  for (auto& r : rows) drawn.push_back(r->draws);
  EXPECT_EQ(drawn, (std::vector<int32_t>{0, 0, 1, 1, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ScrollTest, ContentThatShrinksPullsTheOffsetBack) {
  scrollTo(800);
  scroll->removeAll();
  rows.clear();
  for (int i = 0; i < 3; ++i) addRow(100, i);
  fit();
  scroll->draw();
  EXPECT_EQ(scroll->getScrollOffset(), 100);
}

TEST_F(ScrollTest, ARowRebuiltAwayDuringItsPressFiresNothing) {
  scroll->touchDown(20, 50);
  RecordingWidget__ref pressed = rows[0];
  scroll->removeAll();
  scroll->touchUp(20, 50);
  EXPECT_EQ(pressed->log, Log{"down(20,50)"});
  EXPECT_TRUE(events->seen.empty());
}
