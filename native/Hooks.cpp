#include "native/Hooks.h"

#include "native/Loop.h"
#include "native/PlatformInit.h"
#include "native/Udp.h"

void kv_hook_platform_init() { kv_platform_init(); }

void kv_hook_network_start() {
  kv_network_state = 0;
  native_udp_local_address_probe();
}

void kv_hook_audio_open() {}

void kv_hook_audio_suspend() {}

void kv_hook_audio_resume() {}

void kv_hook_audio_close() {}

void kv_hook_sound_update() {}
