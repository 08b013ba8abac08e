#pragma once
// An off-screen OpenGL ES 1.1 context for GL tests: a pbuffer on Mesa's surfaceless platform, so
// no X server is needed. Each test makes its own and reads pixels back in canvas order (y down).

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES/gl.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kv_test {

class GLContext {
 public:
  explicit GLContext(int width = 64, int height = 64) : width_(width), height_(height) {
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) { fail("no eglGetPlatformDisplayEXT"); return; }
    display_ = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, nullptr, nullptr)) {
      { fail("no surfaceless display"); return; }
    }
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                    EGL_OPENGL_ES_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8,
                                    EGL_BLUE_SIZE, 8, EGL_NONE};
    EGLConfig config;
    EGLint n = 0;
    if (!eglChooseConfig(display_, configAttribs, &config, 1, &n) || n < 1) { fail("no config"); return; }
    const EGLint surfaceAttribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    surface_ = eglCreatePbufferSurface(display_, config, surfaceAttribs);
    if (surface_ == EGL_NO_SURFACE) { fail("no pbuffer"); return; }
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, contextAttribs);
    if (context_ == EGL_NO_CONTEXT) { fail("no context"); return; }
    if (!eglMakeCurrent(display_, surface_, surface_, context_)) { fail("cannot make current"); return; }
    ok_ = true;
  }

  ~GLContext() {
    if (display_ == EGL_NO_DISPLAY) return;
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
    if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
  }

  GLContext(const GLContext&) = delete;
  GLContext& operator=(const GLContext&) = delete;

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // 0xRRGGBB of the pixel at (x, y), y counted from the top.
  uint32_t pixel(int x, int y) const {
    uint8_t p[4] = {0, 0, 0, 0};
    glReadPixels(x, height_ - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  }

  // Every pixel as 0xRRGGBB, rows from the top.
  std::vector<uint32_t> pixels() const {
    std::vector<uint8_t> raw(static_cast<size_t>(width_) * height_ * 4);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    std::vector<uint32_t> out(static_cast<size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y) {
      const uint8_t* row = &raw[static_cast<size_t>(height_ - 1 - y) * width_ * 4];
      for (int x = 0; x < width_; ++x) {
        const uint8_t* p = row + x * 4;
        out[static_cast<size_t>(y) * width_ + x] = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
      }
    }
    return out;
  }

 private:
  void fail(const char* why) {
    error_ = why;
    error_ += " (EGL error 0x" + hex(eglGetError()) + ")";
  }
  static std::string hex(EGLint v) {
    char buf[16];
    snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(v));
    return buf;
  }

  int width_, height_;
  bool ok_ = false;
  std::string error_;
  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLSurface surface_ = EGL_NO_SURFACE;
  EGLContext context_ = EGL_NO_CONTEXT;
};

// Raw GL drawing in pixels, y down, with vertex arrays on and the given colour: for tests that
// draw without the framework's state cache.
inline void pixelProjection(int width, int height, GLubyte r, GLubyte g, GLubyte b) {
  glClear(GL_COLOR_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrthof(0, static_cast<GLfloat>(width), static_cast<GLfloat>(height), 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glEnableClientState(GL_VERTEX_ARRAY);
  glColor4ub(r, g, b, 255);
}

// |a - b| <= tolerance in each of the three channels.
inline bool near_rgb(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift <= 16; shift += 8) {
    int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

}  // namespace kv_test
