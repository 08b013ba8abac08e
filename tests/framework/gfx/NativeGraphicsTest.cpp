/*
 * Calls the native_gl_ functions straight on a GL context, without the graphics object, and reads
 * the effect back from GL. The checks cover how arguments are converted, how an offset selects
 * part of an array, and that a range outside the array throws.
 */
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include "native/gl/Graphics.h"
#include "support/Expect.h"
#include "support/GLContext.h"
#include "support/GLRecorder.h"

namespace {

class NativeGraphicsTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a working
  // context.
  void SetUp() override { ASSERT_TRUE(gl.ok()) << gl.error(); }
  kv_test::GLContext gl;
};

TEST_F(NativeGraphicsTest, FixedMatrixLoadsAsValueOver65536FromTheOffset) {
  auto m = Array<int32_t>::make(18);
  (*m)[0] = 12345;  // before the offset: not loaded
  // Values load in array order: -32768 / 65536 = -0.5 at element 1.
  const int32_t values[16] = {65536, -32768, 1, 0, 0, 131072, 0, 0, 0, 0, 65536, 0, 3 << 16, -65536, 0, 65536};
  for (int i = 0; i < 16; ++i) (*m)[i + 2] = values[i];
  native_gl_matrix_mode(GL_MODELVIEW);
  native_gl_load_matrix_fixed(m.get(), 2);
  GLfloat out[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, out);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(out[i], static_cast<float>(values[i]) / 65536.0f) << i;
  EXPECT_FLOAT_EQ(out[1], -0.5f);

  auto f = Array<float>::make(17);
  for (int i = 0; i < 16; ++i) (*f)[i + 1] = static_cast<float>(i);
  native_gl_load_matrix(f.get(), 1);
  glGetFloatv(GL_MODELVIEW_MATRIX, out);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(out[i], static_cast<float>(i));

  // Offset 3 leaves 15 of the 18 elements, one short of a matrix.
  KV_EXPECT_THROW(native_gl_load_matrix_fixed(m.get(), 3), lang_IndexOutOfBoundsException);
  KV_EXPECT_THROW(native_gl_load_matrix(f.get(), -1), lang_IndexOutOfBoundsException);
  KV_EXPECT_THROW(native_gl_load_matrix(nullptr, 0), lang_IndexOutOfBoundsException);
}

TEST_F(NativeGraphicsTest, ColorTakesTheLowEightBitsOfEachArgument) {
  // 0x1FF keeps 0xFF and reads as 1.0, 0x100 keeps 0, and -1 keeps 0xFF.
  native_gl_color4ub(0x1FF, 0x100, 0x80, -1);
  GLfloat c[4];
  glGetFloatv(GL_CURRENT_COLOR, c);
  EXPECT_FLOAT_EQ(c[0], 1.0f);
  EXPECT_FLOAT_EQ(c[1], 0.0f);
  EXPECT_NEAR(c[2], 128.0f / 255.0f, 1e-6);
  EXPECT_FLOAT_EQ(c[3], 1.0f);
}

TEST_F(NativeGraphicsTest, BufferUpdatesCheckTheSourceRange) {
  const int32_t name = native_gl_gen_buffer();
  native_gl_bind_buffer(GL_ARRAY_BUFFER, name);
  // The size is in 4-byte units, so 4 gives 16 bytes.
  native_gl_buffer_data(GL_ARRAY_BUFFER, 4, GL_STATIC_DRAW);
  GLint size = 0;
  glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
  EXPECT_EQ(size, 16);
  auto s16 = Array<int16_t>::of({1, 2, 3});
  auto s32 = Array<int32_t>::of({1, 2, 3});
  kv_test::GLRecorder rec;
  native_gl_buffer_sub_data(GL_ARRAY_BUFFER, 3, 2, s16.get(), 1);
  native_gl_buffer_sub_data_2(GL_ARRAY_BUFFER, 1, 3, s32.get(), 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // Three elements from index 1 run one past the end of the array.
  KV_EXPECT_THROW(native_gl_buffer_sub_data(GL_ARRAY_BUFFER, 0, 3, s16.get(), 1), lang_IndexOutOfBoundsException);
  KV_EXPECT_THROW(native_gl_buffer_sub_data_2(GL_ARRAY_BUFFER, 0, 1, s32.get(), 3), lang_IndexOutOfBoundsException);
  KV_EXPECT_THROW(native_gl_buffer_sub_data_2(GL_ARRAY_BUFFER, 0, -1, s32.get(), 0), lang_IndexOutOfBoundsException);
  // Still just the two valid updates: the rejected ones threw before reaching GL.
  EXPECT_EQ(rec.count("glBufferSubData"), 2u);
  native_gl_delete_buffer(name);
  EXPECT_EQ(glIsBuffer(static_cast<GLuint>(name)), GL_FALSE);
}

TEST_F(NativeGraphicsTest, RendererStringComesBack) {
  lang_String__ref r = native_gl_get_string(GL_RENDERER);
  EXPECT_FALSE(r->isEmpty());
  EXPECT_EQ(native_gl_get_error(), 0);
}

}  // namespace
