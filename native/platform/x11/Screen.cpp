// The screen library over Xlib: one window of the emulated display's size, always portrait. On a
// screen too small for it the window is made smaller, keeping its shape; a window whose size
// changes later (resized, or forced by a window manager) keeps showing the whole display, fitted
// inside with black bars. Either way EGL draws into the window itself: the viewport maps the
// display's picture onto the part of the window it fits (the program's projection is unchanged),
// scissor boxes follow, and pointer positions are mapped back, so the program sees the display it
// asked for. A frame due for a capture in such a window is drawn at full size off screen,
// captured, then drawn into the window by the GPU. Without an X server (or with KV_HEADLESS=1)
// there is no window and EGL draws into a pbuffer of the display's size. X input becomes screen
// and navigator events:
//   left button = touch contact 0, right button = contact 1, keys = keyboard events,
//   F1 = the menu gesture (swipe down), F2 = back, window close = exit,
//   unmapping / mapping the window = inactive / active, the window destroyed or the connection
//   to the server lost = exit.

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES/gl.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "native/platform/State.h"
#include "native/platform/backend.h"
#include "native/platform/host.h"
#include "native/platform/navigator.h"
#include "native/platform/screen.h"
#include "native/platform/x11/X11Frame.h"
#include "native/platform/x11/x11.h"

struct kv_screen_display {
  int size[2] = {1024, 600};
  int mm[2] = {153, 90};
  screen_display_mode_t mode = {1024, 600, 60};
};

struct kv_screen_context {
  Display* x = nullptr;
  int screenSize[2] = {0, 0};  // the X screen, in pixels
  Atom deleteWindow = 0;
  bool eventsRequested = false;
  kv_screen_display display;
  kv_screen_window* window = nullptr;
  bool connectionLost = false;  // the server closed the connection: no X call is made again
  bool exitSent = false;
};

struct kv_screen_window {
  kv_screen_context* ctx = nullptr;
  Window xid = 0;
  int format = 0;
  int usage = 0;
  int swapInterval = 1;
  int rotation = 0;
  int buffer[2] = {0, 0};
  int shown[2] = {0, 0};    // the window's size on the screen, as last configured
  int picture[4] = {0, 0, 0, 0};  // where the buffer is shown in it: x, y (from the top), w, h
  bool mapped = false;
  bool everMapped = false;
  bool destroyed = false;   // by another client: the id names nothing any more
  bool offscreen = false;   // this frame is drawn into the full-size target (for a capture)
  std::set<unsigned long> keysDown;
};

namespace {

kv_screen_context* context = nullptr;
Display* lostConnection = nullptr;  // a connection the server closed, never closed here

// Xlib's default handler ends the process on any protocol error; report it and go on. Requests
// that still name a window destroyed from outside (drawing that was under way) fail quietly.
int onXError(Display* x, XErrorEvent* e) {
  if (context && context->window && context->window->destroyed && e->resourceid == context->window->xid) return 0;
  char text[128];
  XGetErrorText(x, e->error_code, text, sizeof text);
  std::fprintf(stderr, "X error: %s (request %d)\n", text, e->request_code);
  return 0;
}

bool parseSize(const std::string& text, int out[2]) {
  int w = 0, h = 0;
  char extra;
  if (std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &extra) != 2 || w < 0 || h < 0 || w > 16384 || h > 16384) {
    return false;
  }
  out[0] = w;
  out[1] = h;
  return true;
}

int clampTo(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

// Room the window may take: the screen, less a strip for a title bar and a panel.
constexpr int SCREEN_MARGIN = 64;

// The window's size on the screen for a buffer of w x h: the buffer itself when it fits, else
// scaled down to fit, keeping its shape.
void fitToScreen(const kv_screen_context* c, const int buffer[2], int shown[2]) {
  shown[0] = buffer[0];
  shown[1] = buffer[1];
  const int room[2] = {c->screenSize[0], c->screenSize[1] > 2 * SCREEN_MARGIN ? c->screenSize[1] - SCREEN_MARGIN : c->screenSize[1]};
  if (!c->x || room[0] <= 0 || room[1] <= 0 || (buffer[0] <= room[0] && buffer[1] <= room[1])) return;
  const double scale = std::min(static_cast<double>(room[0]) / buffer[0], static_cast<double>(room[1]) / buffer[1]);
  shown[0] = std::max(1, static_cast<int>(buffer[0] * scale));
  shown[1] = std::max(1, static_cast<int>(buffer[1] * scale));
}

// The portrait buffer of this display and the window it gets on this screen.
void portraitWindow(const kv_screen_context* c, int portrait[2], int shown[2]) {
  portrait[0] = std::min(c->display.size[0], c->display.size[1]);
  portrait[1] = std::max(c->display.size[0], c->display.size[1]);
  fitToScreen(c, portrait, shown);
}

// The largest picture of the buffer's shape inside a window of `size`, centred; a side within a
// pixel of the window's takes all of it (a window made for the buffer shows no bar).
void fitPicture(const int buffer[2], const int size[2], int picture[4]) {
  const long long bw = std::max(buffer[0], 1), bh = std::max(buffer[1], 1);
  const long long ww = std::max(size[0], 1), wh = std::max(size[1], 1);
  long long w = ww, h = wh;
  if (ww * bh > wh * bw) {
    w = (wh * bw + bh / 2) / bh;  // bars left and right
  } else {
    h = (ww * bh + bw / 2) / bw;  // bars above and below
  }
  if (ww - w <= 1) w = ww;
  if (wh - h <= 1) h = wh;
  picture[0] = static_cast<int>((ww - w) / 2);
  picture[1] = static_cast<int>((wh - h) / 2);
  picture[2] = static_cast<int>(std::max(1LL, w));
  picture[3] = static_cast<int>(std::max(1LL, h));
}

void setShown(kv_screen_window* w, int width, int height) {
  w->shown[0] = width;
  w->shown[1] = height;
  fitPicture(w->buffer, w->shown, w->picture);
}

// The window shows the buffer pixel for pixel.
bool whole(const kv_screen_window* w) {
  return w->picture[0] == 0 && w->picture[1] == 0 && w->picture[2] == w->buffer[0] && w->picture[3] == w->buffer[1] &&
         w->shown[0] == w->buffer[0] && w->shown[1] == w->buffer[1];
}

// The picture's rectangle in GL pixels (rows from the bottom of the window).
void pictureInGl(const kv_screen_window* w, int out[4]) {
  out[0] = w->picture[0];
  out[1] = w->shown[1] - w->picture[1] - w->picture[3];
  out[2] = w->picture[2];
  out[3] = w->picture[3];
}

// A window position to the buffer's pixel: through the picture, clamped to the buffer.
int toBuffer(int v, int offset, int shown, int buffer) {
  const long long at = static_cast<long long>(v - offset) * buffer;
  const long long b = shown <= 0 || shown == buffer ? v - offset : (at < 0 ? 0 : at / shown);
  return clampTo(static_cast<int>(std::min<long long>(b, buffer)), 0, std::max(buffer, 1) - 1);
}

void waitForMap(kv_screen_window* w) {
  Display* x = w->ctx->x;
  // Bounded: a window manager that never maps the window must not hang start-up.
  for (int i = 0; i < 200; ++i) {
    XEvent e;
    if (XCheckTypedWindowEvent(x, w->xid, MapNotify, &e)) {
      w->mapped = w->everMapped = true;
      return;
    }
    struct pollfd p = {ConnectionNumber(x), POLLIN, 0};
    poll(&p, 1, 10);
  }
}

void pushKey(kv_screen_window* w, XKeyEvent& k, bool press) {
  char text[8];
  KeySym sym = NoSymbol;
  XLookupString(&k, text, sizeof text, &sym, nullptr);
  if (sym == NoSymbol) return;
  if (sym == XK_F1 || sym == XK_F2) {
    if (press) kvplat::push(kvplat::navigatorEvent(sym == XK_F1 ? NAVIGATOR_SWIPE_DOWN : NAVIGATOR_BACK));
    return;
  }
  // Repeats of a held key are flagged, as the tablet does (auto-repeat sends no releases).
  const unsigned long code = k.keycode;
  int flags = 0;
  if (press) {
    flags = w->keysDown.count(code) ? KEY_DOWN | KEY_REPEAT : KEY_DOWN;
    w->keysDown.insert(code);
  } else {
    w->keysDown.erase(code);
  }
  kvplat::push(kvplat::keyEvent(kvplat::translateKeysym(sym), flags));
}

void translate(kv_screen_window* w, XEvent& e) {
  const bool input = w->ctx->eventsRequested && kvplat_setting("KV_INPUT") != "script";
  const int* p = w->picture;
  switch (e.type) {
    case ButtonPress:
    case ButtonRelease: {
      if (!input || (e.xbutton.button != Button1 && e.xbutton.button != Button3)) return;
      const int id = e.xbutton.button == Button1 ? 0 : 1;
      kvplat::push(kvplat::touchEvent(e.type == ButtonPress ? SCREEN_EVENT_MTOUCH_TOUCH : SCREEN_EVENT_MTOUCH_RELEASE, id,
                                      toBuffer(e.xbutton.x, p[0], p[2], w->buffer[0]),
                                      toBuffer(e.xbutton.y, p[1], p[3], w->buffer[1])));
      return;
    }
    case MotionNotify: {
      if (!input) return;
      const int x = toBuffer(e.xmotion.x, p[0], p[2], w->buffer[0]);
      const int y = toBuffer(e.xmotion.y, p[1], p[3], w->buffer[1]);
      if (e.xmotion.state & Button1Mask) kvplat::push(kvplat::touchEvent(SCREEN_EVENT_MTOUCH_MOVE, 0, x, y));
      if (e.xmotion.state & Button3Mask) kvplat::push(kvplat::touchEvent(SCREEN_EVENT_MTOUCH_MOVE, 1, x, y));
      return;
    }
    case KeyPress:
    case KeyRelease:
      if (input) pushKey(w, e.xkey, e.type == KeyPress);
      return;
    case ClientMessage:
      if (static_cast<Atom>(e.xclient.data.l[0]) == w->ctx->deleteWindow) {
        kvplat::push(kvplat::navigatorEvent(NAVIGATOR_EXIT));
      }
      return;
    case UnmapNotify:
      if (w->mapped) {
        w->mapped = false;
        w->keysDown.clear();
        kvplat::push(kvplat::navigatorEvent(NAVIGATOR_WINDOW_INACTIVE));
      }
      return;
    case MapNotify:
      if (!w->mapped) {
        const bool again = w->everMapped;
        w->mapped = w->everMapped = true;
        if (again) kvplat::push(kvplat::navigatorEvent(NAVIGATOR_WINDOW_ACTIVE));
      }
      return;
    case ConfigureNotify:
      if (e.xconfigure.window == w->xid && (e.xconfigure.width != w->shown[0] || e.xconfigure.height != w->shown[1])) {
        setShown(w, e.xconfigure.width, e.xconfigure.height);
      }
      return;
    case DestroyNotify:
      // Losing the window is an exit, as closing it is (the program saves on the way out).
      if (e.xdestroywindow.window == w->xid && !w->destroyed) {
        w->destroyed = true;
        w->mapped = false;
        kvplat::push(kvplat::navigatorEvent(NAVIGATOR_EXIT));
      }
      return;
    default:
      return;
  }
}

}  // namespace

namespace kvplat {

int translateKeysym(unsigned long keysym) {
  if (keysym == XK_KP_Enter) return KEYCODE_RETURN;
  if (keysym >= 0xFF00 && keysym <= 0xFFFF) return static_cast<int>(0xF000 | (keysym & 0xFF));
  return static_cast<int>(keysym);
}

}  // namespace kvplat

namespace {

int xConnectionFd() {
  return context && context->x && !context->connectionLost ? ConnectionNumber(context->x) : -1;
}

void xPump() {
  if (!context || !context->x) return;
  Display* x = context->x;
  while (!context->connectionLost && XPending(x) > 0) {
    XEvent e;
    XNextEvent(x, &e);
    if (context->window) translate(context->window, e);
  }
  // The server is gone (or closed the connection): the program exits as when the window closes.
  if (context->connectionLost && !context->exitSent) {
    context->exitSent = true;
    if (context->window) context->window->mapped = false;
    kvplat::push(kvplat::navigatorEvent(NAVIGATOR_EXIT));
  }
}

int windowRotation() { return context && context->window ? context->window->rotation : 0; }

// The window being drawn into this frame, or null (off screen, or no window any more).
kv_screen_window* drawnWindow() {
  kv_screen_window* w = context && context->x && !context->connectionLost ? context->window : nullptr;
  return w && w->xid && !w->destroyed && eglGetCurrentContext() != EGL_NO_CONTEXT ? w : nullptr;
}

void remapScissor();

// Where this frame is drawn: the window, its viewport on the picture; for a capture in a window
// that does not show the buffer pixel for pixel, the full-size target.
void beginFrame() {
  kv_screen_window* w = drawnWindow();
  if (!w) return;
  w->offscreen = !whole(w) && kvplat::captureDue(kvplat_frame()) && kvplat_x11::bindFullSizeTarget(w->buffer[0], w->buffer[1]);
  if (w->offscreen) {
    glViewport(0, 0, w->buffer[0], w->buffer[1]);
  } else {
    kvplat_x11::bindWindow();
    int gl[4];
    pictureInGl(w, gl);
    glViewport(gl[0], gl[1], gl[2], gl[3]);
  }
  remapScissor();
}

// The last scissor box asked for (in the buffer's pixels) and the one GL holds for it.
struct ScissorBox {
  bool known = false;
  int asked[4] = {0, 0, 0, 0};
  int applied[4] = {0, 0, 0, 0};
};
ScissorBox scissor;

// A scissor box of the buffer to the pixels of this frame's surface: the window's, as the
// viewport maps the picture, or the full-size target's (the same as the buffer's).
void mapBox(int rect[4]) {
  const kv_screen_window* w = drawnWindow();
  if (!w || w->offscreen || whole(w)) return;
  int gl[4];
  pictureInGl(w, gl);
  const long long bw = std::max(w->buffer[0], 1), bh = std::max(w->buffer[1], 1);
  const int x0 = gl[0] + static_cast<int>(rect[0] * static_cast<long long>(gl[2]) / bw);
  const int x1 = gl[0] + static_cast<int>((static_cast<long long>(rect[0]) + rect[2]) * gl[2] / bw);
  const int y0 = gl[1] + static_cast<int>(rect[1] * static_cast<long long>(gl[3]) / bh);
  const int y1 = gl[1] + static_cast<int>((static_cast<long long>(rect[1]) + rect[3]) * gl[3] / bh);
  rect[0] = x0;
  rect[1] = y0;
  rect[2] = std::max(0, x1 - x0);
  rect[3] = std::max(0, y1 - y0);
}

void toSurface(int rect[4]) {
  if (!drawnWindow()) return;
  std::copy(rect, rect + 4, scissor.asked);
  mapBox(rect);
  std::copy(rect, rect + 4, scissor.applied);
  scissor.known = true;
}

// The drawing code keeps the scissor box it last set: when the surface changes (a capture's
// target, the window resized), GL gets that box again in the new surface's pixels.
void remapScissor() {
  if (!scissor.known) return;
  int box[4];
  std::copy(scissor.asked, scissor.asked + 4, box);
  mapBox(box);
  if (std::equal(box, box + 4, scissor.applied)) return;
  glScissor(box[0], box[1], box[2], box[3]);
  std::copy(box, box + 4, scissor.applied);
}

// After any capture: a frame drawn off screen goes into the window at the picture's size, and
// the window outside the picture is black (never what the surface held before).
void present() {
  kv_screen_window* w = drawnWindow();
  if (!w) return;
  int gl[4];
  pictureInGl(w, gl);
  if (w->offscreen) {
    kvplat_x11::showTarget(gl);
    w->offscreen = false;
  }
  kvplat_x11::clearOutside(w->shown[0], w->shown[1], gl);
}

constexpr kvplat_backend X11_BACKEND = {&xConnectionFd, &xPump,       &windowRotation, &kvplat_capture_viewport_png,
                                        &present,       &beginFrame,  &toSurface};

// The server closed the connection (killed the client, or went away): Xlib would end the process
// here; instead the program is told to exit and no X call is made again.
int onIoError(Display*) {
  if (context) context->connectionLost = true;
  return 0;
}

void onIoErrorExit(Display*, void*) {
  if (context) context->connectionLost = true;
}

}  // namespace

bool kvplat_headless() { return !context || !context->x; }

// Mesa's software swap splits its image by the connection's request length, which a broken xcb
// connection gives as 0: the loop never ends. Xlib sees the break as it reads (onIoError).
bool kvplat_surface_lost() {
  if (!context || !context->x) return false;
  if (!context->connectionLost) XPending(context->x);
  return context->connectionLost;
}

int screen_create_context(screen_context_t* ctx, int) {
  if (!ctx) return -1;
  auto* c = new kv_screen_context();
  int size[2], mm[2];
  if (parseSize(kvplat_setting("KV_DISPLAY_SIZE", "1024x600"), size)) std::copy(size, size + 2, c->display.size);
  if (parseSize(kvplat_setting("KV_DISPLAY_MM", "153x90"), mm)) std::copy(mm, mm + 2, c->display.mm);
  c->display.mode = {c->display.size[0], c->display.size[1], 60};
  // One line says why nothing will show on the screen.
  if (kvplat::settingTruthy("KV_HEADLESS")) {
    std::fprintf(stderr, "drawing off screen: KV_HEADLESS is set\n");
  } else if (kvplat_setting("DISPLAY").empty()) {
    std::fprintf(stderr, "drawing off screen: DISPLAY is not set\n");
  } else {
    c->x = XOpenDisplay(nullptr);
    if (!c->x) std::fprintf(stderr, "drawing off screen: no X display at %s\n", kvplat_setting("DISPLAY").c_str());
  }
  if (c->x) {
    XSetErrorHandler(onXError);
    XSetIOErrorHandler(onIoError);
    XSetIOErrorExitHandler(c->x, onIoErrorExit, nullptr);
    c->deleteWindow = XInternAtom(c->x, "WM_DELETE_WINDOW", False);
    c->screenSize[0] = DisplayWidth(c->x, DefaultScreen(c->x));
    c->screenSize[1] = DisplayHeight(c->x, DefaultScreen(c->x));
    int portrait[2], shown[2];
    portraitWindow(c, portrait, shown);
    if (shown[0] != portrait[0] || shown[1] != portrait[1]) {
      std::fprintf(stderr, "the %dx%d window is larger than the %dx%d screen: it is scaled down to %dx%d\n", portrait[0],
                   portrait[1], c->screenSize[0], c->screenSize[1], shown[0], shown[1]);
    }
  }
  context = c;
  kvplat_set_backend(&X11_BACKEND);
  *ctx = c;
  return 0;
}

int screen_destroy_context(screen_context_t ctx) {
  if (!ctx) return -1;
  if (ctx->window) {
    if (ctx->x && !ctx->connectionLost && ctx->window->xid && !ctx->window->destroyed) {
      XDestroyWindow(ctx->x, ctx->window->xid);
    }
    delete ctx->window;
  }
  kvplat_x11::forgetTarget();
  if (ctx->x && ctx->connectionLost) {
    // Closing a connection the server has closed writes to it (Xlib complains on the terminal);
    // it is left to the end of the process, reachable.
    lostConnection = ctx->x;
  } else if (ctx->x) {
    XCloseDisplay(ctx->x);
  }
  if (context == ctx) {
    context = nullptr;
    kvplat_set_backend(nullptr);
  }
  delete ctx;
  return 0;
}

int screen_create_window(screen_window_t* win, screen_context_t ctx) {
  if (!win || !ctx || ctx->window || kvplat_fault("screen_create_window")) return -1;
  auto* w = new kv_screen_window();
  w->ctx = ctx;
  w->buffer[0] = ctx->display.size[0];
  w->buffer[1] = ctx->display.size[1];
  fitToScreen(ctx, w->buffer, w->shown);
  setShown(w, w->shown[0], w->shown[1]);
  if (ctx->x) {
    const int screen = DefaultScreen(ctx->x);
    XSetWindowAttributes a = {};
    a.background_pixel = BlackPixel(ctx->x, screen);
    w->xid = XCreateWindow(ctx->x, RootWindow(ctx->x, screen), 0, 0, static_cast<unsigned>(std::max(w->shown[0], 1)),
                           static_cast<unsigned>(std::max(w->shown[1], 1)), 0, CopyFromParent, InputOutput,
                           CopyFromParent, CWBackPixel, &a);
    if (!w->xid) {
      delete w;
      return -1;
    }
    XStoreName(ctx->x, w->xid, kvplat_program_title());
  }
  ctx->window = w;
  *win = w;
  return 0;
}

int screen_set_window_property_iv(screen_window_t win, int property, const int* value) {
  if (!win || !value) return -1;
  switch (property) {
    case SCREEN_PROPERTY_FORMAT:
      if (kvplat_fault("SCREEN_PROPERTY_FORMAT") || *value != SCREEN_FORMAT_RGBX8888) return -1;
      win->format = *value;
      return 0;
    case SCREEN_PROPERTY_USAGE:
      if (kvplat_fault("SCREEN_PROPERTY_USAGE")) return -1;
      win->usage = *value;
      return 0;
    case SCREEN_PROPERTY_SWAP_INTERVAL:
      if (kvplat_fault("SCREEN_PROPERTY_SWAP_INTERVAL") || *value < 0) return -1;
      win->swapInterval = *value;
      return 0;
    case SCREEN_PROPERTY_BUFFER_SIZE:
      if (kvplat_fault("SCREEN_PROPERTY_BUFFER_SIZE") || value[0] <= 0 || value[1] <= 0) return -1;
      win->buffer[0] = value[0];
      win->buffer[1] = value[1];
      fitToScreen(win->ctx, win->buffer, win->shown);
      setShown(win, win->shown[0], win->shown[1]);
      if (win->ctx->x) {
        XResizeWindow(win->ctx->x, win->xid, static_cast<unsigned>(win->shown[0]), static_cast<unsigned>(win->shown[1]));
      }
      return 0;
    case SCREEN_PROPERTY_ROTATION:
      if (kvplat_fault("SCREEN_PROPERTY_ROTATION")) return -1;
      if (*value != 0 && *value != 90 && *value != 180 && *value != 270) return -1;
      // Nothing turns the picture here: the buffer stays portrait, as the user sees it upright.
      win->rotation = *value;
      kvplat_trace("rotation", std::to_string(*value));
      return 0;
    default:
      return -1;
  }
}

int screen_get_window_property_iv(screen_window_t win, int property, int* value) {
  if (!win || !value) return -1;
  switch (property) {
    case SCREEN_PROPERTY_BUFFER_SIZE:
      if (kvplat_fault("SCREEN_PROPERTY_BUFFER_SIZE")) return -1;
      value[0] = win->buffer[0];
      value[1] = win->buffer[1];
      return 0;
    case SCREEN_PROPERTY_ROTATION:
      *value = win->rotation;
      return 0;
    case SCREEN_PROPERTY_SWAP_INTERVAL:
      *value = win->swapInterval;
      return 0;
    case SCREEN_PROPERTY_FORMAT:
      *value = win->format;
      return 0;
    case SCREEN_PROPERTY_USAGE:
      *value = win->usage;
      return 0;
    default:
      return -1;
  }
}

int screen_get_window_property_pv(screen_window_t win, int property, void** value) {
  if (!win || !value || property != SCREEN_PROPERTY_DISPLAY || kvplat_fault("SCREEN_PROPERTY_DISPLAY")) return -1;
  *value = &win->ctx->display;
  return 0;
}

int screen_get_display_property_iv(screen_display_t display, int property, int* value) {
  if (!display || !value) return -1;
  switch (property) {
    case SCREEN_PROPERTY_SIZE:
      if (kvplat_fault("SCREEN_PROPERTY_SIZE")) return -1;
      value[0] = display->size[0];
      value[1] = display->size[1];
      return 0;
    case SCREEN_PROPERTY_PHYSICAL_SIZE:
      if (kvplat_fault("SCREEN_PROPERTY_PHYSICAL_SIZE")) return -1;
      value[0] = display->mm[0];
      value[1] = display->mm[1];
      return 0;
    default:
      return -1;
  }
}

// MODE copies the display mode into the screen_display_mode_t that value points to.
int screen_get_display_property_pv(screen_display_t display, int property, void** value) {
  if (!display || !value || property != SCREEN_PROPERTY_MODE || kvplat_fault("SCREEN_PROPERTY_MODE")) return -1;
  *reinterpret_cast<screen_display_mode_t*>(value) = display->mode;
  return 0;
}

int screen_create_window_buffers(screen_window_t win, int count) {
  if (!win || count < 1 || kvplat_fault("screen_create_window_buffers")) return -1;
  Display* x = win->ctx->x;
  if (!x) return 0;
  // The size it asks for; a window made another size still shows the whole display, fitted.
  XSizeHints* hints = XAllocSizeHints();
  hints->flags = PMinSize | PMaxSize;
  hints->min_width = hints->max_width = win->shown[0];
  hints->min_height = hints->max_height = win->shown[1];
  XSetWMNormalHints(x, win->xid, hints);
  XFree(hints);
  XSetWMProtocols(x, win->xid, &win->ctx->deleteWindow, 1);
  XSelectInput(x, win->xid,
               StructureNotifyMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                   KeyReleaseMask | FocusChangeMask);
  Bool supported = False;
  XkbSetDetectableAutoRepeat(x, True, &supported);
  XMapWindow(x, win->xid);
  XFlush(x);
  waitForMap(win);
  return 0;
}

int screen_create_window_group(screen_window_t win, const char* name) {
  if (!win || !name || kvplat_fault("screen_create_window_group")) return -1;
  if (win->ctx->x) {
    XClassHint* hint = XAllocClassHint();
    std::string res = kvplat_program_name();
    std::string cls = kvplat_program_title();
    hint->res_name = res.data();
    hint->res_class = cls.data();
    XSetClassHint(win->ctx->x, win->xid, hint);
    XFree(hint);
    // The group is the process: desktops (and xdotool --pid) find the window by it.
    const long pid = std::strtol(name, nullptr, 10);
    XChangeProperty(win->ctx->x, win->xid, XInternAtom(win->ctx->x, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
  }
  return 0;
}

int screen_request_events(screen_context_t ctx) {
  if (!ctx) return -1;
  ctx->eventsRequested = true;
  return 0;
}

int screen_stop_events(screen_context_t ctx) {
  if (!ctx) return -1;
  ctx->eventsRequested = false;
  return 0;
}

int screen_get_domain() { return kvplat::SCREEN_DOMAIN; }

screen_event_t screen_event_get_event(bps_event_t* event) {
  return event && event->domain == kvplat::SCREEN_DOMAIN ? &event->screen : nullptr;
}

int screen_get_event_property_iv(screen_event_t event, int property, int* value) {
  if (!event || !value) return -1;
  switch (property) {
    case SCREEN_PROPERTY_TYPE:
      *value = event->type;
      return 0;
    case SCREEN_PROPERTY_BUTTONS:
      *value = event->buttons;
      return 0;
    case SCREEN_PROPERTY_SOURCE_POSITION:
      value[0] = event->pos[0];
      value[1] = event->pos[1];
      return 0;
    case SCREEN_PROPERTY_TOUCH_ID:
      *value = event->touch_id;
      return 0;
    case SCREEN_PROPERTY_KEY_SYM:
      *value = event->key_sym;
      return 0;
    case SCREEN_PROPERTY_KEY_FLAGS:
      *value = event->key_flags;
      return 0;
    default:
      return -1;
  }
}

EGLDisplay kvplat_egl_display() {
  if (context && context->x) {
    return eglGetPlatformDisplay(EGL_PLATFORM_X11_KHR, context->x, nullptr);
  }
  return eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

EGLint kvplat_egl_surface_type() { return kvplat_headless() ? EGL_PBUFFER_BIT : EGL_WINDOW_BIT; }

EGLSurface kvplat_egl_create_surface(EGLDisplay display, EGLConfig config, screen_window_t window) {
  if (!window) return EGL_NO_SURFACE;
  if (window->ctx->x) {
    return eglCreateWindowSurface(display, config, static_cast<EGLNativeWindowType>(window->xid), nullptr);
  }
  const EGLint attributes[] = {EGL_WIDTH, window->buffer[0], EGL_HEIGHT, window->buffer[1], EGL_NONE};
  return eglCreatePbufferSurface(display, config, attributes);
}
