/*
 * Drives g3d, the graphics object from the fixture, and checks what reaches GL by reading back
 * pixels, GL state or the calls that a GLRecorder saw. g3d remembers the state it last sent and
 * skips a repeat, so the expected counts depend on the order of the steps, and a recorder is
 * cleared to count only what follows. Colours go in as 0xAARRGGBB and come back from gl.pixel as
 * 0xRRGGBB, with (0, 0) at the top left.
 */
#include <GLES/gl.h>

#include <cmath>

#include "support/CountingNew.h"
#include "GfxFixture.h"
#include "support/Expect.h"
#include "support/GLRecorder.h"

namespace {

using kv_test::GLCall;
using kv_test::GLRecorder;

class Graphics3DTest : public kv_test::GfxFixture {
 protected:
  void fullFill(int32_t argb) { fill(0, 0, SCREEN, SCREEN, argb); }
  // A failed glGetIntegerv leaves v untouched, so -1 comes back instead of a value that could pass
  // for real state.
  static GLint intState(GLenum which) {
    GLint v = -1;
    glGetIntegerv(which, &v);
    return v;
  }
};

// The mask drops whatever lies above the channel, alpha included: channel(0x80604020, 16) is 0x60,
// or 96.
int channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// Computes each mode's result in floating point, channel by channel in the range 0 to 1, and
// compares it with the drawn pixel. Mode 2 on red: 96 * 128/255 + 32 * 127/255 = 48.19 + 15.94,
// which rounds to 64.
TEST_F(Graphics3DTest, EachBlendModeCombinesAsItsFactorsSay) {
  const uint32_t src = 0x80604020;  // alpha 128
  const uint32_t dst = 0x204080;
  const double a = 128.0 / 255.0;
  struct Case {
    int32_t mode;
    double (*f)(double s, double d, double a);
  };
  const Case cases[] = {
      {0, [](double s, double, double) { return s; }},
      {1, [](double s, double d, double) { return std::min(1.0, s + d); }},
      {2, [](double s, double d, double a) { return s * a + d * (1 - a); }},
      {3, [](double s, double d, double a) { return std::min(1.0, s + d * (1 - a)); }},
      {4, [](double s, double d, double) { return d * s; }},
  };
  for (const Case& c : cases) {
    // Mode 0 overwrites, so the destination is exactly dst whatever the previous case left behind.
    g3d->setBlending(0);
    fullFill(static_cast<int32_t>(0xFF000000u | dst));
    g3d->setBlending(c.mode);
    fullFill(static_cast<int32_t>(src));
    const uint32_t got = gl.pixel(10, 10);
    uint32_t want = 0;
    for (int shift : {16, 8, 0}) {
      const double v = c.f(channel(src, shift) / 255.0, channel(dst, shift) / 255.0, a);
      want |= static_cast<uint32_t>(std::lround(v * 255.0)) << shift;
    }
    EXPECT_TRUE(kv_test::near_rgb(got, want, 1)) << "mode " << c.mode << std::hex << " got " << got << " want " << want;
  }
  KV_EXPECT_THROW(g3d->setBlending(5), lang_IndexOutOfBoundsException);
  KV_EXPECT_THROW(g3d->setBlending(-1), lang_IndexOutOfBoundsException);
}

// GL ES leaves the current colour undefined after a draw with the colour array enabled, so the
// colour that g3d remembers can no longer stand for GL's. The next draw must send it again even if
// the value is unchanged.
TEST_F(Graphics3DTest, ColourReachesGlAgainAfterADrawWithAColourArray) {
  // Vertex colour (C4UB) then position (P2X): 12 bytes a vertex.
  kivo_VertexFormat__ref format = new kivo_VertexFormat(
      Array<kivo_VertexBinding__ref>::of({kivo_VertexBinding::C4UB, kivo_VertexBinding::P2X}));
  const int32_t green = static_cast<int32_t>(0xFF00FF00u);  // bytes r 0, g 255, b 0, a 255
  const int32_t f = 65536;
  auto data = Array<int32_t>::of({green, 0, 0, green, 32 * f, 0, green, 0, 32 * f, green, 32 * f, 32 * f});
  kivo_Buffer__ref coloured = g3d->createVertexBuffer(format.get(), 12, false);
  coloured->put(0, data.get(), 0, 12);

  g3d->setColor(static_cast<int32_t>(0xFFFF0000u));
  g3d->bindTexture(nullptr);
  g3d->resetTranslation();
  g3d->setVertexBuffer(coloured.get(), 0);
  g3d->drawArrays(GL_TRIANGLE_STRIP, 0, 4);
  EXPECT_EQ(gl.pixel(5, 5), 0x00FF00u);

  GLRecorder rec;
  fullFill(static_cast<int32_t>(0xFFFF0000u));  // the cached colour
  // Red was already set before the array draw, yet one call must go out; the identical fill after
  // it needs none.
  EXPECT_EQ(rec.count("glColor4ub"), 1u);
  EXPECT_EQ(gl.pixel(5, 5), 0xFF0000u);
  rec.clear();
  fullFill(static_cast<int32_t>(0xFFFF0000u));
  EXPECT_EQ(rec.count("glColor4ub"), 0u);
}

TEST_F(Graphics3DTest, UnchangedStateMakesNoGlCall) {
  GLRecorder rec;
  g3d->setColor(0x11223344);
  g3d->setColor(0x11223344);
  // Two equal calls give one GL call, with the packed 0x11223344 reordered from alpha first to
  // red, green, blue, alpha.
  EXPECT_EQ(rec.named("glColor4ub"), (std::vector<GLCall>{{"glColor4ub", {0x22, 0x33, 0x44, 0x11}}}));
  rec.clear();
  // These values match the state the test starts in, so not even the first call of each may reach
  // GL.
  g3d->setBlending(3);
  g3d->bindTexture(nullptr);
  g3d->bindTexture(nullptr);
  g3d->setScissorEnabled(false);
  EXPECT_EQ(rec.calls.size(), 0u);

  kivo_Texture__ref t = g3d->createTexture(4, 4, 4);
  rec.clear();
  g3d->bindTexture(t.get());
  g3d->bindTexture(t.get());
  EXPECT_EQ(rec.count("glBindTexture"), 1u);
  EXPECT_EQ(rec.count("glEnable"), 1u);
  g3d->bindTexture(nullptr);
  g3d->bindTexture(nullptr);
  EXPECT_EQ(rec.count("glDisable"), 1u);

  rec.clear();
  g3d->clear(0xFF102030);
  g3d->clear(0xFF102030);
  // The clear colour is state and is sent once, but clearing is an action and must happen both
  // times.
  EXPECT_EQ(rec.count("glClearColor"), 1u);
  EXPECT_EQ(rec.count("glClear"), 2u);

  rec.clear();
  g3d->setScissor(1, 2, 3, 4);
  g3d->setScissor(1, 2, 3, 4);
  EXPECT_EQ(rec.named("glScissor"), (std::vector<GLCall>{{"glScissor", {1, 2, 3, 4}}}));
}

TEST_F(Graphics3DTest, ScissorLimitsAFullFill) {
  g3d->setScissor(8, 8, 16, 16);  // GL's bottom-left origin
  g3d->setScissorEnabled(true);
  fullFill(static_cast<int32_t>(0xFFFFFFFFu));
  g3d->setScissorEnabled(false);
  // Rows 8..23 from the bottom are rows 40..55 from the top.
  struct Probe {
    int x, y;
    uint32_t want;
  } probes[] = {{8, 55, 0xFFFFFF}, {23, 40, 0xFFFFFF}, {7, 48, 0}, {24, 48, 0}, {16, 39, 0}, {16, 56, 0}};
  // The first two probes are opposite corners inside the box; the other four lie one pixel beyond
  // its left, right, top and bottom edges.
  for (const Probe& p : probes) EXPECT_EQ(gl.pixel(p.x, p.y), p.want) << p.x << "," << p.y;
}

TEST_F(Graphics3DTest, DrawElementsStartsAtTheByteOffsetOfIndexFirst) {
  const int32_t f = 65536;
  // Two triangles: one over the left half, one over the right half.
  auto v = Array<int32_t>::of({0, 0, 30 * f, 0, 0, 64 * f, 34 * f, 0, 64 * f, 0, 64 * f, 64 * f});
  kivo_Buffer__ref vertices = g3d->createVertexBuffer(kivo_VertexFormat::P2X.get(), 12, false);
  vertices->put(0, v.get(), 0, 12);
  auto idx = Array<int16_t>::of({0, 1, 2, 3, 4, 5});
  kivo_Buffer__ref indices = g3d->createIndexBuffer(3, false);
  indices->put16(0, idx.get(), 0, 6);
  g3d->setColor(-1);
  g3d->bindTexture(nullptr);
  g3d->resetTranslation();
  g3d->setVertexBuffer(vertices.get(), 0);
  g3d->setIndexBuffer(indices.get(), 0);
  // Starting at index 3 means byte offset 6, since an index takes two bytes. An offset of 0 would
  // draw the left triangle and light pixel (2, 2).
  g3d->drawElements(GL_TRIANGLES, 3, 3);
  EXPECT_EQ(gl.pixel(2, 2), 0u);
  EXPECT_EQ(gl.pixel(62, 2), 0xFFFFFFu);
}

TEST_F(Graphics3DTest, OrthoWithYDownPutsCanvasOriginTopLeft) {
  // Bottom is 64 and top is 0, which makes y grow downwards.
  g3d->setOrtho(0, SCREEN << 16, SCREEN << 16, 0, -65536, 65536);
  fill(0, 0, 1, 1, -1);
  EXPECT_EQ(gl.pixel(0, 0), 0xFFFFFFu);
  EXPECT_EQ(gl.pixel(1, 0), 0u);
  EXPECT_EQ(gl.pixel(0, 1), 0u);
  EXPECT_EQ(gl.pixel(0, SCREEN - 1), 0u);
}

TEST_F(Graphics3DTest, TextureMemoryIsBookedAndGivenBackOnce) {
  // The booked size is w * h * bytes per texel, with no rounding to a power of two: 100 x 50 in
  // format 4 is 5000 * 4 = 20000.
  struct Case {
    int32_t w, h, format, bytes;
  } cases[] = {{100, 50, 4, 20000}, {100, 50, 0, 5000}, {256, 128, 4, 131072},
               {64, 64, 0, 4096},   {64, 64, 2, 8192},  {8, 8, 3, 192}};
  for (const Case& c : cases) {
    const int32_t before = kivo_TextureHandle::textureMemoryUsed;
    kivo_Texture__ref t = g3d->createTexture(c.w, c.h, c.format);
    EXPECT_EQ(kivo_TextureHandle::textureMemoryUsed - before, c.bytes) << c.w << "x" << c.h << " " << c.format;
    EXPECT_NE(t->hashCode(), 0);
    t->dispose();
    EXPECT_TRUE(t->isDisposed());
    EXPECT_EQ(t->hashCode(), 0);
    // A second dispose must not subtract the bytes again.
    t->dispose();
    EXPECT_EQ(kivo_TextureHandle::textureMemoryUsed, before);
  }
  const int32_t before = kivo_TextureHandle::textureMemoryUsed;
  {
    kivo_Texture__ref dropped = g3d->createTexture(16, 16, 4);
  }
  EXPECT_EQ(kivo_TextureHandle::textureMemoryUsed, before);  // released without a dispose
  KV_EXPECT_THROW(g3d->createTexture(4, 4, 5), lang_IndexOutOfBoundsException);
}

TEST_F(Graphics3DTest, TextureChangesLeaveUnitZeroActiveAndItsBindingAlone) {
  kivo_Texture__ref drawn = g3d->createTexture(4, 4, 4);
  g3d->bindTexture(drawn.get());
  kivo_Texture__ref other = g3d->createTexture(8, 8, 3);
  EXPECT_EQ(intState(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
  EXPECT_EQ(intState(GL_TEXTURE_BINDING_2D), static_cast<GLint>(drawn->getName()));

  GLRecorder rec;
  // A new texture is already LINEAR, so this is no change and makes no call.
  other->setFilter(kivo_Texture::LINEAR);
  EXPECT_TRUE(rec.calls.empty());
  other->setFilter(kivo_Texture::NEAREST);
  // glBindTexture acts on the active unit, so the switch to unit 1 has to come first and the
  // switch back last. Done on unit 0, the change would replace the binding that g3d still takes to
  // be in place.
  const std::vector<GLCall> want = {
      {"glActiveTexture", {GL_TEXTURE1}},
      {"glBindTexture", {GL_TEXTURE_2D, other->getName()}},
      {"glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST}},
      {"glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST}},
      {"glBindTexture", {GL_TEXTURE_2D, 0}},
      {"glActiveTexture", {GL_TEXTURE0}},
  };
  EXPECT_EQ(rec.calls, want);
  EXPECT_EQ(intState(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
  EXPECT_EQ(intState(GL_TEXTURE_BINDING_2D), static_cast<GLint>(drawn->getName()));
}

TEST_F(Graphics3DTest, ErrorNamesAndReportDrainsEveryError) {
  EXPECT_TRUE(kivo_Graphics3D::errorName(0x500)->equalsAscii("invalid enum"));
  EXPECT_TRUE(kivo_Graphics3D::errorName(0x505)->equalsAscii("out of memory"));
  EXPECT_TRUE(kivo_Graphics3D::errorName(0x1234)->equalsAscii("unknown error"));
  glEnable(0x1234);  // GL_INVALID_ENUM
  testing::internal::CaptureStdout();
  g3d->checkError(S("setup").get());
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "GL error at setup\ninvalid enum\n");
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Graphics3DTest, MatricesReachGlInColumnOrder) {
  auto glMatrix = [](GLenum which) {
    std::vector<float> m(16);
    glGetFloatv(which, m.data());
    return m;
  };
  // A 16.16 model-view with a translation: GL holds it transposed.
  kivo_math_Matrix4x__ref x = new kivo_math_Matrix4x();
  // m is row-major, with the translation in elements 3 and 7; GL's column-major array holds those
  // at 12 and 13. -(3 << 15) is -98304, or -1.5 in 16.16.
  x->m[0] = 2 << 16;
  x->m[3] = 5 << 16;
  x->m[7] = -(3 << 15);
  g3d->setMatrix(x.get());
  std::vector<float> mv = glMatrix(GL_MODELVIEW_MATRIX);
  EXPECT_FLOAT_EQ(mv[0], 2.0f);
  EXPECT_FLOAT_EQ(mv[12], 5.0f);
  EXPECT_FLOAT_EQ(mv[13], -1.5f);

  // multiplyMatrix multiplies into the projection: P' = P * M.
  g3d->setOrtho(0, SCREEN << 16, SCREEN << 16, 0, -65536, 65536);
  const std::vector<float> p = glMatrix(GL_PROJECTION_MATRIX);
  kivo_math_Matrix4x__ref m = new kivo_math_Matrix4x();
  m->m[0] = 3 << 15;  // 1.5
  m->m[1] = 1 << 14;  // 0.25
  m->m[7] = 7 << 16;
  // Read right before the call, because glMatrix allocates a vector and would spoil the count.
  const int64_t allocationsBefore = kv_test::allocationCount();
  g3d->multiplyMatrix(m.get());
  EXPECT_EQ(kv_test::allocationCount(), allocationsBefore) << "a frame's matrix product allocates nothing";
  const std::vector<float> got = glMatrix(GL_PROJECTION_MATRIX);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      double want = 0;  // column-major: element (r, c) at c * 4 + r
      // p is column-major and m row-major, so P(r, k) is p[k * 4 + r] and M(k, c) is m[4 * k + c].
      for (int k = 0; k < 4; ++k) want += double(p[k * 4 + r]) * (m->m[4 * k + c] / 65536.0);
      EXPECT_NEAR(got[c * 4 + r], want, 1e-6) << r << "," << c;
    }
  }
  EXPECT_EQ(intState(GL_MATRIX_MODE), GL_MODELVIEW);
}

// The box spans x 8..24 and y 4..12. Turned, x runs from 64 - 12 = 52 to 64 - 4 = 60 and y from 8
// to 24, so width and height swap.
TEST_F(Graphics3DTest, ScissorTurnsWithAQuarterTurnOfTheScreen) {
  kv_test::GLRecorder rec;
  g3d->setScissor(8, 4, 16, 8);
  g3d->setRotation(0.0f, 1.0f);
  g3d->setScissor(8, 4, 16, 8);  // reaches GL again: the rotation changed
  const auto calls = rec.named("glScissor");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].args, (std::vector<int64_t>{8, 4, 16, 8}));
  // (x, y) -> (64 - y, x) about the centre of the 64 x 64 screen.
  EXPECT_EQ(calls[1].args, (std::vector<int64_t>{52, 8, 8, 16}));
}

}  // namespace
