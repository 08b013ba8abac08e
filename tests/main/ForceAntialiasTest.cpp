// Start-up connects the canvas size to the fonts: a canvas scaled to the screen makes fonts read
// afterwards antialiased, an unscaled one does not.
#include <gtest/gtest.h>

#include "framework/core/Application.h"
#include "framework/core/Platform.h"
#include "framework/text/BitmapFont.h"
#include "main/Hooks.h"
#include "support/Expect.h"
#include "support/GLContext.h"

namespace {

TEST(ForceAntialiasTest, FollowsWhetherTheCanvasIsScaled) {
  kv_test::GLContext gl(64, 128);
  ASSERT_TRUE(gl.ok()) << gl.error();
  kivo_Platform::screenWidth = 64;
  kivo_Platform::screenHeight = 128;
  KV_EXPECT_NO_THROW(kv_hook_framework_startup());
  ASSERT_NE(kivo_Platform::application, nullptr);
  kivo_Platform::application->setCanvasSize(32, 64);
  EXPECT_TRUE(kivo_BitmapFont::forceAntialias);
  kivo_Platform::application->setCanvasSize(64, 128);
  EXPECT_FALSE(kivo_BitmapFont::forceAntialias);
  kivo_Platform::shutdown();
}

}  // namespace
