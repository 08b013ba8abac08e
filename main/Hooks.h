#pragma once
// The start-up, frame, pause and shutdown steps that other modules own. The entry point calls
// each at its place; each module fills its own function in Hooks.cpp.

// Platform initialisation: literals, dispose callback, device statics, settings file.
void kv_hook_platform_init();
// The network state's start-up step.
void kv_hook_network_start();
// Audio device and context: open at start-up, suspend at a pause, resume, close at shutdown.
void kv_hook_audio_open();
void kv_hook_audio_suspend();
void kv_hook_audio_resume();
void kv_hook_audio_close();
// The framework's start-up: its datum classes, the drawing objects and the font wiring, then
// kivo_Platform::startup (localisation and the application).
void kv_hook_framework_startup();
// The framework's own datum classes (curves, fonts, the font manager) for the datum factory.
void kv_register_framework_datums();
// The sound classes' step, first in every frame.
void kv_hook_sound_update();
