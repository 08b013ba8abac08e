// CPU cost of drawing a frame of N textured quads from one atlas page through the GL state cache,
// drawn one call per quad (second argument 0) or gathered into batches (1), with the quads'
// vertex data rewritten every frame or left alone. Renders into an off-screen pbuffer with
// Mesa's software renderer, which rasterises on threads of its own: "Frame" counts the CPU time
// of the whole process until the frame is finished, "Submit" only the main thread's (the
// framework and the GL front end, the rasterising left out). draws = GL draw calls per frame;
// main_us and others_us split a frame's CPU between the main thread and the renderer's threads.
// Single-threaded rendering: LP_NUM_THREADS=0 (then "Submit" also counts whatever rasterising the
// driver does before the frame ends).
#include <benchmark/benchmark.h>

#include <GLES/gl.h>

#include <time.h>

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

double cpuSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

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
  // Both ways must put the same frame on the screen.
  drawFrame(scene, rewrite, !batched);
  const std::vector<uint32_t> other = scene.gl.pixels();
  drawFrame(scene, rewrite, batched);
  if (scene.gl.pixels() != other) {
    state.SkipWithError("the batched frame differs from the one drawn quad by quad");
    return;
  }
  const int64_t before = native_gl_draw_calls();
  const double main0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
  const double all0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  for (auto _ : state) drawFrame(scene, rewrite, batched);
  const double n = static_cast<double>(state.iterations());
  const double mainUs = (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - main0) * 1e6 / n;
  state.counters["main_us"] = mainUs;
  state.counters["others_us"] = (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - all0) * 1e6 / n - mainUs;
  state.counters["draws"] = static_cast<double>(native_gl_draw_calls() - before) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_FrameOfQuads(benchmark::State& state) { frames(state, false); }
BENCHMARK(BM_FrameOfQuads)->ArgsProduct({{16, 256, 2048}, {0, 1}})->MeasureProcessCPUTime();

void BM_FrameOfQuadsRewritingVertices(benchmark::State& state) { frames(state, true); }
BENCHMARK(BM_FrameOfQuadsRewritingVertices)->ArgsProduct({{16, 256, 2048}, {0, 1}})->MeasureProcessCPUTime();

// Outlines: N lines and N / 4 circles of 32 segments in alternating colours, one draw call each
// or batched.
void BM_FrameOfLines(benchmark::State& state) {
  Scene scene(1);
  const int n = static_cast<int>(state.range(0));
  const bool batched = state.range(1) != 0;
  kivo_Graphics2D* g2d = kivo_Graphics2D::instance.get();
  kivo_Graphics3D* g3d = kivo_Graphics3D::instance.get();
  auto frame = [&](bool batch) {
    g3d->clear(0xFF000000);
    if (batch) g3d->beginBatch();
    for (int i = 0; i < n; ++i) {
      g2d->setColor((i & 1) ? -1 : static_cast<int32_t>(0x80808080u));
      g2d->drawLine((i * 13) % SIDE, (i * 29) % SIDE, (i * 17) % SIDE, (i * 7) % SIDE);
      if (i % 4 == 0) g2d->drawCircle((i * 11) % SIDE, (i * 5) % SIDE, 3 + i % 20);
    }
    if (batch) g3d->endBatch();
    glFinish();
  };
  frame(!batched);
  const std::vector<uint32_t> other = scene.gl.pixels();
  frame(batched);
  if (scene.gl.pixels() != other) {
    state.SkipWithError("the batched frame differs from the one drawn shape by shape");
    return;
  }
  const int64_t before = native_gl_draw_calls();
  for (auto _ : state) frame(batched);
  state.counters["draws"] = static_cast<double>(native_gl_draw_calls() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrameOfLines)->ArgsProduct({{256}, {0, 1}})->MeasureProcessCPUTime();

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

// ---- Where the batched frame's CPU goes ----

// The draws of one batched frame as GL received them: vertex bytes, whether textured.
struct CapturedDraw {
  std::vector<uint8_t> vertices;
  int32_t quads = 0;
  bool textured = false;
};
std::vector<CapturedDraw>* captured = nullptr;

void captureDraw(const char* name, std::initializer_list<int64_t> args) {
  if (!captured || std::strcmp(name, "glDrawElements") != 0) return;
  CapturedDraw d;
  d.quads = static_cast<int32_t>(args.begin()[1] / 6);
  void* p = nullptr;
  glGetPointerv(GL_VERTEX_ARRAY_POINTER, &p);
  const auto* bytes = static_cast<const uint8_t*>(p);
  d.vertices.assign(bytes, bytes + static_cast<size_t>(d.quads) * 4 * 20);
  d.textured = glIsEnabled(GL_TEXTURE_COORD_ARRAY) != 0;
  captured->push_back(std::move(d));
}

// The floor under the batched frame: its two draws replayed by plain GL from buffers written
// once (no framework, no per-frame upload), checked to give the same pixels. What is left is the
// driver's cost of the same triangles: vertex work and binning on the main thread ("main_us"),
// rasterising on its own threads ("others_us"). Argument 0: the clear and the veil alone.
void BM_FloorOfFrame(benchmark::State& state) {
  Scene scene(2048);
  std::vector<CapturedDraw> draws;
  captured = &draws;
  native_gl_set_recorder(&captureDraw);
  drawFrame(scene, false, true);
  native_gl_set_recorder(nullptr);
  captured = nullptr;
  const std::vector<uint32_t> expected = scene.gl.pixels();
  if (draws.size() != 2 || !draws[0].textured || draws[1].textured) {
    state.SkipWithError("unexpected batched frame");
    return;
  }
  const bool quadsToo = state.range(0) != 0;
  const bool fromClient = state.range(0) == 2;
  GLuint buffers[3];
  glGenBuffers(3, buffers);
  const int32_t maxQuads = draws[0].quads;
  std::vector<uint16_t> indices;
  for (int32_t q = 0; q < maxQuads; ++q) {
    const auto v = static_cast<uint16_t>(4 * q);
    for (int k : {0, 1, 2, 2, 1, 3}) indices.push_back(static_cast<uint16_t>(v + k));
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[2]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
  for (int i = 0; i < 2; ++i) {
    glBindBuffer(GL_ARRAY_BUFFER, buffers[i]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(draws[i].vertices.size()), draws[i].vertices.data(),
                 GL_STATIC_DRAW);
  }
  GLint texture = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnableClientState(GL_COLOR_ARRAY);
  kivo_Graphics3D* g3d = kivo_Graphics3D::instance.get();
  auto frame = [&] {
    g3d->clear(0xFF000000);
    for (int i = quadsToo ? 0 : 1; i < 2; ++i) {
      // Argument 2: the vertices from client memory, which GL copies every frame.
      const uint8_t* base = nullptr;
      if (fromClient) {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        base = draws[i].vertices.data();
      } else {
        glBindBuffer(GL_ARRAY_BUFFER, buffers[i]);
      }
      glVertexPointer(2, GL_FLOAT, 20, base);
      glColorPointer(4, GL_UNSIGNED_BYTE, 20, base + 16);
      if (draws[i].textured) {
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
        glEnable(GL_TEXTURE_2D);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 20, base + 8);
      } else {
        glDisable(GL_TEXTURE_2D);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      }
      glDrawElements(GL_TRIANGLES, 6 * draws[i].quads, GL_UNSIGNED_SHORT, nullptr);
    }
    glFinish();
  };
  frame();
  if (quadsToo && scene.gl.pixels() != expected) {
    state.SkipWithError("the replayed frame differs from the batched one");
    return;
  }
  const double main0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
  const double all0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  for (auto _ : state) frame();
  const double n = static_cast<double>(state.iterations());
  const double mainUs = (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - main0) * 1e6 / n;
  state.counters["main_us"] = mainUs;
  state.counters["others_us"] = (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - all0) * 1e6 / n - mainUs;
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glDeleteBuffers(3, buffers);
}
BENCHMARK(BM_FloorOfFrame)->Arg(0)->Arg(1)->Arg(2)->MeasureProcessCPUTime();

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
