/*
 * Draws rectangles, clips, lines, images and circles through kivo_Graphics2D and judges them by
 * the pixels read back, or by the recorded GL calls where pixels can't tell. Drawing calls take
 * canvas units and the checks take screen pixels, so expected numbers are twice the drawn ones.
 * The fixture clears the screen to black, which therefore stands for "nothing drawn here".
 */
#include <GLES/gl.h>

#include <cstdlib>
#include <cstring>

#include "Gfx2DFixture.h"
#include "framework/gfx/ImageNatives.h"
#include "native/gl/Graphics.h"
#include "support/GLRecorder.h"

namespace {

// A 64 x 64 screen under a 32 x 32 canvas: one canvas unit is 2 x 2 pixels.
class Graphics2DTest : public kv_test::Gfx2DFixture {
 protected:
  Graphics2DTest() : Gfx2DFixture(32) {}

  // Every pixel inside [x0, x1) x [y0, y1) is within 1 of `colour`.
  void expectBoxNear(int x0, int y0, int x1, int y1, uint32_t colour) {
    const std::vector<uint32_t> px = gl.pixels();
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (!kv_test::near_rgb(px[static_cast<size_t>(y) * SCREEN + x], colour, 1)) {
          // Stops at the first bad pixel, since a wrong colour usually fills the whole box.
          ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << px[static_cast<size_t>(y) * SCREEN + x];
          return;
        }
  }
  // Every screen pixel inside [x0, x1) x [y0, y1) is `inside`, every other is `outside`.
  void expectBox(int x0, int y0, int x1, int y1, uint32_t inside, uint32_t outside = 0) {
    const std::vector<uint32_t> px = gl.pixels();
    int wrong = 0;
    for (int y = 0; y < SCREEN; ++y) {
      for (int x = 0; x < SCREEN; ++x) {
        const bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
        const uint32_t got = px[static_cast<size_t>(y) * SCREEN + x];
        // The counter moves only on a mismatch, because && stops early, and at most five pixels
        // are reported.
        if (got != (in ? inside : outside) && wrong++ < 5) {
          ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << got;
        }
      }
    }
  }
};

TEST_F(Graphics2DTest, FillRectCoversExactlyItsPixelsUnderTheTranslation) {
  g2d->translate(3, 1);
  // Translations add up: 3 + 1 and 1 + 1 give the 4, 2 checked below.
  g2d->translate(1, 1);
  EXPECT_EQ(g2d->getTranslateX(), 4);
  EXPECT_EQ(g2d->getTranslateY(), 2);
  g2d->setColor(static_cast<int32_t>(0xFFFF8000u));
  g2d->fillRect(1, 2, 5, 3);  // canvas (5, 4)-(10, 7)
  expectBox(10, 8, 20, 14, 0xFF8000);
}

TEST_F(Graphics2DTest, ClipKeepsOnlyItsBandWithTheCanvasYDown) {
  // GL measures the scissor box from the bottom of the screen. Without turning y over, these 4
  // units would light the bottom 8 rows instead of the top 8.
  g2d->setClip(0, 0, 32, 4);  // the top band
  g2d->setColor(-1);
  g2d->fillRect(0, 0, 32, 32);
  g2d->resetClip();
  expectBox(0, 0, 64, 8, 0xFFFFFF);
  g2d->setClip(0, 0, 32, 32);
  const kivo_Rectangle* r = g2d->getClipRect();
  // The clip rectangle is kept in screen pixels, so 32 units read back as 64.
  EXPECT_TRUE(r->sameAs(0, 0, 64, 64));
  g2d->resetClip();
}

TEST_F(Graphics2DTest, AnEmptyOrOffScreenClipDrawsNothing) {
  struct Case {
    int32_t x, y, w, h;
  } cases[] = {{0, 0, 0, 10}, {5, 5, 10, 0}, {40, 0, 10, 10}, {0, -20, 10, 10}, {-30, 0, 10, 32}};
  for (const Case& c : cases) {
    // The clear comes before the clip is set because glClear obeys the scissor box and would leave
    // old pixels outside it.
    g3d->clear(0xFF000000);
    // The last case ends at x -30 + 10 = -20. Cutting it to the screen must give an empty box:
    // glScissor rejects a negative width and keeps the box it had.
    g2d->setClip(c.x, c.y, c.w, c.h);
    g2d->setColor(-1);
    g2d->fillRect(0, 0, 32, 32);
    g2d->resetClip();
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
    // An empty box makes every pixel an outside one, so the whole screen must be black.
    expectBox(0, 0, 0, 0, 0);
  }
}

TEST_F(Graphics2DTest, ResetClipTurnsTheScissorOffOnce) {
  g2d->setClip(2, 2, 8, 8);
  // Recording starts after setClip, so the count covers the two resets alone; the second finds the
  // scissor already off and makes no call.
  kv_test::GLRecorder rec;
  g2d->resetClip();
  g2d->resetClip();
  EXPECT_EQ(rec.count("glDisable"), 1u);
  EXPECT_EQ(rec.named("glDisable")[0].args, std::vector<int64_t>{GL_SCISSOR_TEST});
}

TEST_F(Graphics2DTest, LineAfterAnImageHasTheSetColourAtPixelCentres) {
  auto* px = static_cast<uint8_t*>(std::malloc(4 * 4 * 4));
  // If the line were still drawn with this texture on, its texels would turn the green black.
  std::memset(px, 0x00, 4 * 4 * 4);  // a black, transparent texture
  kivo_Image__ref black = native_image_make(px, 4, 4, 4, false);
  ASSERT_TRUE(black);
  black->drawAt(20, 20, 0);
  struct Case {
    int32_t x1, y1, x2, y2;
    int minX, minY, maxX, maxY;  // where the lit screen pixels may lie
    // The first line runs from x 2 to 12, which is 10 units or 20 pixels; the second covers 4
    // units, so 8. The bounds leave room for a half-pixel shift.
    int lit;                     // how many (one pixel wide, 2 per canvas unit)
  } cases[] = {{2, 5, 12, 5, 4, 10, 25, 11, 20}, {7, 2, 7, 6, 14, 3, 15, 12, 8}};
  for (const Case& c : cases) {
    g3d->clear(0xFF000000);
    g2d->setColor(static_cast<int32_t>(0xFF00FF00u));
    g2d->drawLine(c.x1, c.y1, c.x2, c.y2);
    const std::vector<uint32_t> px = gl.pixels();
    int lit = 0;
    for (int y = 0; y < SCREEN; ++y) {
      for (int x = 0; x < SCREEN; ++x) {
        const uint32_t p = px[static_cast<size_t>(y) * SCREEN + x];
        if (p == 0) continue;
        ++lit;
        EXPECT_EQ(p, 0x00FF00u) << x << "," << y;
        EXPECT_TRUE(x >= c.minX && x <= c.maxX && y >= c.minY && y <= c.maxY) << x << "," << y;
      }
    }
    // One pixel of slack, as GL's line rules may leave out an end pixel.
    EXPECT_NEAR(lit, c.lit, 1) << c.x1 << "," << c.y1;
  }
}

TEST_F(Graphics2DTest, DrawImageClippedShowsTheSourceWindowAtTheTarget) {
  // A 16 x 16 image: left half red, right half blue.
  auto* px = static_cast<uint8_t*>(std::malloc(16 * 16 * 4));
  for (int i = 0; i < 256; ++i) {
    // Pixels are stored row by row, so i % 16 is the column, and columns 0 to 7 are red.
    const bool left = (i % 16) < 8;
    px[i * 4] = left ? 255 : 0;
    px[i * 4 + 1] = 0;
    px[i * 4 + 2] = left ? 0 : 255;
    px[i * 4 + 3] = 255;
  }
  kivo_Image__ref image = native_image_make(px, 16, 16, 4, false);
  // A window inside the blue half (away from its edge, which linear filtering blends).
  g2d->drawImageClipped(image.get(), 10, 2, 4, 4, 10, 10);
  // The window takes columns 10 to 13, clear of the edge at 8. Its 4 x 4 units at 10, 10 cover
  // pixels 20 up to 28.
  expectBox(20, 20, 28, 28, 0x0000FF);
  // The clipping used for one image must not stay on for later drawing.
  EXPECT_FALSE(g3d->isScissorEnabled());
}

TEST_F(Graphics2DTest, CircleOutlinePassesThroughItsRadiusPoints) {
  g2d->setColor(-1);
  g2d->drawCircle(16, 16, 10);
  const std::vector<uint32_t> px = gl.pixels();
  // Looks through a 5 x 5 block, since the outline may pass a pixel or two beside the exact point.
  auto lit_near = [&](int cx, int cy) {
    for (int y = cy - 2; y <= cy + 2; ++y)
      for (int x = cx - 2; x <= cx + 2; ++x)
        if (px[static_cast<size_t>(y) * SCREEN + x] == 0xFFFFFF) return true;
    return false;
  };
  // Canvas (26, 16), (16, 26), (6, 16), (16, 6) at 2 pixels per unit, plus the half-pixel shift.
  EXPECT_TRUE(lit_near(53, 33));
  EXPECT_TRUE(lit_near(33, 53));
  EXPECT_TRUE(lit_near(13, 33));
  EXPECT_TRUE(lit_near(33, 13));
  // A filled disc would pass the four checks above but fail here.
  EXPECT_EQ(gl.pixel(33, 33), 0u);  // the centre stays empty
}

TEST_F(Graphics2DTest, StartupInstallsTheProjectionAndFadeHooks) {
  kivo_Graphics2D::startup();
  // Fetched again so that the checks use whichever instance is current after startup().
  g3d = kivo_Graphics3D::instance.get();
  ASSERT_TRUE(kivo_Platform::graphicsHooks.setProjection);
  ASSERT_TRUE(kivo_Platform::graphicsHooks.fillCanvas);
  g3d->clear(static_cast<int32_t>(0xFFFFFFFFu));
  kivo_Platform::graphicsHooks.setProjection(32, 32);
  kivo_Platform::graphicsHooks.fillCanvas(static_cast<int32_t>(0x80000000u));  // half-dark veil
  // Black at alpha 128 leaves 127/255 of the white, which is 7F; a veil drawn without blending
  // would give plain black.
  expectBoxNear(0, 0, 64, 64, 0x7F7F7F);
  EXPECT_EQ(g3d->getBlending(), kivo_Graphics3D::BLEND_OPAQUE);  // the caller's mode is back
  // The hooks are static, so they are emptied to keep later tests from calling into this one's
  // graphics.
  kivo_Platform::graphicsHooks = kivo_GraphicsHooks();
}

}  // namespace
