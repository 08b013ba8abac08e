#include "native/Hooks.h"

void kv_hook_platform_init() {}

void kv_hook_network_start() {}

void kv_hook_audio_open() {}

void kv_hook_audio_suspend() {}

void kv_hook_audio_resume() {}

void kv_hook_audio_close() {}

void kv_hook_sound_update() {}
