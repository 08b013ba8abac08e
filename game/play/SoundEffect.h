#pragma once
// The game's sound datum: one effect of the sound list, started at most once in any four
// consecutive application frames however many game events ask for it.

#include "framework/audio/Sound.h"
#include "framework/core/Datum.h"

KV_REF(velmarch_SoundEffect);

class velmarch_SoundEffect : public kivo_Datum {
  KV_CLASS(velmarch_SoundEffect, kivo_Datum)

 public:
  static constexpr int32_t CLASS_ID = 26;
  // Requests this many application frames or fewer after a start do nothing.
  static constexpr int32_t REPLAY_FRAMES = 3;

  // The item of the effect list, then the volume kept with the sound.
  void read(kivo_Resource* reader) override;
  // Restarts the sound unless it started within the last REPLAY_FRAMES application frames.
  void play();

  int32_t soundIndex = 0;
  int32_t volume = 0;
  kivo_Sound__ref sound;
  int32_t lastFrame = 0;
};
