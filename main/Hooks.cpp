#include "main/Hooks.h"

#include <cstdio>
#include <string>

#include "framework/audio/Sound.h"
#include "framework/core/Platform.h"
#include "framework/gfx/Graphics2D.h"
#include "framework/math/Curve.h"
#include "framework/text/Font.h"
#include "framework/text/BitmapFont.h"
#include "main/PlatformInit.h"
#include "native/Loop.h"
#include "native/Udp.h"
#include "native/audio/Audio.h"
#include "native/platform/host.h"

void kv_hook_platform_init() { kv_platform_init(); }

void kv_hook_network_start() {
  kv_network_state = 0;
  native_udp_local_address_probe();
}

void kv_hook_audio_open() {
  const std::string mode = kvplat_setting("KV_AUDIO", "default");
  native_al_open(mode.c_str(), &kivo_Sound::initEngine, {kvplat_fault("alcOpenDevice"), kvplat_fault("alcCreateContext")});
  if (!native_al_has_context()) {
    std::fprintf(stderr, "running without sound: %s\n",
                 mode == "none" ? "KV_AUDIO is none" : "no sound device could be opened");
  }
}

void kv_hook_audio_suspend() { native_al_suspend(); }

void kv_hook_audio_resume() { native_al_resume(); }

void kv_hook_audio_close() {
  kivo_Sound::releaseEngine();
  native_al_close();
}

void kv_hook_sound_update() {
  kivo_Sound::updateAll();
  // The loopback test mode mixes one frame of output here; other modes mix on their own.
  native_al_render_frame();
}

void kv_register_framework_datums() {
  kivo_Curve::registerDatumClass();
  kivo_Font::registerDatumClasses();
}

void kv_hook_framework_startup() {
  kv_register_framework_datums();
  // The rendering module creates its 3D and 2D drawing objects here and fills graphicsHooks.
  kivo_Graphics2D::startup();
  // Fonts read while the canvas is scaled to the screen are drawn antialiased.
  kivo_Platform::graphicsHooks.setForceAntialias = [](bool on) { kivo_BitmapFont::forceAntialias = on; };
  kivo_Platform::startup();
}
