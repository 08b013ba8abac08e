#pragma once
// A short sound decoded whole, at creation, into one OpenAL buffer; it plays on a free source of
// the engine's pool of eight.

#include "framework/audio/Sound.h"

class kivo_SoundEffect : public kivo_Sound {
  KV_CLASS(kivo_SoundEffect, kivo_Sound)

 public:
  // Decodes the named asset; a file that cannot be opened gives a silent effect.
  explicit kivo_SoundEffect(lang_String* name);

  void play() override { playEffect(this); }
  void stop() override { stopEffect(this); }

  int32_t buffer = 0;
  int32_t sourceIndex = -1;  // the pool source playing it, -1 when none
};
