#pragma once
// A fresh GL context with a fresh kivo_Graphics3D for each test: a 64 x 64 screen under a
// y-down projection of canvasSide x canvasSide units, premultiplied blending, cleared to black.

#include <gtest/gtest.h>

#include "framework/core/Platform.h"
#include "framework/gfx/BufferVBO.h"
#include "framework/gfx/Graphics3D.h"
#include "framework/gfx/Image.h"
#include "support/GLContext.h"

namespace kv_test {

class GfxFixture : public ::testing::Test {
 protected:
  static constexpr int SCREEN = 64;

  explicit GfxFixture(int canvasSide = SCREEN) : canvasSide_(canvasSide) {}

  void SetUp() override {
    ASSERT_TRUE(gl.ok()) << gl.error();
    // The caches are statics: a new context starts without buffers or quads.
    kivo_BufferVBO::resetBindCache();
    kivo_Image::resetQuads();
    kivo_Platform::screenWidth = SCREEN;
    kivo_Platform::screenHeight = SCREEN;
    kivo_Graphics3D::init();
    g3d = kivo_Graphics3D::instance.get();
    g3d->setOrtho(0, canvasSide_ << 16, canvasSide_ << 16, 0, -65536, 65536);
    g3d->setBlending(kivo_Graphics3D::BLEND_PREMULTIPLIED);
    g3d->clear(0xFF000000);
    unitQuad = g3d->createVertexBuffer(kivo_VertexFormat::P2X.get(), 8, false);
    auto corners = Array<int32_t>::of({0, 0, 65536, 0, 0, 65536, 65536, 65536});
    unitQuad->put(0, corners.get(), 0, 8);
  }

  void TearDown() override {
    unitQuad = nullptr;
    kivo_Image::resetQuads();
    kivo_Graphics3D::instance = nullptr;
    kivo_BufferVBO::resetBindCache();
    kivo_Buffer::USE_VBO = true;
  }

  // An untextured rectangle in canvas units, straight through kivo_Graphics3D.
  void fill(int32_t x, int32_t y, int32_t w, int32_t h, int32_t argb) {
    kivo_Transform2D__ref t = new kivo_Transform2D();
    t->setScaleXY(w << 16, h << 16);
    t->setTranslation(x << 16, y << 16);
    g3d->setColor(argb);
    g3d->bindTexture(nullptr);
    g3d->setTransform(t.get());
    g3d->setVertexBuffer(unitQuad.get(), 0);
    g3d->drawArrays(5, 0, 4);  // triangle strip
  }

  GLContext gl{SCREEN, SCREEN};
  kivo_Graphics3D* g3d = nullptr;
  kivo_Buffer__ref unitQuad;

 private:
  int canvasSide_;
};

}  // namespace kv_test
