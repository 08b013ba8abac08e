#pragma once
// Music streamed from an Ogg Vorbis asset while it plays; one music plays at a time. Fires
// EVENT_MUSIC_END when it has played to its end without looping.

#include "framework/audio/Sound.h"

class kivo_SoundMusic : public kivo_Sound {
  KV_CLASS(kivo_SoundMusic, kivo_Sound)

 public:
  explicit kivo_SoundMusic(lang_String* musicName) : name(musicName) {}

  void play() override { playMusic(this); }
  void stop() override { stopMusic(this); }

  lang_String__ref name;
};
