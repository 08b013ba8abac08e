#pragma once
// What the entry point and the natives need of this platform beyond the tablet's calls: the test
// harness (frames, capture, faults, trace, virtual clock) and the loopback guard. What a backend
// adds (the window and its drawing surface) is in backend.h. Every test feature is off unless its environment variable asks for it:
//   KV_HEADLESS=1            draw into an off-screen pbuffer even when DISPLAY is set
//   KV_DISPLAY_SIZE=WxH      emulated display in pixels (default 1024x600)
//   KV_DISPLAY_MM=WxH        its physical size in millimetres (default 153x90)
//   KV_SCRIPT=file           scripted events at frame numbers (see HostScript.cpp)
//   KV_INPUT=script          ignore X input (window close still works)
//   KV_MAX_FRAMES=N          exit after N frames
//   KV_SYNC_THREADS=1        each frame first waits (at most 30 s of wall time) until no worker
//                            thread runs, the HTTP worker's exchanges included, so that their
//                            answers are handled on a fixed frame
//   KV_FPS=N                 frame pace; 0 unpaced (default 30, 0 when scripted)
//   KV_OUT_DIR=dir           where captures go; KV_CAPTURE_AT=1,5,9 captures those frames
//   KV_FAIL=name[,name]      make the named checked start-up calls (and "fsync", every file sync) fail
//   KV_TRACE=file            trace of screens (entered, shown), saves, links, keyboard, rotation,
//                            pause and captures, and the game's lines of play
//   KV_TRACE_FRAMES=1        also a "frame" line as each frame starts, an "input" line a touch or key
//   KV_RANDOM_SEED=N         the random draws start from this seed, not from the clock
//   KV_CLOCK=virtual[:start_ms[:ms_per_frame]]   time from the frame counter
//   KV_NET_GUARD=1           only loopback destinations; links are only recorded (any value but
//                            empty, 0, false, no or off, in any case, turns it on)
//   KV_INVOKE=xdg-open|log|none                  how links open
//   KV_LANG, KV_DEVICE_MODEL, KV_DEVICE_OS, KV_DEVICE_OS_VERSION, KV_HWADDR, KV_NET_AVAILABLE,
//   KV_SENSOR                device answers

#include <sys/time.h>
#include <time.h>

#include <cstdint>
#include <string>
#include <vector>

// True when KV_FAIL names this checked start-up call.
bool kvplat_fault(const char* name);

// The program's name (the window's class) and title, set by the entry point before the window is
// made; both "program" until then. The texts are copied.
void kvplat_set_program_name(const char* name, const char* title);
const char* kvplat_program_name();
const char* kvplat_program_title();

// Frames: the number of the frame running now (0-based; -1 before the first).
int64_t kvplat_frame();
// Called just before the buffer swap: captures the frame when one is due (through the backend).
void kvplat_before_swap();
// A rectangle of the display's pixels (x, y from the bottom, width, height) to the pixels of the
// surface the frame is drawn on, in place: a scissor box for a window that shows the display
// scaled or with bars. Unchanged off screen and in a window of the display's size.
void kvplat_to_surface(int rect[4]);

// The pause the program is in, as the layer saw it (for the trace and the -1 wait).
void kvplat_note_paused(bool paused);

// Trace lines "<frame> <what> <details>"; any thread.
void kvplat_trace(const char* what, const std::string& details);
// True when there is a trace to write (KV_TRACE set): callers skip composing lines otherwise.
bool kvplat_tracing();

// The virtual clock, when KV_CLOCK asks for it: gettimeofday's form.
bool kvplat_virtual_clock();
int kvplat_virtual_gettimeofday(struct timeval* now);
int kvplat_virtual_clock_gettime(struct timespec* now);

// The loopback guard (KV_NET_GUARD on): destinations other than 127.0.0.0/8, ::1 and localhost
// are refused before anything is resolved or sent.
bool kvplat_net_guard();
bool kvplat_host_is_loopback(const std::string& host);
bool kvplat_ipv4_is_loopback(uint32_t address_host_order);

// The angle last stored as the window's rotation (0 without a window).
int kvplat_window_rotation();

// Links given to navigator_invoke, in order.
std::vector<std::string> kvplat_invoked_links();

// Reads an environment setting; fallback when unset or empty.
std::string kvplat_setting(const char* name, const char* fallback = "");
int kvplat_setting_int(const char* name, int fallback);
