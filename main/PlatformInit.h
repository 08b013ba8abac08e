#pragma once
// Platform initialisation: runs once on the main thread after the window and the drawing
// context exist, before audio and the framework start. Installs the dispose callback, fills
// kivo_Platform's device statics (model, system, language, sensor bit, identifier, install
// time) and reads and writes back the settings file.

void kv_platform_init();

// The settings-file part alone: the device identifier and the install time, stored back.
// A settings file that cannot be written leaves the values in force for this run (reported on
// standard error); the next start forms them again.
void kv_platform_init_identity();
