// CPU cost of drawing a frame of N textured quads from one atlas page through the GL state cache,
// drawn one call per quad (second argument 0) or gathered into batches (1), with the quads'
// vertex data rewritten every frame or left alone. Renders into an off-screen pbuffer with
// Mesa's software renderer, which rasterises on threads of its own: "Frame" counts the CPU time
// of the whole process until the frame is finished, "Submit" only the main thread's (the
// framework and the GL front end, the rasterising left out). draws = GL draw calls per frame.
#include <benchmark/benchmark.h>

#include <GLES/gl.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/core/Application.h"
#include "framework/core/Platform.h"
#include "framework/gfx/BufferVBO.h"
#include "framework/gfx/Graphics2D.h"
#include "framework/gfx/Graphics3D.h"
#include "framework/gfx/Image.h"
#include "framework/gfx/ImageNatives.h"
#include "native/gl/Graphics.h"
#include "tests/support/GLContext.h"

namespace {

constexpr int SIDE = 256;

struct Scene {
  kv_test::GLContext gl{SIDE, SIDE};
  kivo_Image__ref page;
  std::vector<kivo_Image__ref> sprites;

  explicit Scene(int n) {
    kivo_BufferVBO::resetBindCache();
    kivo_Image::resetQuads();
    kivo_Platform::screenWidth = SIDE;
    kivo_Platform::screenHeight = SIDE;
    kivo_Graphics2D::startup();
    kivo_Application::canvasWidth = SIDE;
    kivo_Application::canvasHeight = SIDE;
    kivo_Platform::graphicsHooks.setProjection(SIDE, SIDE);
    kivo_Graphics3D::instance->setBlending(kivo_Graphics3D::BLEND_PREMULTIPLIED);
    auto* px = static_cast<uint8_t*>(std::malloc(64 * 64 * 4));
    for (int i = 0; i < 64 * 64 * 4; ++i) px[i] = static_cast<uint8_t>(i * 7);
    page = native_image_make(px, 64, 64, 4, false);
    for (int i = 0; i < n; ++i) sprites.push_back(kivo_Image::subImage(page.get(), (i * 8) % 56, (i * 3) % 56, 8, 8));
  }
  ~Scene() {
    sprites.clear();
    page = nullptr;
    kivo_Image::resetQuads();
    kivo_Graphics2D::instance = nullptr;
    kivo_Graphics3D::instance = nullptr;
    kivo_Platform::graphicsHooks = kivo_GraphicsHooks();
  }
};

void drawFrame(Scene& s, bool rewrite, bool batched, bool finish = true) {
  kivo_Graphics3D* g3d = kivo_Graphics3D::instance.get();
  g3d->clear(0xFF000000);
  if (batched) g3d->beginBatch();
  int i = 0;
  for (const kivo_Image__ref& sprite : s.sprites) {
    if (rewrite) sprite->setRegion(sprite->getX(), sprite->getY(), 8, 8, s.page->getTexture().get());
    sprite->setColor((i & 1) ? -1 : static_cast<int32_t>(0x80808080u));
    sprite->drawAt((i * 13) % (SIDE - 8), (i * 29) % (SIDE - 8), 0);
    ++i;
  }
  // A fade veil over the frame, as a transition draws it.
  kivo_Platform::graphicsHooks.fillCanvas(0x40000000);
  if (batched) g3d->endBatch();
  if (finish) glFinish();
}

void frames(benchmark::State& state, bool rewrite) {
  Scene scene(static_cast<int>(state.range(0)));
  const bool batched = state.range(1) != 0;
  drawFrame(scene, rewrite, batched);
  const int64_t before = native_gl_draw_calls();
  for (auto _ : state) drawFrame(scene, rewrite, batched);
  state.counters["draws"] = static_cast<double>(native_gl_draw_calls() - before) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_FrameOfQuads(benchmark::State& state) { frames(state, false); }
BENCHMARK(BM_FrameOfQuads)->ArgsProduct({{16, 256, 2048}, {0, 1}})->MeasureProcessCPUTime();

void BM_FrameOfQuadsRewritingVertices(benchmark::State& state) { frames(state, true); }
BENCHMARK(BM_FrameOfQuadsRewritingVertices)->ArgsProduct({{16, 256, 2048}, {0, 1}})->MeasureProcessCPUTime();

// The main thread alone; the finish of each frame is left out of the timing.
void BM_SubmitFrameOfQuads(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  const bool batched = state.range(1) != 0;
  for (auto _ : state) {
    drawFrame(scene, false, batched, false);
    state.PauseTiming();
    glFinish();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SubmitFrameOfQuads)->ArgsProduct({{256, 2048}, {0, 1}});

// The cache alone: repeated state that must cost no GL call.
void BM_UnchangedStateSetters(benchmark::State& state) {
  Scene scene(1);
  kivo_Graphics3D* g3d = kivo_Graphics3D::instance.get();
  kivo_Texture__ref t = scene.page->getTexture();
  for (auto _ : state) {
    g3d->setColor(-1);
    g3d->bindTexture(t.get());
    g3d->setBlending(kivo_Graphics3D::BLEND_PREMULTIPLIED);
    g3d->setScissorEnabled(false);
    g3d->setVertexBuffer(kivo_Image::getQuadBuffer(), 0);
  }
}
BENCHMARK(BM_UnchangedStateSetters);

}  // namespace
