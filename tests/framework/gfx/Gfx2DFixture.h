#pragma once
// GfxFixture with kivo_Graphics2D over it and the application's canvas statics of a
// canvasSide x canvasSide canvas on the 64 x 64 screen.

#include "GfxFixture.h"
#include "framework/core/Application.h"
#include "framework/gfx/Graphics2D.h"

namespace kv_test {

class Gfx2DFixture : public GfxFixture {
 protected:
  explicit Gfx2DFixture(int canvasSide = SCREEN) : GfxFixture(canvasSide), side_(canvasSide) {}

  void SetUp() override {
    GfxFixture::SetUp();
    if (HasFatalFailure()) return;
    kivo_Application::canvasWidth = side_;
    kivo_Application::canvasHeight = side_;
    kivo_Application::canvasScaleX = (side_ << 16) / SCREEN;
    kivo_Application::canvasScaleY = (side_ << 16) / SCREEN;
    kivo_Application::canvasScaleRcpX = (SCREEN << 16) / side_;
    kivo_Application::canvasScaleRcpY = (SCREEN << 16) / side_;
    kivo_Graphics2D::init();
    g2d = kivo_Graphics2D::instance.get();
  }

  void TearDown() override {
    kivo_Graphics2D::instance = nullptr;
    GfxFixture::TearDown();
  }

  kivo_Graphics2D* g2d = nullptr;

 private:
  int side_;
};

}  // namespace kv_test
