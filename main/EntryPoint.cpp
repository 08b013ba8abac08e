/*
 * Runs the program from argument check to exit status: kv_main prepares the sandbox, locks the
 * data folder, then goes through startup, loop and shutdown. These share one State with the
 * window, the EGL handles and the collected input. The loop turns waiting events into input state
 * and draws a frame once the queue is empty; runFrame hands that input to the application before
 * its update and draw. A pause blocks inside the event handler, so no frame runs until the window
 * is active again.
 */
#include "main/EntryPoint.h"

#include <EGL/egl.h>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "framework/core/Application.h"
#include "framework/core/ActivityTransition.h"
#include "framework/core/Platform.h"
#include "framework/util/MathUtils.h"
#include "main/CommandLine.h"
#include "main/Hooks.h"
#include "main/Input.h"
#include "native/Sandbox.h"
#include "native/Services.h"
#include "native/Threads.h"
#include "native/Time.h"
#include "native/platform/bps.h"
#include "native/platform/host.h"
#include "native/platform/navigator.h"
#include "native/platform/paymentservice.h"
#include "native/platform/screen.h"
#include "native/platform/sensor.h"
#include "native/platform/x11/x11.h"

namespace {

// Filled by startup and taken down by shutdown. The defaults matter, because shutdown also runs
// after a start-up that threw half way and then meets the fields that were not reached.
struct State {
  bool paused = false;
  screen_context_t screenContext = nullptr;
  EGLSurface surface = EGL_NO_SURFACE;
  EGLContext context = EGL_NO_CONTEXT;
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLConfig config = nullptr;
  screen_window_t window = nullptr;
  screen_display_t screenDisplay = nullptr;
  int32_t density = 170;
  int32_t shortSide = 0;
  int32_t longSide = 0;
  kv_InputState input;
  // Both stay -1 until the end of startup; the loop compares them with an event's domain to choose
  // the handler.
  int screenDomain = -1;
  int navigatorDomain = -1;
};

State state;
char windowGroupName[16];

// Declared here for kv_main, which stands before the definition.
void loop();

// The name is both the text printed and the key by which KV_FAIL forces a failure. The call being
// checked has already run by then, so a forced failure comes after the real call. Abort skips
// shutdown and need not flush stdio, hence the explicit flush.
void check(bool ok, const char* name) {
  if (ok && !kvplat_fault(name)) return;
  std::printf("assertion failed %s\n", name);
  std::fflush(stdout);
  std::abort();
}

// Input goes to the platform's application.
class ApplicationSink : public kv_InputState::Sink {
 public:
  void keyPressed(int32_t key) override {
    // The application is looked up for each event, so input arriving while there is none is
    // dropped.
    if (kivo_Application* a = kivo_Platform::application.get()) a->keyPressed(key);
  }
  void keyReleased(int32_t key) override {
    if (kivo_Application* a = kivo_Platform::application.get()) a->keyReleased(key);
  }
  void dispatchInput(int32_t previousMask, int32_t mask, Array<int32_t>* xs, Array<int32_t>* ys) override {
    if (kivo_Application* a = kivo_Platform::application.get()) a->dispatchInput(previousMask, mask, xs, ys);
  }
};

void handleScreenEvent(bps_event_t* event) {
  screen_event_t se = screen_event_get_event(event);
  int type = 0;
  screen_get_event_property_iv(se, SCREEN_PROPERTY_TYPE, &type);
  int pos[2] = {0, 0};
  switch (type) {
    case SCREEN_EVENT_POINTER: {
      int buttons = 0;
      screen_get_event_property_iv(se, SCREEN_PROPERTY_BUTTONS, &buttons);
      screen_get_event_property_iv(se, SCREEN_PROPERTY_SOURCE_POSITION, pos);
      state.input.pointer(pos[0], pos[1], buttons);
      break;
    }
    case SCREEN_EVENT_MTOUCH_TOUCH:
    case SCREEN_EVENT_MTOUCH_MOVE:
    case SCREEN_EVENT_MTOUCH_RELEASE: {
      int id = 0;
      screen_get_event_property_iv(se, SCREEN_PROPERTY_TOUCH_ID, &id);
      screen_get_event_property_iv(se, SCREEN_PROPERTY_SOURCE_POSITION, pos);
      // Touch and move both count as down; a move for a contact not yet known therefore starts it.
      state.input.touch(id, pos[0], pos[1], type != SCREEN_EVENT_MTOUCH_RELEASE);
      break;
    }
    case SCREEN_EVENT_KEYBOARD: {
      int sym = 0, flags = 0;
      screen_get_event_property_iv(se, SCREEN_PROPERTY_KEY_SYM, &sym);
      screen_get_event_property_iv(se, SCREEN_PROPERTY_KEY_FLAGS, &flags);
      state.input.keyboard(sym, flags);
      break;
    }
    default:
      break;
  }
}

// Paused: events are discarded until the window is active again. An exit still ends the program
// (shutdown then runs), and only the navigator's window-active event resumes it.
void pauseAndWait() {
  kv_app_pause();
  for (;;) {
    bps_event_t* event = nullptr;
    // The timeout of -1 blocks until an event comes, so a paused program uses no processor time.
    if (bps_get_event(&event, -1) != BPS_SUCCESS) {
      kv_loop_set_running(false);  // nothing can ever wake the program
      return;
    }
    if (!event || bps_event_get_domain(event) != state.navigatorDomain) continue;
    const unsigned code = bps_event_get_code(event);
    if (code == NAVIGATOR_EXIT) {
      kv_loop_set_running(false);
      // Returns without resuming: the paused flag stays set, and the kv_app_pause at the head of
      // shutdown then does nothing, so the application is not paused twice.
      return;
    }
    if (code == NAVIGATOR_WINDOW_ACTIVE) break;
  }
  kv_app_resume();
}

void handleNavigatorEvent(bps_event_t* event) {
  switch (bps_event_get_code(event)) {
    case NAVIGATOR_EXIT:
      kv_loop_set_running(false);
      break;
    case NAVIGATOR_SWIPE_DOWN:
      // Sets the swipe-down key bit; deliverKeys clears it again, as no event reports the end of a
      // gesture.
      state.input.setKey(1);
      break;
    case NAVIGATOR_ORIENTATION_CHECK:
      navigator_orientation_check_response(event, true);
      break;
    case NAVIGATOR_ORIENTATION: {
      const int angle = navigator_event_get_orientation_angle(event);
      // The window is turned before the navigator is told that the rotation is done.
      screen_set_window_property_iv(state.window, SCREEN_PROPERTY_ROTATION, &angle);
      navigator_done_orientation(event);
      break;
    }
    case NAVIGATOR_BACK:
      state.input.setKey(2);
      break;
    case NAVIGATOR_WINDOW_INACTIVE:
      // Does not return until the window is active again or the program is to end.
      pauseAndWait();
      break;
    default:
      break;
  }
}

// A "shown" trace line in the frame a screen's fade-in ends: from then on it takes input.
void traceFadeEnd(kivo_Application* a) {
  // Remembers whether a transition was the activity in the last traced frame. The line is written
  // when that was so and now a different, non-null activity stands there.
  static bool fading = false;
  if (!kvplat_tracing()) return;
  const bool now = dynamic_cast<kivo_ActivityTransition*>(a->activity.get()) != nullptr;
  if (fading && !now && a->activity) kvplat_trace("shown", a->activity->getClass()->name());
  fading = now;
}

// The order is part of the behaviour: sound, posted work, keys, touches, update, draw, swap. Input
// is delivered before update, so the frame drawn already reflects it.
void runFrame() {
  static ApplicationSink sink;
  // Test mode: worker threads finish before the frame, so their results land deterministically.
  if (kvplat_setting("KV_SYNC_THREADS") == "1" && !native_threads_wait_idle(30000)) {
    kvplat_trace("threads", "still running after 30 s");
  }
  kv_hook_sound_update();
  kivo_Platform::runPosted();
  state.input.deliverKeys(sink);
  state.input.deliverTouches(sink);
  if (kivo_Application* a = kivo_Platform::application.get()) {
    a->update();
    traceFadeEnd(a);
    a->draw();
  }
  kvplat_before_swap();
  // With the surface lost only the swap is left out; update and draw have still run.
  if (!kvplat_surface_lost()) eglSwapBuffers(state.display, state.surface);
}

// The steps build on each other: display, configuration and context, then the window and its
// buffers, then the surface, which must be current before the framework creates its drawing
// objects. The application's onCreate comes after all of these. A failed check aborts the program,
// while a throw goes to kv_main.
void startup() {
  // 1.
  screen_create_context(&state.screenContext, 0);
  bps_initialize();
  state.surface = EGL_NO_SURFACE;
  state.context = EGL_NO_CONTEXT;
  state.display = EGL_NO_DISPLAY;
  // 2.-6. EGL over the layer's display (X, or off screen).
  state.display = kvplat_egl_display();
  check(state.display != EGL_NO_DISPLAY, "eglGetDisplay");
  eglInitialize(state.display, nullptr, nullptr);
  // eglGetError reports on the latest EGL call of this thread, so it has to be asked before
  // another EGL call is made.
  check(eglGetError() == EGL_SUCCESS, "eglInitialize");
  eglBindAPI(EGL_OPENGL_ES_API);
  // Pairs of name and value, ended by EGL_NONE. The sizes are minimums, so the chosen
  // configuration may have more bits.
  const EGLint attributes[] = {EGL_RED_SIZE,     8, EGL_GREEN_SIZE,      8, EGL_BLUE_SIZE,          8,
                               EGL_DEPTH_SIZE,   8, EGL_SURFACE_TYPE,    kvplat_egl_surface_type(),
                               EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT,   EGL_NONE};
  EGLint configs = 0;
  const EGLBoolean chosen = eglChooseConfig(state.display, attributes, &state.config, 1, &configs);
  // No configuration is a failure too: the config would be used uninitialised.
  check(chosen && eglGetError() == EGL_SUCCESS && configs >= 1, "eglChooseConfig");
  state.context = eglCreateContext(state.display, state.config, EGL_NO_CONTEXT, nullptr);
  check(eglGetError() == EGL_SUCCESS && state.context != EGL_NO_CONTEXT, "eglCreateContext");
  // 7.-8. The window.
  check(screen_create_window(&state.window, state.screenContext) == 0, "screen_create_window");
  const int format = SCREEN_FORMAT_RGBX8888;
  check(screen_set_window_property_iv(state.window, SCREEN_PROPERTY_FORMAT, &format) == 0, "SCREEN_PROPERTY_FORMAT");
  const int usage = SCREEN_USAGE_OPENGL_ES1 | SCREEN_USAGE_ROTATION;
  check(screen_set_window_property_iv(state.window, SCREEN_PROPERTY_USAGE, &usage) == 0, "SCREEN_PROPERTY_USAGE");
  // Shows a frame at every second display refresh: on a 60 Hz display that is at most 30 frames a
  // second. The same value goes to eglSwapInterval below.
  const int interval = 2;
  check(screen_set_window_property_iv(state.window, SCREEN_PROPERTY_SWAP_INTERVAL, &interval) == 0,
        "SCREEN_PROPERTY_SWAP_INTERVAL");
  // 9.
  const char* orientation = std::getenv("ORIENTATION");
  // An unset ORIENTATION, or one that does not start with a number, gives an angle of 0.
  const int angle = orientation ? std::atoi(orientation) : 0;
  // 10.
  void* displayHandle = nullptr;
  check(screen_get_window_property_pv(state.window, SCREEN_PROPERTY_DISPLAY, &displayHandle) == 0,
        "SCREEN_PROPERTY_DISPLAY");
  state.screenDisplay = static_cast<screen_display_t>(displayHandle);
  int size[2] = {0, 0};
  check(screen_get_display_property_iv(state.screenDisplay, SCREEN_PROPERTY_SIZE, size) == 0, "SCREEN_PROPERTY_SIZE");
  screen_display_mode_t mode;
  check(screen_get_display_property_pv(state.screenDisplay, SCREEN_PROPERTY_MODE, reinterpret_cast<void**>(&mode)) == 0,
        "SCREEN_PROPERTY_MODE");
  int buffer[2] = {0, 0};
  check(screen_get_window_property_iv(state.window, SCREEN_PROPERTY_BUFFER_SIZE, buffer) == 0,
        "SCREEN_PROPERTY_BUFFER_SIZE");
  int physical[2] = {0, 0};
  check(screen_get_display_property_iv(state.screenDisplay, SCREEN_PROPERTY_PHYSICAL_SIZE, physical) == 0,
        "SCREEN_PROPERTY_PHYSICAL_SIZE");
  // 11.-12.
  state.density = kv_density(size[0], size[1], physical[0], physical[1]);
  // The buffer is always portrait, and turning it is left to the window's rotation. A 1024 x 600
  // display gives a short side of 600 and a long side of 1024; a buffer reported as 1024 x 600
  // differs from that and is set to 600 x 1024. This has to happen before the window buffers are
  // created.
  state.shortSide = std::min(size[0], size[1]);
  state.longSide = std::max(size[0], size[1]);
  if (buffer[0] != state.shortSide || buffer[1] != state.longSide) {
    const int portrait[2] = {state.shortSide, state.longSide};
    check(screen_set_window_property_iv(state.window, SCREEN_PROPERTY_BUFFER_SIZE, portrait) == 0,
          "SCREEN_PROPERTY_BUFFER_SIZE");
  }
  // 13.-15.
  check(screen_set_window_property_iv(state.window, SCREEN_PROPERTY_ROTATION, &angle) == 0, "SCREEN_PROPERTY_ROTATION");
  // Two buffers: one is shown while the other is drawn.
  check(screen_create_window_buffers(state.window, 2) == 0, "screen_create_window_buffers");
  check(screen_create_window_group(state.window, kv_window_group_name()) == 0, "screen_create_window_group");
  // 16.-17.
  state.surface = kvplat_egl_create_surface(state.display, state.config, state.window);
  check(state.surface != EGL_NO_SURFACE, "eglCreateWindowSurface");
  // From here on GL calls of this thread reach the window; the drawing objects made in
  // kv_hook_framework_startup need that.
  check(eglMakeCurrent(state.display, state.surface, state.surface, state.context) == EGL_TRUE, "eglMakeCurrent");
  eglSwapInterval(state.display, 2);
  screen_request_events(state.screenContext);
  navigator_request_events(0);
  // 18.
  state.input.reset();
  // 19.-20.
  kv_hook_platform_init();
  // The clocks are replaced before the framework and the application start, so their first time
  // readings already come from the frame counter.
  if (kvplat_virtual_clock()) {
    kv_set_wall_clock(&kvplat_virtual_gettimeofday);
    kv_set_precise_clock(&kvplat_virtual_clock_gettime);
  }
  // Repeatable runs: the random draws (the computer's choices among them) from a fixed seed.
  if (const std::string seed = kvplat_setting("KV_RANDOM_SEED");
      !seed.empty() && !kivo_util_MathUtils::setSeedFromText(seed.c_str())) {
    // A bad seed is reported but does not stop the start.
    std::fprintf(stderr, "KV_RANDOM_SEED '%s' is not a whole number; the clock seeds the random draws\n", seed.c_str());
  }
  // The framework sees the portrait size, whichever way round the display reports itself.
  kivo_Platform::screenWidth = state.shortSide;
  kivo_Platform::screenHeight = state.longSide;
  kivo_Platform::screenDensity = state.density;
  // 21.
  kv_network_state = 0;
  kv_hook_network_start();
  kv_hook_audio_open();
  // 22.
  kv_hook_framework_startup();
  // The application exists only after the framework's start-up above, which creates it.
  if (kivo_Application* a = kivo_Platform::application.get()) a->onCreate();
  // 23.
  kv_loop_set_running(true);
  // Claims a pause that never happened, because kv_app_resume returns at once unless the flag is
  // set. This way the first resume takes the same path as later ones, for the sound and the
  // application alike.
  state.paused = true;
  kv_app_resume();
  // 24.
  state.screenDomain = screen_get_domain();
  state.navigatorDomain = navigator_get_domain();
  sensor_get_domain();
  paymentservice_get_domain();
}

#if defined(__SANITIZE_ADDRESS__)
// Under LeakSanitizer: the graphics driver that eglTerminate would unload leaves blocks whose
// stacks could no longer be named, nor suppressed by library. Every library loaded now stays.
int pinLibrary(struct dl_phdr_info* info, size_t, void*) {
  // RTLD_NOLOAD finds a library only if it is already loaded, and RTLD_NODELETE then keeps it in
  // memory for good. The main program has an empty name and is passed over. Returning 0 lets the
  // iteration go on.
  if (info->dlpi_name && info->dlpi_name[0]) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  return 0;
}
void keepLibrariesLoaded() { dl_iterate_phdr(pinLibrary, nullptr); }
#else
void keepLibrariesLoaded() {}
#endif

// Takes things down roughly in reverse. The application is paused and gets its onExit while the
// sound and the drawing context still exist.
void shutdown() {
  kv_app_pause();
  if (kivo_Application* a = kivo_Platform::application.get()) a->onExit();
  kv_hook_audio_close();
  native_install_dispose_callback();
  screen_stop_events(state.screenContext);
  bps_shutdown();
  // A context or surface that is still current is only marked for deletion, so both are unbound
  // before they are destroyed.
  eglMakeCurrent(state.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(state.display, state.context);
  if (state.surface != EGL_NO_SURFACE) eglDestroySurface(state.display, state.surface);
  keepLibrariesLoaded();
  eglTerminate(state.display);
  state.surface = EGL_NO_SURFACE;
  state.context = EGL_NO_CONTEXT;
  state.display = EGL_NO_DISPLAY;
  eglReleaseThread();
  screen_destroy_context(state.screenContext);
  state.screenContext = nullptr;
  state.window = nullptr;
  // The framework's statics go before the libraries they may reach are unloaded.
  kivo_Platform::shutdown();
  // Undoes the virtual clocks of startup, after the framework's own shutdown.
  kv_set_wall_clock(nullptr);
  kv_set_precise_clock(nullptr);
}

}  // namespace

const char* kv_window_group_name() {
  // The buffer is static and starts zeroed, so an empty first byte means the name is not formed
  // yet. Sixteen bytes hold a 32-bit number with its sign and end.
  if (!windowGroupName[0]) std::snprintf(windowGroupName, sizeof windowGroupName, "%d", static_cast<int>(getpid()));
  return windowGroupName;
}

// Does nothing when already paused. The flag is set before the application is told, so a pause
// requested from within onPause returns at once. The application hears of it while the sound still
// runs.
void kv_app_pause() {
  if (state.paused) return;
  state.paused = true;
  kvplat_note_paused(true);
  if (kivo_Application* a = kivo_Platform::application.get()) a->onPause();
  if (kivo_Platform::isEnabled(2)) kv_sensor_stop(2);
  kv_hook_audio_suspend();
  // What was held when the window went away is released in the first frame after the pause.
  state.input.releaseAll();
}

// The counterpart of kv_app_pause, also used for the first start. The sound comes back before the
// application resumes, so it can play at once.
void kv_app_resume() {
  if (!state.paused) return;
  state.paused = false;
  kvplat_note_paused(false);
  kv_network_state = 0;
  kv_hook_audio_resume();
  if (kivo_Application* a = kivo_Platform::application.get()) a->resume();
}

void kv_sensor_stop(int32_t kind) {
  // Kind 2 is the accelerometer; other kinds are ignored.
  if (kind == 2) sensor_stop_events(SENSOR_TYPE_ACCELEROMETER);
}

// Returns the exit status: that of the command line when it ends the run, 1 when the sandbox, the
// lock, the run or the shutdown fails, else 0.
int kv_main(int argc, char** argv, const kv_Program& program) {
  if (const int status = kv_command_line(argc, argv, program); status >= 0) return status;
  const char* name = kv_program_name(argc, argv, program);
  kvplat_set_program_name(name, program.title ? program.title : name);
  // The lock is tried only once the sandbox is ready. A failure of either leaves before startup,
  // so there is nothing to shut down.
  if (!kv_prepare_sandbox(argc, argv) || !kv_lock_data_dir()) return 1;
  int status = 0;
  bool started = false;
  try {
    startup();
    started = true;
    loop();
  } catch (lang_Throwable* e) {
    // Nothing above caught it: one line says what stopped the program, and the shutdown order
    // still runs (saves, sound, the window).
    lang_Throwable__ref guard(e);
    // A start-up failure's message is written to be read; later ones are faults, shown whole.
    const bool plain = !started && guard->getMessage();
    // A start-up throw with the message "no content" prints "cannot start: no content". Without a
    // message, or once the loop has begun, the whole toString is printed.
    lang_String__ref why = plain ? lang_String__ref(guard->getMessage()) : guard->toString();
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", started ? "stopped" : "cannot start", why->toUtf8().c_str());
    status = 1;
  }
  // A second try block, so that a throw during shutdown still reaches the unlocking below and
  // turns the status into 1.
  try {
    shutdown();
  } catch (lang_Throwable* e) {
    lang_Throwable__ref guard(e);
    std::fprintf(stderr, "shutdown: %s\n", guard->toString()->toUtf8().c_str());
    status = 1;
  }
  // Released last, so the data folder stays locked while the application's onExit runs.
  kv_unlock_data_dir();
  return status;
}

namespace {

void loop() {
  while (kv_loop_running()) {
    bps_event_t* event = nullptr;
    // A timeout of 0 only polls; no event means the queue is empty and a frame is due.
    bps_get_event(&event, 0);
    if (event) {
      const int domain = bps_event_get_domain(event);
      if (domain == state.screenDomain) {
        handleScreenEvent(event);
      } else if (domain == state.navigatorDomain) {
        handleNavigatorEvent(event);
      }
      // Goes back for the next event before drawing: three waiting events take three passes, then
      // one frame follows. Events of other domains are dropped. After an exit event the loop
      // condition fails here, with no further frame.
      continue;
    }
    runFrame();
  }
}

}  // namespace
