// The on-screen keyboard: shown and hidden are counted and traced (the physical keyboard is
// always live).

#include "native/platform/State.h"
#include "native/platform/host.h"
#include "native/platform/virtualkeyboard.h"

namespace {

bool keyboardVisible = false;
int keyboardShows = 0;
int keyboardHides = 0;

}  // namespace

namespace kvplat {

void keyboardReset() {
  keyboardVisible = false;
  keyboardShows = keyboardHides = 0;
}

}  // namespace kvplat

void virtualkeyboard_show() {
  keyboardVisible = true;
  ++keyboardShows;
  kvplat_trace("keyboard", "show");
}

void virtualkeyboard_hide() {
  keyboardVisible = false;
  ++keyboardHides;
  kvplat_trace("keyboard", "hide");
}

bool kvplat_keyboard_visible() { return keyboardVisible; }
int kvplat_keyboard_show_count() { return keyboardShows; }
int kvplat_keyboard_hide_count() { return keyboardHides; }
