#pragma once
// The main loop's run flag and the native state that code above the entry point may reach
// without pulling in the entry point itself.

#include <cstdint>

// True while the main loop is to go on.
bool kv_loop_running();
void kv_loop_set_running(bool running);
// Ends the main loop after the current frame; objects released from now on no longer queue
// their native peers.
void native_request_exit();

// The native network state, reset to 0 at start-up and on every resume.
extern int32_t kv_network_state;
