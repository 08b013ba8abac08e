#pragma once
// The navigator: the window's life (active, inactive, exit), gestures, orientation and links.

#include "native/platform/bps.h"

enum {
  NAVIGATOR_EXIT = 2,
  NAVIGATOR_WINDOW_STATE = 3,
  NAVIGATOR_SWIPE_DOWN = 4,
  NAVIGATOR_SWIPE_START = 5,
  NAVIGATOR_LOW_MEMORY = 6,
  NAVIGATOR_ORIENTATION_CHECK = 7,
  NAVIGATOR_ORIENTATION = 8,
  NAVIGATOR_BACK = 9,
  NAVIGATOR_WINDOW_ACTIVE = 10,
  NAVIGATOR_WINDOW_INACTIVE = 11,
};

int navigator_request_events(int flags);
int navigator_get_domain();
// Opens an http: or https: link with the desktop's opener (xdg-open, never through a shell), or
// only records it (the default in tests). Other schemes are refused. err, when given, is set null.
int navigator_invoke(const char* uri, char** err);
int navigator_event_get_orientation_angle(bps_event_t* event);
int navigator_orientation_check_response(bps_event_t* event, bool will_rotate);
int navigator_done_orientation(bps_event_t* event);
