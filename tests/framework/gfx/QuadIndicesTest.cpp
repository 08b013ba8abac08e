/*
 * Checks the index buffer shared by quad draws: first the 16-bit numbers themselves, read from
 * plain memory, then the pixels that come out when OpenGL ES draws through it. The buffer, its
 * quad count and the USE_VBO switch are static and outlive a test, so the fixture releases the
 * buffer before and after each test and turns USE_VBO back on afterwards. Both tests call
 * ensureQuadIndices before they use the buffer, because getQuadIndices gives null until then.
 */
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include "framework/gfx/BufferNIO.h"
#include "framework/gfx/BufferVBO.h"
#include "framework/gfx/GeometryUtils.h"
#include "support/Expect.h"
#include "support/GLContext.h"

namespace {

class QuadIndicesTest : public testing::Test {
 protected:
  void SetUp() override {
    kivo_util_GeometryUtils::releaseQuadIndices();
    kivo_BufferVBO::resetBindCache();
  }
  void TearDown() override {
    kivo_util_GeometryUtils::releaseQuadIndices();
    // PatternGrowthAndLimit turns this off, and later tests in the same process would inherit
    // that.
    kivo_Buffer::USE_VBO = true;
    kivo_BufferVBO::resetBindCache();
  }
};

TEST_F(QuadIndicesTest, PatternGrowthAndLimit) {
  // With VBOs off the buffer is a kivo_BufferNIO, whose storage can be read directly; the cast
  // below depends on it.
  kivo_Buffer::USE_VBO = false;
  EXPECT_EQ(kivo_util_GeometryUtils::getQuadIndices(), nullptr);
  kivo_util_GeometryUtils::ensureQuadIndices(3);
  kivo_Buffer__ref first = kivo_util_GeometryUtils::getQuadIndices();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(kivo_util_GeometryUtils::getQuadCount(), kivo_util_GeometryUtils::QUAD_STEP);
  auto* nio = dynamic_cast<kivo_BufferNIO*>(first.get());
  ASSERT_NE(nio, nullptr);
  const auto* idx = reinterpret_cast<const uint16_t*>(nio->getStorage()->data);
  // Quad 1023 is the last one in a buffer of 1024; its corners are 4092 to 4095.
  for (int k : {0, 1, 1023}) {
    const uint16_t expected[6] = {uint16_t(4 * k), uint16_t(4 * k + 1), uint16_t(4 * k + 2),
                                  uint16_t(4 * k + 2), uint16_t(4 * k + 1), uint16_t(4 * k + 3)};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(idx[6 * k + i], expected[i]) << k;
  }
  // Enough already: the same buffer. More: a new one, the old left to those that hold it.
  kivo_util_GeometryUtils::ensureQuadIndices(1024);
  EXPECT_EQ(kivo_util_GeometryUtils::getQuadIndices(), first);
  kivo_util_GeometryUtils::ensureQuadIndices(1025);
  // first still holds the old buffer, so the new one cannot land on the same address and compare
  // equal by chance.
  EXPECT_NE(kivo_util_GeometryUtils::getQuadIndices(), first);
  EXPECT_EQ(kivo_util_GeometryUtils::getQuadCount(), 2048);
  // Six 16-bit indices fill three 32-bit ints, so 1024 quads come to 3072.
  EXPECT_EQ(first->getSize(), 3 * 1024);
  // The last quad 16-bit indices can reach.
  kivo_util_GeometryUtils::ensureQuadIndices(kivo_util_GeometryUtils::MAX_QUADS);
  nio = dynamic_cast<kivo_BufferNIO*>(kivo_util_GeometryUtils::getQuadIndices().get());
  idx = reinterpret_cast<const uint16_t*>(nio->getStorage()->data);
  // Quad 16383 ends at corner 4 * 16383 + 3 = 65535, the largest 16-bit value.
  EXPECT_EQ(idx[6 * 16383 + 5], 65535);
  KV_EXPECT_THROW(kivo_util_GeometryUtils::ensureQuadIndices(kivo_util_GeometryUtils::MAX_QUADS + 1),
                  lang_IllegalArgumentException);
}

// Three quads laid out with putQuadInt and drawn through the shared indices: a wrong pattern or
// byte offset moves or loses one of them.
TEST_F(QuadIndicesTest, ThreeQuadsDrawnThroughTheSharedIndices) {
  kv_test::GLContext gl;
  ASSERT_TRUE(gl.ok()) << gl.error();
  kv_test::pixelProjection(64, 64, 0, 255, 0);

  // Three quads of four corners, x and y each, make 24 ints; the quads start at ints 0, 8 and 16.
  ArrayRef<int32_t> v = Array<int32_t>::make(24);
  kivo_util_GeometryUtils::putQuadInt(v.get(), 0, 2, 2, 2, 10, 10);
  kivo_util_GeometryUtils::putQuadInt(v.get(), 8, 2, 20, 4, 30, 30);
  kivo_util_GeometryUtils::putQuadInt(v.get(), 16, 2, 40, 40, 60, 50);
  kivo_Buffer__ref vertices = kivo_Buffer::create(kivo_Buffer::ARRAY_BUFFER, 24, false);
  vertices->put(0, v.get(), 0, 24);
  kivo_util_GeometryUtils::ensureQuadIndices(3);
  kivo_Buffer__ref indices = kivo_util_GeometryUtils::getQuadIndices();
  vertices->bind();
  vertices->vertexPointer(2, GL_FIXED, 8, 0);
  indices->bind();
  // The second and third quads only: six indices in, twelve of them.
  indices->drawElements(GL_TRIANGLES, 12, GL_UNSIGNED_SHORT, 12);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  struct Probe {
    int x, y;
    uint32_t rgb;
  };
  // (5, 5) is inside the skipped first quad, so it stays black. (30, 15), (60, 45) and (50, 50)
  // sit on right or bottom edges, which are not filled.
  const Probe probes[] = {{5, 5, 0},          {20, 4, 0x00FF00},  {29, 29, 0x00FF00}, {25, 15, 0x00FF00},
                          {30, 15, 0},        {40, 40, 0x00FF00}, {59, 49, 0x00FF00}, {50, 45, 0x00FF00},
                          {60, 45, 0},        {50, 50, 0}};
  for (const Probe& p : probes) EXPECT_EQ(gl.pixel(p.x, p.y), p.rgb) << p.x << "," << p.y;
  // Both buffers go while the local context still exists; TearDown runs after gl has been
  // destroyed.
  vertices->dispose();
  indices->dispose();
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

}  // namespace
