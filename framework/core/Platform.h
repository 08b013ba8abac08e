#pragma once
// What the native layer learns about the device, the application object, and the two queues
// that bring work to the main thread: posted objects (run once each, from any thread) and the
// dispose queue (objects whose native resources are released on the main thread).

#include <atomic>

#include "framework/core/Base.h"
#include "framework/core/Lock.h"
#include "framework/util/ObjectList.h"

KV_REF(kivo_Application);

// What the framework core needs of the rendering module; the start-up layer installs these
// before kivo_Platform::startup; each may be null.
struct kivo_GraphicsHooks {
  // Orthographic projection over the canvas, y downwards.
  void (*setProjection)(int32_t canvasWidth, int32_t canvasHeight) = nullptr;
  // Fills the whole canvas with the colour (ARGB), blended.
  void (*fillCanvas)(int32_t argb) = nullptr;
  // Around the activity's drawing of a frame: draws may be gathered in between.
  void (*beginFrame)() = nullptr;
  void (*endFrame)() = nullptr;
  // Bitmap fonts antialias when the canvas is scaled.
  void (*setForceAntialias)(bool on) = nullptr;
};

class kivo_Platform {
 public:
  kivo_Platform() = delete;

  // Device texts, set by platform initialisation.
  static lang_String__ref deviceID;
  static lang_String__ref deviceModel;
  static lang_String__ref deviceSystem;
  static lang_String__ref deviceText;  // a further device text (hardware id)
  static lang_String__ref currentLanguage;
  static int64_t installTime;
  static int32_t enablement;    // features switched on: bit n = feature n
  static int32_t availability;  // features the device has: bit 2 = sensors
  static int32_t volumes[2];    // 0 music, 1 sound effects; 0..100
  static int32_t screenWidth;   // the short side, in pixels
  static int32_t screenHeight;  // the long side
  static int32_t screenDensity;
  static kivo_util_ObjectList__ref disposeQueue;
  static kivo_Application__ref application;
  static kivo_GraphicsHooks graphicsHooks;

  // Makes the program's application object; the executable sets it before the entry point runs.
  using ApplicationFactory = kivo_Application* (*)();
  static ApplicationFactory applicationFactory;

  // Start-up, once, from the entry point after the start-up layer has made the drawing objects
  // and installed the hooks: localisation, then the application (from applicationFactory, a
  // plain kivo_Application when none is set).
  static void startup();
  // Prints the message as a line, runs the application's exit hook and aborts.
  [[noreturn]] static void fatal(lang_String* message);

  static lang_String__ref getDeviceID() { return deviceID; }
  static lang_String__ref getDeviceModel() { return deviceModel; }
  static lang_String__ref getDeviceSystem() { return deviceSystem; }
  static lang_String__ref getCurrentLanguage() { return currentLanguage; }
  static int64_t getInstallTime() { return installTime; }
  // Bit n of enablement; n above 31 tests bit 31, a negative n is false.
  static bool isEnabled(int32_t n);
  static int32_t getScreenWidth() { return screenWidth; }
  static int32_t getScreenHeight() { return screenHeight; }

  // Index 0 music, 1 effects; any other index reads 0.
  static int32_t getVolume(int32_t index);
  // Stores a changed volume and hands it to the sound layer; same value or other index: nothing.
  static void setVolume(int32_t index, int32_t value);
  // The sound layer's setters for index 0 and 1, installed by the sound classes (none by default).
  using VolumeSetter = void (*)(int32_t volume);
  static VolumeSetter volumeSetters[2];


  // Any thread: the object's run() is called once on the main thread by the next frame step.
  // The posting thread must not touch the object afterwards.
  static void post(lang_Object* object);
  // Main thread, once per frame: runs everything posted before it started, in posting order.
  // Objects posted while it runs wait for the next frame.
  static void runPosted();
  // Capacity of the posted-object arrays (doubles when full, shrinks again after a burst).
  static int32_t postCapacity();

  // Any thread: appends the object to the dispose queue.
  static void queueDispose(lang_Object* object);
  // Main thread: calls dispose() on every queued object in queue order, then empties the queue.
  static void flushDisposeQueue();
  // The dispose callback for the object model: queues the peer and drops the peer word's reference.
  static void disposeCallback(lang_Object* peer) noexcept;

  // True when both are the same object, or a (not null) says b equals it.
  static bool refEquals(lang_Object* a, lang_Object* b);

  // Releases every static (program exit; tests start afresh with it).
  static void shutdown();
};
