/*
 * Checks that vertex and index buffers give the same pixels and refuse the same bad writes whether
 * they live in GL buffer objects or in client memory, as kivo_Buffer::USE_VBO decides when
 * create() runs. It also checks that the cached binding agrees with GL's own. Both the switch and
 * the cache are statics, so the fixture puts them back around each test.
 */
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include "framework/gfx/Buffer.h"
#include "framework/gfx/BufferNIO.h"
#include "framework/gfx/BufferVBO.h"
#include "support/Expect.h"
#include "support/GLContext.h"

namespace {

class BufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl.ok()) << gl.error();
    // Each test has a new context, where a name cached under the last one would wrongly pass for
    // bound.
    kivo_BufferVBO::resetBindCache();
  }
  void TearDown() override {
    kivo_Buffer::USE_VBO = true;
    kivo_BufferVBO::resetBindCache();
  }
  static GLint binding(GLenum which) {
    // No buffer name reads as -1, so a failed query can't be mistaken for "nothing bound".
    GLint v = -1;
    glGetIntegerv(which, &v);
    return v;
  }
  kv_test::GLContext gl;
};

// A quad at (8, 8)-(24, 24) written after four unused vertices and drawn through six indices
// written at element 3: wrong element or byte scaling anywhere moves or loses it.
TEST_F(BufferTest, QuadDrawnAtOffsetsIsIdenticalThroughBothKinds) {
  for (bool vbo : {true, false}) {
    SCOPED_TRACE(vbo ? "VBO" : "client memory");
    kivo_Buffer::USE_VBO = vbo;
    kv_test::pixelProjection(64, 64, 255, 0, 0);

    kivo_Buffer__ref vertices = kivo_Buffer::create(kivo_Buffer::ARRAY_BUFFER, 16, false);
    kivo_Buffer__ref indices = kivo_Buffer::create(kivo_Buffer::ELEMENT_ARRAY_BUFFER, 8, true);
    EXPECT_EQ(vbo, kv_cast<kivo_BufferVBO>(vertices) != nullptr);
    const int32_t f = 65536;
    auto quad = Array<int32_t>::of({8 * f, 8 * f, 24 * f, 8 * f, 8 * f, 24 * f, 24 * f, 24 * f});
    // Offsets into the store are bytes, while source offsets and counts are elements: four
    // vertices of two 4-byte numbers take 32 bytes.
    vertices->put(32, quad.get(), 0, 8);
    // The leading 7 is a decoy, skipped by source offset 1. The six indices go to byte 6, which is
    // element 3 at two bytes each.
    auto idx = Array<int16_t>::of({7, 0, 1, 2, 2, 1, 3});
    indices->put16(6, idx.get(), 1, 6);

    vertices->bind();
    vertices->vertexPointer(2, GL_FIXED, 8, 32);
    indices->bind();
    indices->drawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, 6);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    EXPECT_EQ(gl.pixel(8, 8), 0xFF0000u);
    EXPECT_EQ(gl.pixel(23, 23), 0xFF0000u);
    EXPECT_EQ(gl.pixel(16, 12), 0xFF0000u);
    EXPECT_EQ(gl.pixel(7, 8), 0u);
    EXPECT_EQ(gl.pixel(24, 24), 0u);
    vertices->dispose();
    indices->dispose();
    kivo_BufferVBO::resetBindCache();
    // While a buffer object is bound, GL reads pointers as offsets into it, so both targets must
    // be at zero before the client memory pass.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  }
}

TEST_F(BufferTest, AllocationRestoresTheCachedBindingAndForgetsDeletedNames) {
  auto a = kv_cast<kivo_BufferVBO>(kivo_Buffer::create(kivo_Buffer::ARRAY_BUFFER, 4, false));
  ASSERT_TRUE(a);
  EXPECT_EQ(binding(GL_ARRAY_BUFFER_BINDING), 0);
  a->bind();
  EXPECT_EQ(kivo_BufferVBO::boundName(kivo_Buffer::ARRAY_BUFFER), a->getName());
  auto b = kv_cast<kivo_BufferVBO>(kivo_Buffer::create(kivo_Buffer::ARRAY_BUFFER, 4, true));
  EXPECT_NE(b->getName(), a->getName());
  // Allocating b has to bind it for a moment; afterwards GL must again hold a, the buffer the
  // cache names.
  EXPECT_EQ(binding(GL_ARRAY_BUFFER_BINDING), static_cast<GLint>(a->getName()));
  EXPECT_EQ(b->getUsage(), kivo_Buffer::DYNAMIC_DRAW);
  EXPECT_EQ(b->getSize(), 4);

  const uint32_t deleted = a->getName();
  a->dispose();
  EXPECT_EQ(a->getName(), 0u);
  EXPECT_EQ(kivo_BufferVBO::boundName(kivo_Buffer::ARRAY_BUFFER), 0u);
  // Allocation restores the cached binding. Had the cache kept the deleted name, this would bind
  // it again, and binding an unused name brings a buffer of that name into being.
  auto c = kv_cast<kivo_BufferVBO>(kivo_Buffer::create(kivo_Buffer::ARRAY_BUFFER, 4, false));
  EXPECT_NE(binding(GL_ARRAY_BUFFER_BINDING), static_cast<GLint>(deleted));
  EXPECT_EQ(glIsBuffer(deleted), GL_FALSE);
}

TEST_F(BufferTest, WritesOutsideTheStoreOrTheSourceThrow) {
  for (bool vbo : {true, false}) {
    SCOPED_TRACE(vbo ? "VBO" : "client memory");
    kivo_Buffer::USE_VBO = vbo;
    kivo_Buffer__ref b = kivo_Buffer::create(kivo_Buffer::ARRAY_BUFFER, 4, false);  // 16 bytes
    auto src = Array<int32_t>::of({1, 2, 3, 4});
    auto src16 = Array<int16_t>::of({1, 2});
    KV_EXPECT_NO_THROW(b->put(0, src.get(), 0, 4));
    KV_EXPECT_NO_THROW(b->put(12, src.get(), 3, 1));
    KV_EXPECT_NO_THROW(b->put16(14, src16.get(), 0, 1));
    // Each call from here on breaks one limit. This one ends at byte 4 + 16 = 20 of 16; the next
    // two start at a negative and at an unaligned byte.
    KV_EXPECT_THROW(b->put(4, src.get(), 0, 4), lang_IndexOutOfBoundsException);
    KV_EXPECT_THROW(b->put(-4, src.get(), 0, 1), lang_IndexOutOfBoundsException);
    KV_EXPECT_THROW(b->put(2, src.get(), 0, 1), lang_IndexOutOfBoundsException);
    KV_EXPECT_THROW(b->put(0, src.get(), 2, 3), lang_IndexOutOfBoundsException);
    KV_EXPECT_THROW(b->put(0, src.get(), -1, 1), lang_IndexOutOfBoundsException);
    // A null source is reported as an index error, like the other bad ranges.
    KV_EXPECT_THROW(b->put(0, nullptr, 0, 1), lang_IndexOutOfBoundsException);
    KV_EXPECT_THROW(b->put16(14, src16.get(), 0, 2), lang_IndexOutOfBoundsException);
    KV_EXPECT_THROW(b->put16(1, src16.get(), 0, 1), lang_IndexOutOfBoundsException);
  }
}

}  // namespace
