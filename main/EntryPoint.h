#pragma once
// The program's entry point: start-up, the main loop (one event a pass, a frame when none
// waits), pause and resume on the window's activity, and the orderly shutdown. The executable's
// main() sets kivo_Platform::applicationFactory and calls kv_main with what it says of itself.

#include <cstdint>

#include "main/CommandLine.h"
#include "native/Loop.h"

// The program's name and title go to the window; its own lines to --help.
int kv_main(int argc, char** argv, const kv_Program& program = kv_Program{});

void kv_app_pause();
void kv_app_resume();
void kv_sensor_stop(int32_t kind);
// The process id in decimal, formed once.
const char* kv_window_group_name();
