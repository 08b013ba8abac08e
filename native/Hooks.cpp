#include "native/Hooks.h"

#include "framework/audio/Sound.h"
#include "native/Audio.h"
#include "native/Loop.h"
#include "native/PlatformInit.h"
#include "native/Udp.h"
#include "native/platform/host.h"

void kv_hook_platform_init() { kv_platform_init(); }

void kv_hook_network_start() {
  kv_network_state = 0;
  native_udp_local_address_probe();
}

void kv_hook_audio_open() {
  native_al_open(kvplat_setting("KV_AUDIO", "default").c_str(), &kivo_Sound::initEngine,
                 {kvplat_fault("alcOpenDevice"), kvplat_fault("alcCreateContext")});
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
