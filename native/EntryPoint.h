#pragma once
// The program's entry point: start-up, the main loop (one event a pass, a frame when none
// waits), pause and resume on the window's activity, and the orderly shutdown. The executable's
// main() sets kivo_Platform::applicationFactory and calls kv_main.

#include <cstdint>

int kv_main(int argc, char** argv);

void kv_app_pause();
void kv_app_resume();
void kv_sensor_stop(int32_t kind);
// The process id in decimal, formed once.
const char* kv_window_group_name();
// Ends the main loop after the current frame; objects released from now on no longer queue
// their native peers.
void native_request_exit();

// The native network state, reset to 0 at start-up and on every resume.
extern int32_t kv_network_state;

// Screen density for a display of w x h pixels and pw x ph millimetres (170 without a size).
int32_t kv_density(int32_t w, int32_t h, int32_t pw, int32_t ph);
