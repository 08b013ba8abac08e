#pragma once
// What a backend of the platform stand-in provides. The rest of this folder (the event queue,
// script, clock, capture timing, trace, settings, loopback guard and the navigator, keyboard,
// network, device, locale, sensor and payment services) is backend-free; a backend adds the
// window, its input and the drawing surface. native/platform/x11/ is the backend over X11 and
// EGL; another is written from this file alone:
//
//   - every window call of screen.h: screen_create_context, screen_destroy_context,
//     screen_create_window, screen_set_window_property_iv, screen_get_window_property_iv and _pv,
//     screen_get_display_property_iv and _pv, screen_create_window_buffers,
//     screen_create_window_group, screen_request_events, screen_stop_events, and the event
//     readers screen_get_domain, screen_event_get_event, screen_get_event_property_iv
//     (window events reach the queue as kvplat::pointerEvent, touchEvent, keyEvent and
//     navigatorEvent, State.h);
//   - its own header for the entry point's drawing surface (the X11 one: EGL display, surface
//     type and surface, and whether it runs off screen);
//   - the table below, installed with kvplat_set_backend while its context exists (from
//     screen_create_context until screen_destroy_context).

#include <string>

struct kvplat_backend {
  // A descriptor that becomes readable when window events wait; -1 when there is none.
  int (*eventFd)();
  // Moves the window events that wait into the queue (kvplat::push); never blocks.
  void (*pump)();
  // The angle last stored as the window's rotation; 0 without a window.
  int (*windowRotation)();
  // Writes the back buffer's viewport as an RGB PNG (rows top first) just before the swap;
  // false on failure.
  bool (*capture)(const std::string& path);
  // Just before each swap, after any capture: finishes the frame in the window (the black bars
  // around a picture fitted into a window of another shape; a frame drawn at full size for a
  // capture, shown at the window's size); may be null.
  void (*present)();
  // As each frame begins (the frame number is known, and the captures due in it): where it is
  // drawn, the viewport fitting the display into the window; may be null.
  void (*beginFrame)();
  // A rectangle of the display's pixels (x, y from the bottom, width, height) to the pixels of
  // the surface the frame is drawn on, in place (for scissor boxes); null when they are the same.
  void (*toSurface)(int rect[4]);
};

// Null (the start, and after the backend's context is gone): no window, no window events.
void kvplat_set_backend(const kvplat_backend* backend);
const kvplat_backend* kvplat_current_backend();
