#pragma once
// Shared state of the platform layer's files (not part of its interface).

#include <cstdint>
#include <deque>
#include <string>

#include "native/platform/bps.h"
#include "native/platform/screen.h"

struct kv_screen_event {
  int type = 0;
  int buttons = 0;
  int pos[2] = {0, 0};
  int touch_id = 0;
  int key_sym = 0;
  int key_flags = 0;
};

struct bps_event {
  int domain = 0;
  unsigned code = 0;
  kv_screen_event screen;
  int angle = 0;
  // Scripted orientation: sent only when the program answered the check with true.
  bool ifRotating = false;
};

namespace kvplat {

enum Domain { SCREEN_DOMAIN = 1, NAVIGATOR_DOMAIN = 2, SENSOR_DOMAIN = 3, PAYMENT_DOMAIN = 4 };

bps_event navigatorEvent(unsigned code, int angle = 0);
bps_event touchEvent(int type, int id, int x, int y);
bps_event pointerEvent(int x, int y, int buttons);
bps_event keyEvent(int sym, int flags);

// The event queue, main thread only.
void push(const bps_event& e);

// Frames started so far (the frame about to run when no event waits is this number).
int64_t framesStarted();
// The frame running now, or, between frames, the one about to run.
int64_t currentFrame();
bool scripted();

// Script (HostScript.cpp): loads KV_SCRIPT; moves every line due at or before frame into the queue.
void scriptLoad();
// Delivers the lines due by this frame; true when any was delivered.
bool scriptDeliverDue(int64_t frame);
// Delivers the next line whatever its frame (used while paused); true when one was delivered.
bool scriptDeliverNext();
bool scriptFinished();
int64_t scriptLastFrame();
void scriptClear();

// Captures requested by the script for a frame (HostCapture.cpp).
void captureRequest(int64_t frame, const std::string& file);
void captureClear();
// Whether the frame has a capture due (the script's or KV_CAPTURE_AT's), not yet taken.
bool captureDue(int64_t frame);

// Virtual clock adjustments (HostClock.cpp).
void clockAdvance(int64_t ms);
void clockSet(int64_t ms);
void clockReset();

// Network answer override from the script (NetStatus.cpp).
void netAvailableOverride(int value);  // -1 none
// The keyboard's state and counts back to the start (VirtualKeyboard.cpp).
void keyboardReset();
// The small services back to the start: keyboard, network override, recorded links (Navigator.cpp).
void servicesReset();
// A copy of the text that lives for the whole run, for the services' C strings (DeviceInfo.cpp).
const char* keep(const std::string& s);

// The backend's event source (backend.h): its descriptor (-1 none), pumping its events into the
// queue, and the capture of the back buffer (false without a backend).
int backendEventFd();
void backendPump();
bool backendCapture(const std::string& path);
void backendPresent();
void backendBeginFrame();

// The orientation check's answer, to decide whether the script sends the orientation event.
void noteOrientationAnswer(bool willRotate);
bool lastOrientationAnswer();

bool settingTruthy(const char* name);
std::string outPath(const std::string& file);

}  // namespace kvplat
