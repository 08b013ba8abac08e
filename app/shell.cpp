// kvshell: the engine with a small application of its own, for trying the platform layer and for
// whole-program tests. Two screens (dark red and dark blue) with a white square under the
// pointer. Keys: n switches screens (pushing the blue one), p starts four threads that post work
// to the main thread, Escape or F2 is back, F1 the menu gesture. With KV_SHELL_LOG=1 every call
// the application receives is printed, one line each, with its frame number.

#include <GLES/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/assets/Assets.h"
#include "framework/core/Application.h"
#include "framework/core/Lock.h"
#include "framework/core/Platform.h"
#include "framework/core/Thread.h"
#include "main/EntryPoint.h"
#include "native/gl/Graphics.h"

namespace {

bool logging() {
  static const bool on = [] {
    const char* v = std::getenv("KV_SHELL_LOG");
    return v && std::string(v) == "1";
  }();
  return on;
}

void logLine(const std::string& what) {
  if (!logging()) return;
  std::printf("%d %s\n", kivo_Application::currentFrame, what.c_str());
  std::fflush(stdout);
}

void clearRect(int32_t x, int32_t y, int32_t w, int32_t h, float r, float g, float b) {
  // Canvas units to window pixels, y up.
  const int32_t sx = (x * kivo_Application::canvasScaleRcpX) >> 16, sw = (w * kivo_Application::canvasScaleRcpX) >> 16;
  const int32_t sy = (y * kivo_Application::canvasScaleRcpY) >> 16, sh = (h * kivo_Application::canvasScaleRcpY) >> 16;
  glEnable(GL_SCISSOR_TEST);
  native_gl_scissor(sx, kivo_Platform::screenHeight - sy - sh, sw, sh);
  glClearColor(r, g, b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

// The veil of a transition, drawn with plain GL (the shell has no 2D drawing object).
void fillCanvas(int32_t argb) {
  const GLfloat quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  const auto u = static_cast<uint32_t>(argb);
  glColor4ub(static_cast<GLubyte>(u >> 16), static_cast<GLubyte>(u >> 8), static_cast<GLubyte>(u), static_cast<GLubyte>(u >> 24));
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(2, GL_FLOAT, 0, quad);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisable(GL_BLEND);
}

struct Posted : kivo_Base {
  Posted(int thread, int seq) : thread(thread), seq(seq) {}
  void run() override { logLine("posted " + std::to_string(thread) + " " + std::to_string(seq)); }
  int thread, seq;
};

// A worker that posts its results to the main thread, as the HTTP worker does.
struct Worker : kivo_Base {
  explicit Worker(int id) : id(id) {}
  void run() override {
    for (int i = 0; i < 5; ++i) kivo_Platform::post(Ref<Posted>(new Posted(id, i)).get());
  }
  int id;
};

class Screen : public kivo_Activity {
 public:
  Screen(std::string name, float r, float g, float b) : name(std::move(name)), r(r), g(g), b(b) {}
  void onEnter() override { logLine(name + " enter"); }
  void onLeave() override { logLine(name + " leave"); }
  void onPause() override { logLine(name + " pause"); }
  void onResume() override { logLine(name + " resume"); }
  void update() override {}
  void draw() override {
    clearRect(0, 0, kivo_Application::canvasWidth, kivo_Application::canvasHeight, r, g, b);
    if (down) clearRect(x - 10, y - 10, 20, 20, 1, 1, 1);
  }
  void keyPressed(int32_t key, int32_t) override { logLine(name + " keyPressed " + std::to_string(key)); }
  void keyReleased(int32_t key, int32_t argument) override;
  void touchDown(int32_t px, int32_t py) override { touch("touchDown", px, py, true); }
  void touchMove(int32_t px, int32_t py) override { touch("touchMove", px, py, true); }
  void touchUp(int32_t px, int32_t py) override { touch("touchUp", px, py, false); }
  void request(int32_t code) override {
    logLine(name + " request " + std::to_string(code));
    kivo_Activity::request(code);
  }

  std::string name;
  float r, g, b;
  int32_t x = 0, y = 0;
  bool down = false;
  kivo_Activity__ref other;

 private:
  void touch(const char* what, int32_t px, int32_t py, bool isDown) {
    x = px;
    y = py;
    down = isDown;
    logLine(name + " " + what + " " + std::to_string(px) + " " + std::to_string(py));
  }
};

class Shell : public kivo_Application {
 public:
  void onCreate() override {
    logLine("create " + std::to_string(kivo_Platform::screenWidth) + "x" + std::to_string(kivo_Platform::screenHeight));
    if (!kivo_Platform::graphicsHooks.fillCanvas) kivo_Platform::graphicsHooks.fillCanvas = fillCanvas;
    setCanvasSize(kivo_Platform::screenWidth / 2, kivo_Platform::screenHeight / 2);
    // The shared assets, as the game loads them: a missing or damaged table stops start-up.
    kivo_util_Assets::load();
    red = new Screen("red", 0.5f, 0, 0);
    blue = new Screen("blue", 0, 0, 0.5f);
    red->onEnter();
    setCurrentActivity(red.get());
  }
  void onPause() override {
    logLine("pause");
    kivo_Application::onPause();
  }
  void onExit() override { logLine("exit"); }
  void onReturn(int32_t code, kivo_Activity*) override { logLine("return " + std::to_string(code)); }

  Ref<Screen> red, blue;
};

void Screen::keyReleased(int32_t key, int32_t argument) {
  logLine(name + " keyReleased " + std::to_string(key));
  auto* shell = static_cast<Shell*>(kivo_Application::instance);
  if (key == (kivo_Activity::CHARACTER | 'n')) {
    if (this == shell->red.get()) {
      shell->pushActivity(shell->blue.get());
    } else {
      shell->switchActivity(shell->red.get());
    }
  } else if (key == (kivo_Activity::CHARACTER | 'p')) {
    for (int t = 0; t < 4; ++t) kivo_Thread__ref(new kivo_Thread(Ref<Worker>(new Worker(t)).get()))->start();
  } else {
    kivo_Activity::keyReleased(key, argument);
  }
}

}  // namespace

int main(int argc, char** argv) {
  kivo_Platform::applicationFactory = []() -> kivo_Application* { return new Shell(); };
  kv_Program program;
  program.name = "kvshell";
  program.title = "kvshell";
  program.about = "the engine on its own, with two screens and a white square under the pointer while the left button is held";
  program.keys =
      "  n               switches between the two screens (with the fade)\n"
      "  p               starts four threads that post work to the main thread\n";
  program.settings = "  KV_SHELL_LOG=1           print every call the application receives, with its frame number\n";
  return kv_main(argc, argv, program);
}
