#pragma once
// The on-screen keyboard. Here the physical keyboard is always live; showing and hiding are
// recorded (state, counts, trace) so tests can check them.

void virtualkeyboard_show();
void virtualkeyboard_hide();

// Recordings.
bool kvplat_keyboard_visible();
int kvplat_keyboard_show_count();
int kvplat_keyboard_hide_count();
