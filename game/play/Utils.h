#pragma once
// The game's small shared helpers: sounds by datum number (with the menus' click), a
// point-in-rectangle test, opening the game's link, and a shared scratch text.

#include "framework/text/buffer/TextBuffer.h"

class velmarch_Utils {
 public:
  // The datum number of the click every menu tap and every return plays.
  static constexpr int32_t CLICK_SOUND = 174;

  // Plays datum id, a velmarch_SoundEffect (at most once in a few frames); any other datum,
  // or no data loaded, plays nothing (a data error is reported on standard error).
  static void playSound(int32_t id);
  static void playClickSound();
  // base + a uniform 0..count-1; nothing for a count below 1.
  static void playRandomSound(int32_t base, int32_t count);
  // Inclusive on the left and top edges, exclusive on the right and bottom ones.
  static bool pointInRect(int32_t px, int32_t py, int32_t rx, int32_t ry, int32_t rw, int32_t rh);
  // Asks the platform to open the game's web page.
  static void openLink();
  // Makes the shared text; run once by the application's start-up.
  static void setup();

  static kivo_TextBuffer__ref textBuffer;
};
