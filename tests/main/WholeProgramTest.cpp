// The real program loop, off screen, with a test application whose screen draws shapes and an
// image from an asset; a captured frame must show them where they were drawn. The program is
// this test binary itself, started again to run only the child case below.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>

#include "framework/core/Application.h"
#include "framework/core/Platform.h"
#include "framework/gfx/Graphics2D.h"
#include "framework/gfx/ImageNatives.h"
#include "main/EntryPoint.h"
#include "native/gl/Graphics.h"
#include "support/Expect.h"
#include "support/RunProgram.h"

namespace {

// Screen 120 x 200 pixels under a canvas of 60 x 100: one canvas unit is 2 x 2 pixels.
constexpr int SCREEN_W = 120, SCREEN_H = 200;
// Written as 0xRRGGBB without alpha, the form the pixel reader in the test returns; draw() adds
// the opaque alpha when clearing.
constexpr uint32_t BACKGROUND = 0x000040;

// Draws the scene that the probes below look for. Positions here are canvas units, so each doubles
// to give screen pixels.
class ShapesActivity : public kivo_Activity {
 public:
  void draw() override {
    kivo_Graphics2D* g = kivo_Graphics2D::instance.get();
    // Loaded at the first draw. If loading fails, image stays null, the next frame tries again,
    // and the drawing is skipped, so the failure shows up in the image probes.
    if (!image) image = native_image_load_asset(S("probe.png").get());
    g->clear(static_cast<int32_t>(0xFF000000u | BACKGROUND));
    g->setColor(static_cast<int32_t>(0xFFFF0000u));
    // Covers canvas x 5 to 20 and y 10 to 30, which is screen pixels 10 to 39 across and 20 to 59
    // down. The probes sit on those last pixels and just past them.
    g->fillRect(5, 10, 15, 20);
    g->setColor(static_cast<int32_t>(0xFF00FF00u));
    g->drawLine(5, 50, 55, 50);
    // Centred on 30,80, the 4 x 2 picture spans canvas x 28 to 32 and y 79 to 81. On screen that
    // is columns 56 to 63, yellow up to 59 and cyan from 60.
    if (image) image->drawAt(30, 80, kivo_Image::ANCHOR_HCENTER | kivo_Image::ANCHOR_VCENTER);
    // The white fill asks for the whole canvas, but the clip limits it to screen pixels 80 to 99
    // across and 20 to 39 down. If clipping failed, the white would cover the other shapes and
    // most probes would report it.
    g->setClip(40, 10, 10, 10);
    g->setColor(-1);
    g->fillRect(0, 0, 60, 100);
    // Keeps the clip from carrying over into the drawing of the next frame.
    g->resetClip();
  }
  kivo_Image__ref image;
};

class ShapesApplication : public kivo_Application {
 public:
  void onCreate() override {
    kivo_Graphics2D::instance->setBlend(kivo_Graphics3D::BLEND_PREMULTIPLIED);
    setCanvasSize(SCREEN_W / 2, SCREEN_H / 2);
    setCurrentActivity(new ShapesActivity());
  }
};

// Runs only in the started copy of this binary.
TEST(WholeProgramTest, DISABLED_Program) {
  // The DISABLED_ prefix keeps this case out of normal runs. The variable also guards it when
  // someone runs all disabled tests by hand, since only the parent test sets it.
  if (!std::getenv("KV_GFX_PROGRAM")) GTEST_SKIP();
  kivo_Platform::applicationFactory = []() -> kivo_Application* { return new ShapesApplication(); };
  char name[] = "velmarch";
  char* argv[] = {name, nullptr};
  // A failed expectation makes the child's test run exit nonzero, which the parent sees as its
  // exit code.
  EXPECT_EQ(kv_main(1, argv), 0);
}

std::string self() {
  char buf[PATH_MAX];
  // readlink does not terminate the text, so the string is built from the returned length. An
  // error gives an empty path.
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

TEST(WholeProgramTest, CapturedFrameShowsTheShapesAndTheImage) {
  kvtest::TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  // The sandbox folder under which the child looks up its assets; probe.png has to be there before
  // the child starts.
  const std::filesystem::path assets = std::filesystem::path(dir.file("sandbox")) / "app" / "native" / "assets";
  std::filesystem::create_directories(assets);
  // A 4 x 2 picture: yellow left half, cyan right half.
  std::vector<uint8_t> px;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) px.insert(px.end(), {uint8_t(x < 2 ? 255 : 0), 255, uint8_t(x < 2 ? 0 : 255), 255});
  // The last argument is the row stride in bytes: 4 pixels of 4 channels make 16.
  ASSERT_TRUE(stbi_write_png((assets / "probe.png").c_str(), 4, 2, 4, px.data(), 16));

  // Frame 3 is captured and the run stops at 4 frames, so the picture is taken before the program
  // ends and after the image has had several draws to load.
  const std::map<std::string, std::string> env = {
      {"KV_GFX_PROGRAM", "1"},
      {"KV_HEADLESS", "1"},
      {"KV_DISPLAY_SIZE", std::to_string(SCREEN_W) + "x" + std::to_string(SCREEN_H)},
      {"KV_SANDBOX", dir.file("sandbox")},
      {"KV_OUT_DIR", dir.path()},
      {"KV_CAPTURE_AT", "3"},
      {"KV_MAX_FRAMES", "4"},
      {"HOME", dir.path()},
      {"XDG_CACHE_HOME", dir.path()},
      {"MESA_SHADER_CACHE_DISABLE", "true"},
      {"ASAN_OPTIONS", kvtest::childSanitizerOptions()},
      {"KV_FAIL", ""},
      {"ORIENTATION", ""},
  };
  // Both flags are needed: the filter picks the one case, and without the second flag gtest would
  // leave a disabled case out.
  const kvtest::RunResult r = kvtest::runProgram(
      self(), {"--gtest_filter=WholeProgramTest.DISABLED_Program", "--gtest_also_run_disabled_tests"}, env,
      dir.file("out.txt"));
  ASSERT_EQ(r.exitCode, 0) << r.out;

  int w = 0, h = 0, n = 0;
  // Asking for 3 channels fixes the layout at three bytes a pixel whatever the file holds, and the
  // offset computed in at() relies on that.
  stbi_uc* frame = stbi_load(dir.file("frame-00003.png").c_str(), &w, &h, &n, 3);
  ASSERT_TRUE(frame) << "no captured frame\n" << r.out;
  auto at = [&](int x, int y) {
    const stbi_uc* p = frame + (static_cast<size_t>(y) * w + x) * 3;
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  };
  EXPECT_EQ(w, SCREEN_W);
  EXPECT_EQ(h, SCREEN_H);
  // The probe positions are valid only for the expected size; with a smaller picture they would
  // read past the buffer.
  if (w == SCREEN_W && h == SCREEN_H) {
    struct Probe {
      const char* what;
      int x, y;  // screen pixels, y down
      uint32_t want;
    } probes[] = {
        {"background", 2, 2, BACKGROUND},
        {"rectangle top-left", 10, 20, 0xFF0000},
        {"rectangle bottom-right", 39, 59, 0xFF0000},
        {"right of the rectangle", 40, 40, BACKGROUND},
        {"below the rectangle", 20, 60, BACKGROUND},
        {"clip inside", 90, 30, 0xFFFFFF},
        {"left of the clip", 79, 30, BACKGROUND},
        {"below the clip", 90, 40, BACKGROUND},
        {"image left half", 57, 160, 0xFFFF00},
        {"image right half", 62, 160, 0x00FFFF},
        {"left of the image", 55, 160, BACKGROUND},
        {"right of the image", 64, 160, BACKGROUND},
    };
    for (const Probe& p : probes) EXPECT_EQ(at(p.x, p.y), p.want) << p.what << std::hex << " got " << at(p.x, p.y);
    // The line through canvas pixel centres: one screen row (100 or 101), x from 11 to 110.
    auto lineAt = [&](int x) { return at(x, 100) == 0x00FF00 || at(x, 101) == 0x00FF00; };
    // The positions stay a pixel or two away from the ends at 11 and 110, so the check does not
    // depend on how the end pixels are rasterised.
    for (int x : {12, 60, 109}) EXPECT_TRUE(lineAt(x)) << "line at " << x;
    for (int x : {9, 112}) EXPECT_FALSE(lineAt(x)) << "line at " << x;
  }
  stbi_image_free(frame);
}

}  // namespace
