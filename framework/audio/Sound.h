#pragma once
// The base of every sound, and the whole audio engine as class statics: the two global gains,
// the pool of eight effect sources and the one music stream (four queued buffers on one source).
// The engine is set up once when the platform opens OpenAL and stepped once per frame; until it
// is set up every engine call does nothing. Main thread only.

#include <cstdint>

#include "framework/audio/SoundDecoder.h"
#include "framework/core/EventSource.h"

KV_REF(kivo_Sound);
KV_REF(kivo_SoundEffect);
KV_REF(kivo_SoundMusic);

class kivo_Sound : public kivo_EventSource {
  KV_CLASS(kivo_Sound, kivo_EventSource)

 public:
  virtual void play() = 0;
  virtual void stop() = 0;

  // Kept with the sound; playback uses only the two global gains.
  void setVolume(int32_t percent) { volume = percent; }
  int32_t getVolume() const noexcept { return volume; }
  void setLooping(bool on) { looping = on; }
  bool isLooping() const noexcept { return looping; }

  int32_t volume = 100;
  bool looping = false;

  // The event a music fires when it has played to its end (not looping).
  static constexpr int32_t EVENT_MUSIC_END = 3;
  static constexpr int32_t EFFECT_SOURCES = 8;
  static constexpr int32_t MUSIC_BUFFERS = 4;
  static constexpr int32_t MUSIC_CHUNK_BYTES = 32768;

  static float effectsGain;
  static float musicGain;
  static ArrayRef<int32_t> effectSources;
  static ArrayRef<kivo_SoundEffect__ref> sourceEffects;  // the effect on each pool source
  static uint32_t busySources;                          // bit i: pool source i in use
  static ArrayRef<int32_t> formats;                      // OpenAL format by channel count
  static int32_t musicSource;
  static ArrayRef<int32_t> musicBuffers;
  static kivo_SoundDecoder__ref musicDecoder;
  static ArrayRef<int8_t> streamBytes;
  static kivo_SoundMusic__ref currentMusic;
  static int32_t buffersQueued;  // the next buffer to fill is musicBuffers[buffersQueued mod 4]
  static bool streamEnded;       // the current music's end was read (not looping): it drains
  static bool readSinceRewind;   // samples were read since the stream was opened or rewound
  static bool startPending;      // the current music is open; the next step queues and plays it

  // Both gains 1.0, then the music side, then the effect side; installs the platform's volume
  // setters. Run by the native audio layer once the context is current (or found missing).
  static void initEngine();
  // A new sound effect (decoded whole) when effect is true, else a new streamed music (the
  // asset lists make their sounds with it).
  static kivo_Sound__ref create(bool effect, lang_String* name);
  // The per-frame step: music, then effects.
  static void updateAll();
  // 0..100: the music gain, applied to the music source at once.
  static void setMusicVolume(int32_t volume);
  // 0..100: the gain of effects started from now on.
  static void setEffectsVolume(int32_t volume);
  // Stops everything and drops every engine static (audio closed; tests start afresh).
  static void releaseEngine();

  static void initEffects();
  static int32_t loadEffect(lang_String* name);
  static void playEffect(kivo_SoundEffect* effect);
  static void stopEffect(kivo_SoundEffect* effect);
  static void updateEffects();

  static void initMusic();
  static void playMusic(kivo_SoundMusic* music);
  static void stopMusic(kivo_SoundMusic* music);
  static void updateMusic();

 private:
  static void fillMusicBuffer(int32_t index, int32_t bytes);
  // Decodes the next chunk of the current music into the next buffer and queues it; false at
  // the end of the stream (rewinding first when the music loops) or on a decode error.
  static bool queueNextChunk();
};
