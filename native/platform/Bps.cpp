// The event service: one FIFO fed, in this order, by signals (SIGINT/SIGTERM become a navigator
// exit), the X connection, and the script at frame boundaries. An empty return of a poll means a
// frame runs next; those returns number the frames, so a scripted run is deterministic.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <deque>

#include "native/platform/State.h"
#include "native/platform/host.h"
#include "native/platform/navigator.h"

namespace {

std::deque<bps_event> queue;
bps_event current;  // the event handed out last; valid until the next call
int signalPipe[2] = {-1, -1};
std::atomic<int64_t> frames{0};  // empty returns so far; the clock reads it on any thread
bool exitSent = false;
std::atomic<bool> inFrame{false};  // between an empty return and the next call
bool initialized = false;
struct timespec nextTick = {0, 0};

void onSignal(int) {
  const char b = 1;
  // Async-signal-safe: only write; the byte becomes an exit event in the main thread.
  ssize_t rc = write(signalPipe[1], &b, 1);
  (void)rc;
}

void drainSignals() {
  if (signalPipe[0] < 0) return;
  char buf[16];
  bool got = false;
  while (read(signalPipe[0], buf, sizeof buf) > 0) got = true;
  if (got) kvplat::push(kvplat::navigatorEvent(NAVIGATOR_EXIT));
}

void sendExitOnce() {
  if (exitSent) return;
  exitSent = true;
  kvplat::push(kvplat::navigatorEvent(NAVIGATOR_EXIT));
}

int framePace() {
  int fallback = kvplat::scripted() || kvplat_virtual_clock() ? 0 : 30;
  return kvplat_setting_int("KV_FPS", fallback);
}

// Interactive runs sleep to the swap interval's pace, since Mesa here does not honour it.
void pace() {
  const int fps = framePace();
  if (fps <= 0) return;
  const long period = 1000000000L / fps;
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  if (nextTick.tv_sec == 0 && nextTick.tv_nsec == 0) nextTick = now;
  nextTick.tv_nsec += period;
  while (nextTick.tv_nsec >= 1000000000L) {
    nextTick.tv_nsec -= 1000000000L;
    ++nextTick.tv_sec;
  }
  // After a long stall, start afresh instead of running frames back to back.
  const long behind = (now.tv_sec - nextTick.tv_sec) * 1000000000L + (now.tv_nsec - nextTick.tv_nsec);
  if (behind > 4 * period) {
    nextTick = now;
    return;
  }
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &nextTick, nullptr) == EINTR) {
  }
}

// Tests that drive the window from outside see each touch and key as the program takes it.
void traceInput(const bps_event& e) {
  if (e.domain != kvplat::SCREEN_DOMAIN || kvplat_setting("KV_TRACE_FRAMES") != "1") return;
  const auto& s = e.screen;
  const std::string at = std::to_string(s.touch_id) + " " + std::to_string(s.pos[0]) + " " + std::to_string(s.pos[1]);
  switch (s.type) {
    case SCREEN_EVENT_MTOUCH_TOUCH: kvplat_trace("input", "down " + at); break;
    case SCREEN_EVENT_MTOUCH_RELEASE: kvplat_trace("input", "up " + at); break;
    case SCREEN_EVENT_KEYBOARD: kvplat_trace("input", "key " + std::to_string(s.key_sym) + " " + std::to_string(s.key_flags)); break;
    default: break;
  }
}

bool pop(bps_event_t** event) {
  while (!queue.empty()) {
    current = queue.front();
    queue.pop_front();
    if (current.ifRotating && !kvplat::lastOrientationAnswer()) continue;
    *event = &current;
    traceInput(current);
    return true;
  }
  return false;
}

void gatherOutside() {
  drainSignals();
  kvplat::backendPump();
}

}  // namespace

namespace kvplat {

bps_event navigatorEvent(unsigned code, int angle) {
  bps_event e;
  e.domain = NAVIGATOR_DOMAIN;
  e.code = code;
  e.angle = angle;
  return e;
}

bps_event touchEvent(int type, int id, int x, int y) {
  bps_event e;
  e.domain = SCREEN_DOMAIN;
  e.screen.type = type;
  e.screen.touch_id = id;
  e.screen.pos[0] = x;
  e.screen.pos[1] = y;
  return e;
}

bps_event pointerEvent(int x, int y, int buttons) {
  bps_event e = touchEvent(SCREEN_EVENT_POINTER, 0, x, y);
  e.screen.buttons = buttons;
  return e;
}

bps_event keyEvent(int sym, int flags) {
  bps_event e;
  e.domain = SCREEN_DOMAIN;
  e.screen.type = SCREEN_EVENT_KEYBOARD;
  e.screen.key_sym = sym;
  e.screen.key_flags = flags;
  return e;
}

void push(const bps_event& e) { queue.push_back(e); }

int64_t framesStarted() { return frames; }

int64_t currentFrame() { return inFrame ? frames.load() - 1 : frames.load(); }

}  // namespace kvplat

int64_t kvplat_frame() { return frames - 1; }

int bps_initialize() {
  if (initialized) return BPS_SUCCESS;
  initialized = true;
  queue.clear();
  frames = 0;
  inFrame = false;
  exitSent = false;
  nextTick = {0, 0};
  if (pipe2(signalPipe, O_NONBLOCK | O_CLOEXEC) == 0) {
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
  }
  kvplat::clockReset();
  kvplat::scriptLoad();
  return BPS_SUCCESS;
}

int bps_shutdown() {
  if (!initialized) return BPS_SUCCESS;
  initialized = false;
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  for (int& fd : signalPipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  queue.clear();
  kvplat::scriptClear();
  kvplat::captureClear();
  return BPS_SUCCESS;
}

int bps_get_event(bps_event_t** event, int timeout_ms) {
  if (!event) return BPS_FAILURE;
  inFrame = false;
  *event = nullptr;
  if (timeout_ms == 0) {
    gatherOutside();
    if (pop(event)) return BPS_SUCCESS;
    if (kvplat::scriptDeliverDue(frames) && pop(event)) return BPS_SUCCESS;
    const int maxFrames = kvplat_setting_int("KV_MAX_FRAMES", -1);
    const bool scriptDone = kvplat::scripted() && kvplat::scriptFinished() &&
                            frames > kvplat::scriptLastFrame() + 1 && kvplat_setting("KV_SCRIPT_END", "exit") == "exit";
    if ((maxFrames >= 0 && frames >= maxFrames) || scriptDone) {
      sendExitOnce();
      if (pop(event)) return BPS_SUCCESS;
    }
    pace();
    ++frames;
    inFrame = true;
    // Tests that drive the window from outside count frames on the trace.
    if (kvplat_setting("KV_TRACE_FRAMES") == "1") kvplat_trace("frame", "");
    kvplat::backendBeginFrame();
    return BPS_SUCCESS;
  }
  // Wait until an event exists. Script lines come at once: frames do not advance while waiting.
  for (;;) {
    gatherOutside();
    if (pop(event)) return BPS_SUCCESS;
    if (kvplat::scriptDeliverNext() && pop(event)) return BPS_SUCCESS;
    struct pollfd fds[2];
    int n = 0;
    if (signalPipe[0] >= 0) fds[n++] = {signalPipe[0], POLLIN, 0};
    const int windowFd = kvplat::backendEventFd();
    if (windowFd >= 0) fds[n++] = {windowFd, POLLIN, 0};
    if (n == 0) return BPS_FAILURE;  // nothing could ever arrive
    int rc = poll(fds, static_cast<nfds_t>(n), timeout_ms < 0 ? -1 : timeout_ms);
    if (rc == 0) return BPS_SUCCESS;  // timed out: no event
    if (rc < 0 && errno != EINTR) return BPS_FAILURE;
  }
}

int bps_event_get_domain(bps_event_t* event) { return event ? event->domain : 0; }

unsigned bps_event_get_code(bps_event_t* event) { return event ? event->code : 0; }

void kvplat_note_paused(bool paused) { kvplat_trace(paused ? "pause" : "resume", ""); }
