// Gathered drawing: a frame drawn inside a batch reaches the screen pixel for pixel as it does one
// call per quad, in fewer draw calls, and GL state outside the batch is what the setters asked.
#include <GLES/gl.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Gfx2DFixture.h"
#include "framework/gfx/ImageNatives.h"
#include "native/gl/Graphics.h"
#include "support/GLRecorder.h"

namespace {

class BatchTest : public kv_test::Gfx2DFixture {
 protected:
  void SetUp() override {
    Gfx2DFixture::SetUp();
    if (HasFatalFailure()) return;
    // A 16 x 16 page of distinct texels, premultiplied.
    auto* px = static_cast<uint8_t*>(std::malloc(16 * 16 * 4));
    for (int i = 0; i < 16 * 16; ++i) {
      const uint8_t a = static_cast<uint8_t>(128 + (i % 128));
      const uint8_t rgba[4] = {static_cast<uint8_t>((i * 37) % a), static_cast<uint8_t>((i * 11) % a),
                               static_cast<uint8_t>((i * 5) % a), a};
      std::memcpy(px + 4 * i, rgba, 4);
    }
    page = native_image_make(px, 16, 16, 4, false);
    for (int i = 0; i < 12; ++i) parts.push_back(kivo_Image::subImage(page.get(), (i * 5) % 12, (i * 3) % 12, 4 + i % 5, 3 + i % 4));
  }
  void TearDown() override {
    parts.clear();
    page = nullptr;
    Gfx2DFixture::TearDown();
  }

  // Images under translations, turns and colours, with fills, a line, a clip and a blending change
  // among them: every kind of break a batch meets.
  void scene() {
    g3d->clear(0xFF102030);
    kivo_Transform2D__ref turn = new kivo_Transform2D();
    turn->setRotationScale(56756, 32768, 65536, 65536);  // 30 degrees
    for (int i = 0; i < 12; ++i) {
      kivo_Image* im = parts[static_cast<size_t>(i)].get();
      im->setColor(i % 3 == 0 ? -1 : static_cast<int32_t>(0xC0A08060u));
      im->drawAt((i * 7) % 50, (i * 11) % 50, i % 2 ? kivo_Image::ANCHOR_HCENTER : 0);
      if (i % 4 == 1) im->draw(30, 30, kivo_Image::ANCHOR_VCENTER, turn.get());
      if (i == 5) {
        g2d->setColor(static_cast<int32_t>(0x80402000u));
        g2d->fillRect(3, 40, 20, 9);
        g2d->fillRect(40, 3, 9, 20);
        g2d->setColor(static_cast<int32_t>(0xFF00FF00u));
        g2d->drawLine(2, 60, 62, 58);
      }
      if (i == 7) g2d->setClip(10, 10, 30, 30);
      if (i == 9) g3d->setBlending(kivo_Graphics3D::BLEND_ADDITIVE);
    }
    g2d->resetClip();
    g3d->setBlending(kivo_Graphics3D::BLEND_PREMULTIPLIED);
    page->drawAt(48, 48, 0);
  }

  kivo_Image__ref page;
  std::vector<kivo_Image__ref> parts;
};

TEST_F(BatchTest, ABatchedFrameIsPixelIdenticalInFewerDrawCalls) {
  int64_t before = native_gl_draw_calls();
  scene();
  const std::vector<uint32_t> direct = gl.pixels();
  const int64_t directDraws = native_gl_draw_calls() - before;

  before = native_gl_draw_calls();
  g3d->beginBatch();
  scene();
  g3d->endBatch();
  const int64_t batchedDraws = native_gl_draw_calls() - before;
  const std::vector<uint32_t> batched = gl.pixels();
  ASSERT_EQ(batched.size(), direct.size());
  size_t differing = 0;
  for (size_t i = 0; i < direct.size(); ++i) differing += batched[i] != direct[i];
  EXPECT_EQ(differing, 0u);
  EXPECT_EQ(directDraws, 12 + 3 + 2 + 1 + 1);
  EXPECT_LT(batchedDraws, directDraws / 2);
}

TEST_F(BatchTest, QuadsSharingStateTakeOneCallAndTheSettersNone) {
  g3d->beginBatch();
  page->drawAt(0, 0, 0);  // texture bound, client arrays set up
  g3d->flushBatch();
  kv_test::GLRecorder rec;
  for (int i = 0; i < 100; ++i) {
    parts[static_cast<size_t>(i % 12)]->setColor(i % 2 ? -1 : static_cast<int32_t>(0x80808080u));
    parts[static_cast<size_t>(i % 12)]->drawAt(i % 60, i / 2, 0);
  }
  EXPECT_TRUE(rec.calls.empty());
  g3d->endBatch();
  EXPECT_EQ(rec.count("glDrawElements"), 1u);
  EXPECT_EQ(rec.count("glDrawArrays"), 0u);

  // After the batch GL holds the colour and the model-view matrix the setters last asked for.
  GLfloat colour[4], mv[16];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_FLOAT_EQ(colour[0], 1.0f);
  EXPECT_FLOAT_EQ(colour[3], 1.0f);
  glGetFloatv(GL_MODELVIEW_MATRIX, mv);
  EXPECT_FLOAT_EQ(mv[12], 99 % 60);
  EXPECT_FLOAT_EQ(mv[13], 99 / 2);
  rec.clear();
  g3d->setColor(-1);
  g3d->setTranslation((99 % 60) << 16, (99 / 2) << 16);
  EXPECT_EQ(rec.count("glColor4ub"), 0u);
}

TEST_F(BatchTest, GlCallsOutsideTheBatchSeeEarlierQuadsDrawn) {
  // Quads gathered before a texture upload show the old texels, the ones after it the new.
  kivo_Image__ref spot = kivo_Image::subImage(page.get(), 0, 0, 2, 2);
  spot->setColor(-1);
  g3d->setBlending(kivo_Graphics3D::BLEND_OPAQUE);
  g3d->beginBatch();
  spot->drawAt(0, 0, 0);
  const uint8_t white[4 * 4] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  page->getTexture()->bindForUpdate();
  native_gl_tex_sub_image_2d(GL_TEXTURE_2D, 0, 0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, white);
  page->getTexture()->unbindAfterUpdate();
  spot->drawAt(10, 0, 0);
  // A quad rewritten inside the batch, then drawn directly (a matrix that moves z too), shows its
  // new region: the buffer catches up with the quads' data first.
  spot->setRegion(2, 0, 2, 2, page->getTexture().get());
  kivo_math_Matrix4x__ref m = new kivo_math_Matrix4x();
  m->setTranslation(20 << 16, 0, 1 << 15);
  spot->drawWithMatrix(m.get());
  g3d->endBatch();
  EXPECT_EQ(gl.pixel(0, 0), 0x000000u);  // texel 0 as it was
  EXPECT_EQ(gl.pixel(10, 0), 0xFFFFFFu);
  EXPECT_EQ(gl.pixel(20, 0), 0x4A160Au);  // texel 2
}

}  // namespace

namespace {

// Lines and circle outlines join the batch and reach the screen as they do drawn one by one, on
// canvases of one, two and uneven pixels per unit.
class LineBatchTest : public kv_test::Gfx2DFixture, public ::testing::WithParamInterface<int> {
 protected:
  LineBatchTest() : Gfx2DFixture(GetParam()) {}

  // A fan of lines at every slope, short and empty lines, circles of many sizes, translated and
  // in see-through colours, with a fill between two runs of them.
  void scene() {
    g3d->clear(0xFF000000);
    const int side = GetParam();
    const int c = side / 2;
    for (int i = 0; i < 24; ++i) {
      g2d->setColor(static_cast<int32_t>(0xFF000000u | (0x0B1D2Fu * static_cast<uint32_t>(i + 1))));
      const int dx = (i * 7) % 29 - 14, dy = (i * 11) % 31 - 15;
      g2d->drawLine(c, c, c + dx, c + dy);
    }
    g2d->setColor(static_cast<int32_t>(0x80FF8040u));
    g2d->drawLine(1, 1, 2, 1);
    g2d->drawLine(3, 3, 3, 3);
    g2d->drawLine(side - 2, 0, 0, side - 3);
    g2d->fillRect(2, c - 3, side / 3, 5);
    g2d->translate(3, -2);
    for (int r = 1; r <= c; r += 3) {
      g2d->setColor(r % 2 ? -1 : static_cast<int32_t>(0x9040C0E0u));
      g2d->drawCircle(c + r % 5, c - r % 3, r);
    }
    g2d->translate(-3, 2);
  }
};

TEST_P(LineBatchTest, ABatchedFrameOfLinesAndCirclesIsPixelIdentical) {
  int64_t before = native_gl_draw_calls();
  scene();
  const std::vector<uint32_t> direct = gl.pixels();
  const int64_t directDraws = native_gl_draw_calls() - before;
  size_t lit = 0;
  for (uint32_t p : direct) lit += p != 0;
  EXPECT_GT(lit, direct.size() / 10);

  kv_test::GLRecorder rec;
  g3d->beginBatch();
  scene();
  g3d->endBatch();
  const std::vector<uint32_t> batched = gl.pixels();
  ASSERT_EQ(batched.size(), direct.size());
  size_t differing = 0;
  for (size_t i = 0; i < direct.size(); ++i) differing += batched[i] != direct[i];
  EXPECT_EQ(differing, 0u);
  const int circles = (GetParam() / 2 + 2) / 3;
  EXPECT_EQ(directDraws, 24 + 3 + 1 + circles);
  // The lines, the fill, the circles: one call each.
  EXPECT_EQ(rec.count("glDrawArrays"), 2u);
  EXPECT_EQ(rec.count("glDrawElements"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Canvases, LineBatchTest, ::testing::Values(64, 32, 48, 100));

}  // namespace
