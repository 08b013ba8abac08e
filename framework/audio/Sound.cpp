/*
 * Holds the audio engine's shared state and the calls that set it up, step it, change its volumes
 * and tear it down, leaving the playing itself to the music and effect methods. initEngine hooks
 * the two volume setters into the platform, and releaseEngine unhooks them and clears the state.
 */
#include "framework/audio/Sound.h"

#include <AL/al.h>

#include "framework/audio/SoundEffect.h"
#include "framework/audio/SoundMusic.h"
#include "framework/core/Platform.h"

float kivo_Sound::effectsGain = 0.0f;
float kivo_Sound::musicGain = 0.0f;
ArrayRef<int32_t> kivo_Sound::effectSources;
ArrayRef<kivo_SoundEffect__ref> kivo_Sound::sourceEffects;
uint32_t kivo_Sound::busySources = 0;
// Entry 0 only fills the place of zero channels, so that index 1 is mono and 2 is stereo.
ArrayRef<int32_t> kivo_Sound::formats = Array<int32_t>::of({0, AL_FORMAT_MONO16, AL_FORMAT_STEREO16});
int32_t kivo_Sound::musicSource = 0;
ArrayRef<int32_t> kivo_Sound::musicBuffers;
kivo_SoundDecoder__ref kivo_Sound::musicDecoder;
ArrayRef<int8_t> kivo_Sound::streamBytes;
kivo_SoundMusic__ref kivo_Sound::currentMusic;
int32_t kivo_Sound::buffersQueued = 0;
bool kivo_Sound::streamEnded = false;
bool kivo_Sound::readSinceRewind = false;
bool kivo_Sound::startPending = false;

void kivo_Sound::initEngine() {
  effectsGain = 1.0f;
  musicGain = 1.0f;
  initMusic();
  initEffects();
  kivo_Platform::volumeSetters[0] = &kivo_Sound::setMusicVolume;
  kivo_Platform::volumeSetters[1] = &kivo_Sound::setEffectsVolume;
}

void kivo_Sound::updateAll() {
  updateMusic();
  updateEffects();
}

void kivo_Sound::setMusicVolume(int32_t volume) {
  // Dividing by 100.0 keeps the fraction: 50 gives 0.5, where an integer division would give 0.
  // The range is not clamped here.
  musicGain = static_cast<float>(volume / 100.0);
  // Without music buffers the gain is only stored.
  if (musicBuffers) native_al_source_f(musicSource, AL_GAIN, musicGain);
}

void kivo_Sound::setEffectsVolume(int32_t volume) {
  effectsGain = static_cast<float>(volume / 100.0);
}

void kivo_Sound::releaseEngine() {
  // Playback is stopped while the source ids and tables are still set; clearing them first would
  // leave nothing to stop it by.
  if (currentMusic) stopMusic(currentMusic.get());
  if (effectSources) {
    for (int32_t i = 0; i < EFFECT_SOURCES; ++i) {
      if (kivo_SoundEffect* e = (*sourceEffects)[i].get()) stopEffect(e);
    }
  }
  effectsGain = musicGain = 0.0f;
  effectSources = nullptr;
  sourceEffects = nullptr;
  busySources = 0;
  musicSource = 0;
  musicBuffers = nullptr;
  musicDecoder = nullptr;
  streamBytes = nullptr;
  buffersQueued = 0;
  streamEnded = false;
  readSinceRewind = false;
  startPending = false;
  kivo_SoundDecoder::releaseShared();
  kivo_Platform::volumeSetters[0] = nullptr;
  kivo_Platform::volumeSetters[1] = nullptr;
}

kivo_Sound__ref kivo_Sound::create(bool effect, lang_String* name) {
  if (effect) return kivo_Sound__ref(new kivo_SoundEffect(name));
  return kivo_Sound__ref(new kivo_SoundMusic(name));
}
