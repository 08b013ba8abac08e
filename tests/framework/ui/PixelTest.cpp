// What the widgets put on the screen, read back from the off-screen context: a label in a baked
// bitmap font, an image, a slider, an item pressed and not, a ruler, the busy veil and the caret.

#include <gtest/gtest.h>

#include "UiFakes.h"
#include "UiGLFixture.h"
#include "framework/gfx/Atlas.h"
#include "framework/gfx/GeometryUtils.h"
#include "framework/text/BitmapFontGeometry.h"
#include "framework/ui/BusyScreen.h"
#include "framework/ui/ImageWidget.h"
#include "framework/ui/Item.h"
#include "framework/ui/RangeWidget.h"
#include "framework/ui/RulerWidget.h"
#include "framework/ui/Screen.h"
#include "framework/ui/Scroll.h"
#include "framework/ui/TextEditorWidget.h"
#include "framework/ui/TextWidget.h"
#include "support/Expect.h"
#include "support/TempAssets.h"
#include "tools/art/AtlasPacker.h"
#include "tools/art/FontBaker.h"

using namespace kv_test;

namespace {

constexpr uint32_t BLACK = 0x000000, WHITE = 0xFFFFFF, RED = 0xFF0000, BLUE = 0x0000FF, GREEN = 0x00FF00;

class PixelTest : public UiGLFixture {
 protected:
  void TearDown() override {
    kivo_Font::fonts = nullptr;
    kivo_Atlas::atlases = nullptr;
    kivo_BitmapFontGeometry::vertexBlocks = nullptr;
    kivo_util_GeometryUtils::releaseQuadIndices();
    UiGLFixture::TearDown();
  }
  // One bitmap font: "A" is a solid white 6 x 8 glyph, lines 8 high.
  kivo_Font* bakedFont() {
    art::Bitmap page(16, 8, 4);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 6; ++x) {
        uint8_t* p = page.at(x, y);
        p[0] = p[1] = p[2] = p[3] = 255;
      }
    }
    const art::AtlasRecord atlas{"font", {{16, 8}}, {{0, 0, 0, 6, 8}}};
    art::FontRecord f;
    f.name = "t";
    f.ownChars = u"A";
    f.lineHeight = 8;
    f.spacing = 1;
    f.spaceAdvance = 3;
    f.glyphs = {{0, 0}};
    assets.put("font0.png", art::encodePng(page));
    assets.put("atlases", art::writeAtlasFile({atlas}));
    assets.put("fonts", art::writeFontTable({{false, f, {}}}, atlas));
    kivo_Atlas::load(S("atlases").get());
    kivo_Font::loadAll(S("fonts").get());
    return kivo_Font::byIndex(0).get();
  }

  TempAssets assets;
};

}  // namespace

TEST_F(PixelTest, ALabelDrawsItsTextAtItsAnchor) {
  kivo_ui_TextWidget__ref label = new kivo_ui_TextWidget(S("A"), bakedFont());
  label->setColor(static_cast<int32_t>(0xFFFF0000));
  label->setAnchor(48);
  label->setBounds(10, 20, 30, 20);  // the glyph is centred on (25, 30): x 22..27, y 26..33
  label->draw();
  EXPECT_EQ(gl.pixel(22, 26), RED);
  EXPECT_EQ(gl.pixel(27, 33), RED);
  EXPECT_EQ(gl.pixel(21, 30), BLACK);
  EXPECT_EQ(gl.pixel(28, 30), BLACK);
  EXPECT_EQ(gl.pixel(25, 25), BLACK);
}

TEST_F(PixelTest, AnImageIsCentredUnscaled) {
  kivo_ui_ImageWidget__ref icon = new kivo_ui_ImageWidget(solid(8, 4, WHITE));
  icon->setColor(static_cast<int32_t>(0xFF00FF00));
  icon->setBounds(0, 0, 21, 11);  // centre (10, 5): x 6..13, y 3..6
  icon->draw();
  EXPECT_EQ(gl.pixel(6, 3), GREEN);
  EXPECT_EQ(gl.pixel(13, 6), GREEN);
  EXPECT_EQ(gl.pixel(5, 5), BLACK);
  EXPECT_EQ(gl.pixel(14, 5), BLACK);
  EXPECT_EQ(gl.pixel(10, 7), BLACK);
}

TEST_F(PixelTest, WithoutThe2DGraphicsAnImageOrALabelDrawsNothing) {
  kivo_ui_ImageWidget__ref icon = new kivo_ui_ImageWidget(solid(8, 4, WHITE));
  icon->setBounds(0, 0, 21, 11);
  kivo_ui_TextWidget__ref label = new kivo_ui_TextWidget(S("A"), bakedFont());
  label->setBounds(30, 30, 30, 20);
  kivo_Graphics2D__ref kept = kivo_Graphics2D::instance;
  kivo_Graphics2D::instance = nullptr;
  icon->draw();
  label->draw();
  kivo_Graphics2D::instance = kept;
  EXPECT_EQ(gl.pixel(10, 5), BLACK);
  EXPECT_EQ(gl.pixel(32, 33), BLACK);
  // With it back, both show where they would have.
  icon->draw();
  label->draw();
  EXPECT_EQ(gl.pixel(10, 5), WHITE);
  EXPECT_EQ(gl.pixel(32, 33), WHITE);
}

TEST_F(PixelTest, ASliderFillsUpToItsValue) {
  kivo_ui_RangeWidget__ref slider = new kivo_ui_RangeWidget();
  slider->setImages(solid(40, 4, BLUE), solid(30, 4, RED));
  slider->setMaximum(3);
  slider->setInsetY(2);
  slider->setBounds(10, 10, 40, 8);
  slider->setValue(1);  // fill 40 * 1 / 3 = 13
  slider->draw();
  EXPECT_EQ(gl.pixel(10, 12), RED);
  EXPECT_EQ(gl.pixel(22, 12), RED);
  EXPECT_EQ(gl.pixel(23, 12), BLUE);
  EXPECT_EQ(gl.pixel(49, 15), BLUE);
  EXPECT_EQ(gl.pixel(20, 11), BLACK);  // the inset above the bar
  g3d->clear(0xFF000000);
  slider->setValue(3);  // full: the full image alone, at its own width
  slider->draw();
  EXPECT_EQ(gl.pixel(39, 12), RED);
  EXPECT_EQ(gl.pixel(45, 12), BLACK);
  // Under a translation the bar moves with it.
  g3d->clear(0xFF000000);
  g2d->translate(0, 20);
  slider->draw();
  g2d->translate(0, -20);
  EXPECT_EQ(gl.pixel(20, 32), RED);
  EXPECT_EQ(gl.pixel(20, 12), BLACK);
}

TEST_F(PixelTest, ASliderWithEndCapsFillsItsLeftCapAndTheTrackToItsValue) {
  kivo_ui_RangeWidget__ref slider = new kivo_ui_RangeWidget();
  slider->setImages(solid(40, 4, BLUE), solid(40, 4, RED));
  slider->setMaximum(4);
  slider->setEndCaps(4);
  slider->setBounds(10, 10, 40, 4);
  slider->setValue(1);  // the cap, then 32 * 1 / 4 of the track: red up to x 10 + 4 + 8
  slider->draw();
  EXPECT_EQ(gl.pixel(10, 11), RED);
  EXPECT_EQ(gl.pixel(21, 11), RED);
  EXPECT_EQ(gl.pixel(22, 11), BLUE);
  g3d->clear(0xFF000000);
  slider->setValue(0);  // nothing but the empty bar
  slider->draw();
  EXPECT_EQ(gl.pixel(10, 11), BLUE);
}

TEST_F(PixelTest, AnItemPaintsItsStateBehindItsChildren) {
  kivo_ui_Item__ref item = new kivo_ui_Item();
  item->color = static_cast<int32_t>(0xFF0000FF);
  item->setPressedColor(static_cast<int32_t>(0xFFFF0000));
  RecordingWidget__ref child = new RecordingWidget(4, 4);
  child->fill = -1;
  item->addChild(child);
  item->setBounds(10, 10, 20, 20);  // the child keeps its 4 x 4 at the centre: 18..21
  item->draw();
  EXPECT_EQ(gl.pixel(11, 11), BLUE);
  EXPECT_EQ(gl.pixel(19, 19), WHITE);
  EXPECT_EQ(gl.pixel(30, 30), BLACK);
  item->touchDown(12, 12);
  item->draw();
  EXPECT_EQ(gl.pixel(11, 11), RED);
  EXPECT_EQ(gl.pixel(19, 19), WHITE);
  item->touchUp(12, 12);
  item->draw();
  EXPECT_EQ(gl.pixel(11, 11), BLUE);
}

TEST_F(PixelTest, ARulerIsALineOrABand) {
  kivo_ui_RulerWidget__ref ruler = new kivo_ui_RulerWidget();
  ruler->setBounds(4, 10, 20, 9);
  ruler->draw();
  EXPECT_EQ(gl.pixel(4, 10), WHITE);
  EXPECT_EQ(gl.pixel(23, 10), WHITE);
  EXPECT_EQ(gl.pixel(24, 10), BLACK);
  EXPECT_EQ(gl.pixel(10, 11), BLACK);
  ruler->thickness = 3;
  ruler->setColor(static_cast<int32_t>(0xFF00FF00));
  ruler->draw();
  EXPECT_EQ(gl.pixel(10, 12), GREEN);
  EXPECT_EQ(gl.pixel(10, 13), BLACK);  // the widget's height plays no part
}

TEST_F(PixelTest, TheBusyVeilCoversTheContentUnderTheMessage) {
  Log log;
  FakeFont__ref font = new FakeFont(4, 4, &log, true);
  kivo_ui_BusyScreen__ref busy = new kivo_ui_BusyScreen(font);
  RecordingWidget__ref content = new RecordingWidget();
  content->fill = -1;
  content->setBounds(0, 0, 64, 64);
  busy->setContent(content);
  busy->addChild(new RecordingWidget());  // its own children are never drawn
  busy->draw();
  // White under the veil: 255 * (255 - 160) / 255.
  EXPECT_TRUE(near_rgb(gl.pixel(5, 5), 0x5F5F5F, 2)) << std::hex << gl.pixel(5, 5);
  EXPECT_EQ(log, Log{});  // no message yet
  busy->setMessage(S("Wait"));  // 16 x 4, centred on (32, 32)
  busy->draw();
  EXPECT_EQ(log, Log{"text(32,32,48)"});
  EXPECT_EQ(gl.pixel(24, 30), WHITE);  // the message on top of the veil
  EXPECT_EQ(gl.pixel(39, 33), WHITE);
  EXPECT_EQ(gl.pixel(23, 31), gl.pixel(5, 5));  // 24..39 across
  EXPECT_EQ(content->draws, 2);
}

TEST_F(PixelTest, TheCaretFollowsTheTextUnderATranslation) {
  FakeFont__ref font = new FakeFont(4, 8);
  kivo_ui_TextEditorWidget__ref editor = new kivo_ui_TextEditorWidget();
  editor->setFont(font);
  editor->setText(S("abc"));
  editor->setBounds(10, 20, 40, 8);
  for (int frame = 0; frame < 16; ++frame) editor->draw();
  ASSERT_TRUE(editor->isCaretShown());
  EXPECT_EQ(gl.pixel(22, 20), WHITE);  // after 3 characters of 4: x 22..23
  EXPECT_EQ(gl.pixel(23, 27), WHITE);
  EXPECT_EQ(gl.pixel(24, 24), BLACK);
  g3d->clear(0xFF000000);
  g2d->translate(5, 0);
  editor->draw();
  g2d->translate(-5, 0);
  EXPECT_EQ(gl.pixel(27, 24), WHITE);  // moved once, not twice
  EXPECT_EQ(gl.pixel(32, 24), BLACK);
  // Centred text: the caret stays after the third character.
  editor->setAnchor(16);
  g3d->clear(0xFF000000);
  editor->draw();  // text 12 wide centred in 40: 24..35, caret at 36
  EXPECT_EQ(gl.pixel(36, 24), WHITE);
  EXPECT_EQ(gl.pixel(22, 24), BLACK);
}

// Every kind of widget, drawn while there is no 2D graphics object: nothing reaches the screen
// and nothing fails; with it back, each shows where it stands.
TEST_F(PixelTest, WithoutThe2DGraphicsNoKindOfWidgetDrawsOrFails) {
  kivo_Font* font = bakedFont();
  auto ruler = [](int32_t thickness) {
    kivo_ui_RulerWidget__ref r = new kivo_ui_RulerWidget();
    r->thickness = thickness;
    r->setBounds(0, 0, 64, thickness);
    return r;
  };
  struct Kind {
    const char* what;
    kivo_ui_Widget__ref widget;
  };
  std::vector<Kind> kinds;
  {
    kivo_ui_Item__ref item = new kivo_ui_Item();
    item->color = -1;
    kinds.push_back({"item", item});
  }
  {
    kivo_ui_Scroll__ref scroll = new kivo_ui_Scroll();
    scroll->addChild(ruler(64));
    kinds.push_back({"scroll", scroll});
  }
  {
    kivo_ui_BusyScreen__ref busy = new kivo_ui_BusyScreen(font);
    busy->setContent(ruler(64));
    kinds.push_back({"busy screen", busy});
  }
  kinds.push_back({"ruler", ruler(64)});
  {
    kivo_ui_RangeWidget__ref slider = new kivo_ui_RangeWidget();
    slider->setImages(solid(40, 4, BLUE), solid(40, 4, RED));
    slider->setMaximum(2);
    slider->setValue(1);
    kinds.push_back({"slider", slider});
  }
  {
    kivo_ui_TextEditorWidget__ref editor = new kivo_ui_TextEditorWidget();
    editor->setFont(font);
    editor->setText(S("AAA"));
    kinds.push_back({"text editor", editor});
  }
  kinds.push_back({"label", new kivo_ui_TextWidget(S("A"), font)});
  kinds.push_back({"image", new kivo_ui_ImageWidget(solid(8, 8, WHITE))});
  {
    kivo_ui_Screen__ref screen = new kivo_ui_Screen();
    screen->addChild(ruler(64));
    kinds.push_back({"screen", screen});
  }
  auto lit = [&] {
    int n = 0;
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) n += gl.pixel(x, y) != BLACK;
    }
    return n;
  };
  kivo_Graphics2D__ref kept = kivo_Graphics2D::instance;
  for (Kind& k : kinds) {
    SCOPED_TRACE(k.what);
    if (k.widget->getWidth() == 0) k.widget->setBounds(0, 0, 64, 64);
    g3d->clear(0xFF000000);
    kivo_Graphics2D::instance = nullptr;
    k.widget->draw();
    kivo_Graphics2D::instance = kept;
    EXPECT_EQ(lit(), 0);
    k.widget->draw();
    EXPECT_GT(lit(), 0);
  }
}

// A slider in a scroll: its clipped fill leaves the scroll's band clipped, so the children drawn
// after it stay inside the band.
TEST_F(PixelTest, ASliderInAScrollLeavesTheScrollsClipInForce) {
  kivo_ui_Scroll__ref scroll = new kivo_ui_Scroll();
  kivo_ui_RangeWidget__ref slider = new kivo_ui_RangeWidget();
  slider->setImages(solid(40, 4, BLUE), solid(40, 4, RED));
  slider->setMaximum(2);
  slider->setValue(1);  // a part filled: the clipped fill
  kivo_ui_RulerWidget__ref band = new kivo_ui_RulerWidget();
  band->thickness = 40;
  scroll->addChild(slider);
  scroll->addChild(band);
  scroll->setBounds(0, 10, 64, 20);  // the band: y 10..29
  slider->setBounds(0, 12, 40, 4);
  band->setBounds(0, 16, 64, 40);  // reaches y 55, past the band
  scroll->draw();
  EXPECT_EQ(gl.pixel(5, 13), RED);
  EXPECT_EQ(gl.pixel(30, 13), BLUE);
  EXPECT_EQ(gl.pixel(5, 20), WHITE);
  EXPECT_EQ(gl.pixel(5, 29), WHITE);
  EXPECT_EQ(gl.pixel(5, 30), BLACK) << "drawn outside the scroll's band";
  EXPECT_EQ(gl.pixel(5, 45), BLACK) << "drawn outside the scroll's band";
  // The scroll itself lets go of its clip at the end.
  EXPECT_FALSE(g3d->isScissorEnabled());
}
