#pragma once
// The backend over X11 and EGL (see native/platform/backend.h): with DISPLAY (and without
// KV_HEADLESS=1) a window on the X server, otherwise Mesa's surfaceless platform with a pbuffer
// of the window's size. It installs itself as the backend from screen_create_context.

#include <EGL/egl.h>

#include <string>

#include "native/platform/screen.h"

// EGL over the layer's display: the X connection, or Mesa's surfaceless platform off screen.
EGLDisplay kvplat_egl_display();
// The surface type to ask of eglChooseConfig: window on X, pbuffer off screen.
EGLint kvplat_egl_surface_type();
// The window's surface: an X window surface, or a pbuffer of the window's buffer size.
EGLSurface kvplat_egl_create_surface(EGLDisplay display, EGLConfig config, screen_window_t window);
bool kvplat_headless();
// The window's connection to the X server is gone: the frame must not be swapped (Mesa's swap
// over a broken connection never returns). Reads the connection first, so a kill that came
// during the frame is seen now.
bool kvplat_surface_lost();

// Writes the current GL back buffer (RGB, rows top first) to a PNG file; false on failure.
bool kvplat_capture_png(const std::string& path, int width, int height);
// The same over the current viewport (the backend's capture).
bool kvplat_capture_viewport_png(const std::string& path);

namespace kvplat {
// X keysym to the tablet's key symbol: function keys 0xFFxx become 0xF0xx (keypad Enter is
// Return), printable Latin passes as it is.
int translateKeysym(unsigned long keysym);
}  // namespace kvplat
