// The screen library over Xlib: one window of the emulated display's size, always portrait and
// never resized after start-up. On a screen too small for it the window is scaled down, keeping
// its shape: EGL then draws into a pbuffer of the full size, each frame is shown scaled in the
// window, and pointer positions are scaled back, so the program sees the display it asked for. Without an X server (or with KV_HEADLESS=1) there is no window and
// EGL draws into a pbuffer of the same size. X input becomes screen and navigator events:
//   left button = touch contact 0, right button = contact 1, keys = keyboard events,
//   F1 = the menu gesture (swipe down), F2 = back, window close = exit,
//   unmapping / mapping the window = inactive / active.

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
};

struct kv_screen_window {
  kv_screen_context* ctx = nullptr;
  Window xid = 0;
  int format = 0;
  int usage = 0;
  int swapInterval = 1;
  int rotation = 0;
  int buffer[2] = {0, 0};
  int shown[2] = {0, 0};  // the window's size on the screen; smaller than buffer when scaled
  bool mapped = false;
  bool everMapped = false;
  std::set<unsigned long> keysDown;
};

namespace {

kv_screen_context* context = nullptr;

// Xlib's default handler ends the process on any protocol error; report it and go on.
int onXError(Display* x, XErrorEvent* e) {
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

bool scaled(const kv_screen_window* w) { return w->shown[0] != w->buffer[0] || w->shown[1] != w->buffer[1]; }

// Whether the portrait buffer of this display needs a scaled window (decided before EGL chooses
// its surface type, which the window's creation comes after).
bool displayNeedsScaling(const kv_screen_context* c) {
  const int portrait[2] = {std::min(c->display.size[0], c->display.size[1]), std::max(c->display.size[0], c->display.size[1])};
  int shown[2];
  fitToScreen(c, portrait, shown);
  return shown[0] != portrait[0] || shown[1] != portrait[1];
}

// A window position to the buffer's pixel.
int toBuffer(int v, int shown, int buffer) {
  return shown == buffer || shown <= 0 ? v : static_cast<int>(static_cast<long long>(v) * buffer / shown);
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
  const int bw = std::max(w->buffer[0], 1), bh = std::max(w->buffer[1], 1);
  switch (e.type) {
    case ButtonPress:
    case ButtonRelease: {
      if (!input || (e.xbutton.button != Button1 && e.xbutton.button != Button3)) return;
      const int id = e.xbutton.button == Button1 ? 0 : 1;
      kvplat::push(kvplat::touchEvent(e.type == ButtonPress ? SCREEN_EVENT_MTOUCH_TOUCH : SCREEN_EVENT_MTOUCH_RELEASE, id,
                                      clampTo(toBuffer(e.xbutton.x, w->shown[0], bw), 0, bw - 1),
                                      clampTo(toBuffer(e.xbutton.y, w->shown[1], bh), 0, bh - 1)));
      return;
    }
    case MotionNotify: {
      if (!input) return;
      const int x = clampTo(toBuffer(e.xmotion.x, w->shown[0], bw), 0, bw - 1);
      const int y = clampTo(toBuffer(e.xmotion.y, w->shown[1], bh), 0, bh - 1);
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

int xConnectionFd() { return context && context->x ? ConnectionNumber(context->x) : -1; }

void xPump() {
  if (!context || !context->x) return;
  Display* x = context->x;
  while (XPending(x) > 0) {
    XEvent e;
    XNextEvent(x, &e);
    if (context->window) translate(context->window, e);
  }
}

int windowRotation() { return context && context->window ? context->window->rotation : 0; }

// A scaled window: the frame in the pbuffer, read back and drawn into the window at its size.
void presentScaled() {
  kv_screen_window* w = context && context->x ? context->window : nullptr;
  if (!w || !w->xid || !scaled(w) || !w->mapped) return;
  Display* x = context->x;
  const int bw = w->buffer[0], bh = w->buffer[1], ww = w->shown[0], wh = w->shown[1];
  std::vector<unsigned char> rgba(static_cast<size_t>(bw) * static_cast<size_t>(bh) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, bw, bh, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  const int screen = DefaultScreen(x);
  auto* data = static_cast<char*>(std::malloc(static_cast<size_t>(ww) * static_cast<size_t>(wh) * 4));
  if (!data) return;
  XImage* image = XCreateImage(x, DefaultVisual(x, screen), static_cast<unsigned>(DefaultDepth(x, screen)), ZPixmap,
                               0, data, static_cast<unsigned>(ww), static_cast<unsigned>(wh), 32, 0);
  if (!image) {
    std::free(data);
    return;
  }
  // Each window pixel takes the buffer pixel at its centre; GL rows go bottom up.
  for (int y = 0; y < wh; ++y) {
    const int sy = bh - 1 - std::min(bh - 1, static_cast<int>((2LL * y + 1) * bh / (2LL * wh)));
    const unsigned char* row = &rgba[static_cast<size_t>(sy) * static_cast<size_t>(bw) * 4];
    for (int xx = 0; xx < ww; ++xx) {
      const unsigned char* p = row + 4 * std::min(bw - 1, static_cast<int>((2LL * xx + 1) * bw / (2LL * ww)));
      XPutPixel(image, xx, y, (static_cast<unsigned long>(p[0]) << 16) | (static_cast<unsigned long>(p[1]) << 8) | p[2]);
    }
  }
  XPutImage(x, w->xid, DefaultGC(x, screen), image, 0, 0, 0, 0, static_cast<unsigned>(ww), static_cast<unsigned>(wh));
  XDestroyImage(image);
  XFlush(x);
}

constexpr kvplat_backend X11_BACKEND = {&xConnectionFd, &xPump, &windowRotation, &kvplat_capture_viewport_png,
                                        &presentScaled};

}  // namespace

bool kvplat_headless() { return !context || !context->x; }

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
    c->deleteWindow = XInternAtom(c->x, "WM_DELETE_WINDOW", False);
    c->screenSize[0] = DisplayWidth(c->x, DefaultScreen(c->x));
    c->screenSize[1] = DisplayHeight(c->x, DefaultScreen(c->x));
    if (displayNeedsScaling(c)) {
      std::fprintf(stderr, "the %dx%d display is larger than the %dx%d screen: the window is scaled down to fit\n",
                   c->display.size[0], c->display.size[1], c->screenSize[0], c->screenSize[1]);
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
    if (ctx->x && ctx->window->xid) XDestroyWindow(ctx->x, ctx->window->xid);
    delete ctx->window;
  }
  if (ctx->x) XCloseDisplay(ctx->x);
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
    XStoreName(ctx->x, w->xid, "Velmarch");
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
  // A fixed size: the drawing keeps the viewport of its first frame.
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
    std::string res = "velmarch";
    std::string cls = "Velmarch";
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

EGLint kvplat_egl_surface_type() {
  return kvplat_headless() || displayNeedsScaling(context) ? EGL_PBUFFER_BIT : EGL_WINDOW_BIT;
}

EGLSurface kvplat_egl_create_surface(EGLDisplay display, EGLConfig config, screen_window_t window) {
  if (!window) return EGL_NO_SURFACE;
  if (window->ctx->x && !scaled(window)) {
    return eglCreateWindowSurface(display, config, static_cast<EGLNativeWindowType>(window->xid), nullptr);
  }
  const EGLint attributes[] = {EGL_WIDTH, window->buffer[0], EGL_HEIGHT, window->buffer[1], EGL_NONE};
  return eglCreatePbufferSurface(display, config, attributes);
}
