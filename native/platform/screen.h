/*
 * Gives the program a context, one window on an emulated display, and the input events that reach
 * it through the bps queue. The context comes first, then its window, then the window's properties
 * and buffers. The context owns both window and display, so destroying it ends those handles too.
 * Calls returning int give 0 or -1, except screen_get_domain, which gives the domain number.
 */
#pragma once
// The screen library: a context, one window on an emulated display, and input events.

#include "native/platform/bps.h"

struct kv_screen_context;
struct kv_screen_window;
struct kv_screen_display;
struct kv_screen_event;
typedef kv_screen_context* screen_context_t;
typedef kv_screen_window* screen_window_t;
typedef kv_screen_display* screen_display_t;
typedef kv_screen_event* screen_event_t;

typedef struct {
  int width;
  int height;
  int refresh;
} screen_display_mode_t;

enum {
  // Event properties.
  SCREEN_PROPERTY_TYPE = 1,
  SCREEN_PROPERTY_BUTTONS = 2,
  SCREEN_PROPERTY_SOURCE_POSITION = 3,
  SCREEN_PROPERTY_TOUCH_ID = 4,
  SCREEN_PROPERTY_KEY_SYM = 5,
  SCREEN_PROPERTY_KEY_FLAGS = 6,
  // Window and display properties.
  SCREEN_PROPERTY_FORMAT = 10,
  SCREEN_PROPERTY_USAGE = 11,
  SCREEN_PROPERTY_SWAP_INTERVAL = 12,
  SCREEN_PROPERTY_DISPLAY = 13,
  SCREEN_PROPERTY_SIZE = 14,
  SCREEN_PROPERTY_MODE = 15,
  SCREEN_PROPERTY_BUFFER_SIZE = 16,
  SCREEN_PROPERTY_PHYSICAL_SIZE = 17,
  SCREEN_PROPERTY_ROTATION = 18,
};

enum { SCREEN_FORMAT_RGBX8888 = 9 };
enum { SCREEN_USAGE_OPENGL_ES1 = 0x010, SCREEN_USAGE_ROTATION = 0x200 };

enum {
  SCREEN_EVENT_POINTER = 6,
  SCREEN_EVENT_KEYBOARD = 7,
  SCREEN_EVENT_MTOUCH_TOUCH = 100,
  SCREEN_EVENT_MTOUCH_MOVE = 101,
  SCREEN_EVENT_MTOUCH_RELEASE = 102,
};

// A first press carries 1, a repeat of a held key 3 (both bits), a release 0.
enum { KEY_DOWN = 0x01, KEY_REPEAT = 0x02 };

// Key symbols of the tablet's keyboard.
enum {
  // X keysyms 0xFF00 to 0xFFFF keep their low byte under 0xF000: Return, 0xFF0D, arrives as
  // 0xF00D.
  KEYCODE_BACKSPACE = 0xF008,
  KEYCODE_RETURN = 0xF00D,
  KEYCODE_ESCAPE = 0xF01B,
  KEYCODE_LEFT = 0xF051,
  KEYCODE_UP = 0xF052,
  KEYCODE_RIGHT = 0xF053,
  KEYCODE_DOWN = 0xF054,
  KEYCODE_DELETE = 0xF0FF,
};

int screen_create_context(screen_context_t* ctx, int flags);
int screen_destroy_context(screen_context_t ctx);
int screen_create_window(screen_window_t* win, screen_context_t ctx);
// BUFFER_SIZE reads two ints, both above zero; ROTATION accepts 0, 90, 180 or 270 and turns
// nothing.
int screen_set_window_property_iv(screen_window_t win, int property, const int* value);
int screen_get_window_property_iv(screen_window_t win, int property, int* value);
int screen_get_window_property_pv(screen_window_t win, int property, void** value);
int screen_get_display_property_iv(screen_display_t display, int property, int* value);
// MODE fills a whole screen_display_mode_t at value, so pass that struct's address cast to void**.
int screen_get_display_property_pv(screen_display_t display, int property, void** value);
// Maps the window and waits for it through at most 200 polls of 10 ms; count must be at least 1.
int screen_create_window_buffers(screen_window_t win, int count);
int screen_create_window_group(screen_window_t win, const char* name);
int screen_request_events(screen_context_t ctx);
int screen_stop_events(screen_context_t ctx);
int screen_get_domain();
// The screen event carried by an event of the screen domain (null for other domains).
screen_event_t screen_event_get_event(bps_event_t* event);
int screen_get_event_property_iv(screen_event_t event, int property, int* value);
