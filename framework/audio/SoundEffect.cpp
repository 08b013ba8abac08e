/*
 * Plays wholly decoded sounds on a fixed pool of sources. A bit of busySources, the handle in
 * sourceEffects and the effect's sourceIndex record the same pairing, so claiming, stopping and
 * sweeping a slot change all three together. updateEffects has to run regularly, because it is
 * what gives back the slot of a sound that ended by itself.
 */
#include "framework/audio/SoundEffect.h"

#include <AL/al.h>

kivo_SoundEffect::kivo_SoundEffect(lang_String* name) : buffer(loadEffect(name)) {}

void kivo_Sound::initEffects() {
  effectSources = Array<int32_t>::make(EFFECT_SOURCES);
  native_al_gen_source(EFFECT_SOURCES, effectSources.get());
  sourceEffects = Array<kivo_SoundEffect__ref>::make(EFFECT_SOURCES);
  busySources = 0;
}

int32_t kivo_Sound::loadEffect(lang_String* name) {
  kivo_SoundDecoder__ref decoder = kivo_SoundDecoder::getShared();
  decoder->open(name);
  // A failed open leaves the fields 0, so n is 0 and no samples are uploaded. A stereo sound of
  // 1000 frames has 4 bytes a frame and gives 4000.
  int32_t n = decoder->getByteLength();
  int32_t format = formats->at(decoder->getChannels());
  int32_t rate = decoder->getSampleRate();
  ArrayRef<int8_t> bytes = Array<int8_t>::make(n);
  decoder->read(bytes.get(), 0, n);
  decoder->close();
  int32_t buffer = native_al_gen_buffer_2();
  native_al_buffer_data(buffer, format, bytes.get(), n, rate);
  return buffer;
}

void kivo_Sound::playEffect(kivo_SoundEffect* effect) {
  if (!effectSources || !effect) return;
  if (effect->sourceIndex != -1) {
    // Still on its source: restart it there, at the gain it started with.
    int32_t source = (*effectSources)[effect->sourceIndex];
    native_al_source_stop(source);
    native_al_source_play(source);
    return;
  }
  // The lowest clear bit wins: with busySources at binary 1011 the search ends at 2.
  int32_t i = 0;
  while (i < EFFECT_SOURCES && (busySources & (1u << i)) != 0) ++i;
  if (i >= EFFECT_SOURCES) return;  // all eight busy: dropped
  int32_t source = (*effectSources)[i];
  // OpenAL refuses a new AL_BUFFER on a playing or paused source, so the stop comes first.
  native_al_source_stop(source);
  native_al_source_f(source, AL_GAIN, effectsGain);
  native_al_source_i(source, AL_LOOPING, effect->looping ? AL_TRUE : AL_FALSE);
  native_al_source_i(source, AL_BUFFER, effect->buffer);
  native_al_source_play(source);
  effect->sourceIndex = i;
  (*sourceEffects)[i] = kivo_SoundEffect__ref(effect);
  busySources |= 1u << i;
}

void kivo_Sound::stopEffect(kivo_SoundEffect* effect) {
  if (!effectSources || !effect || effect->sourceIndex == -1) return;
  int32_t i = effect->sourceIndex;
  effect->sourceIndex = -1;
  busySources &= ~(1u << i);
  int32_t source = (*effectSources)[i];
  native_al_source_stop(source);
  native_al_source_i(source, AL_BUFFER, 0);
  // Last: the pool's handle may be the effect's only one.
  (*sourceEffects)[i] = nullptr;
}

void kivo_Sound::updateEffects() {
  if (!effectSources) return;
  for (int32_t i = 0; i < EFFECT_SOURCES; ++i) {
    if ((busySources & (1u << i)) == 0) continue;
    // Any state but playing frees the slot.
    if (native_al_get_source_i((*effectSources)[i], AL_SOURCE_STATE) == AL_PLAYING) continue;
    // The source keeps its buffer until it is reused.
    (*sourceEffects)[i]->sourceIndex = -1;
    busySources &= ~(1u << i);
    (*sourceEffects)[i] = nullptr;
  }
}
