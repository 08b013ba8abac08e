#include "framework/audio/SoundMusic.h"

#include <AL/al.h>

void kivo_Sound::initMusic() {
  musicBuffers = Array<int32_t>::make(MUSIC_BUFFERS);
  native_al_gen_buffer(MUSIC_BUFFERS, musicBuffers.get(), 0);
  musicSource = native_al_gen_source_2();
  musicDecoder = kivo_SoundDecoder__ref(new kivo_SoundDecoder());
  streamBytes = Array<int8_t>::make(MUSIC_CHUNK_BYTES);
  buffersQueued = 0;
}

void kivo_Sound::fillMusicBuffer(int32_t index, int32_t bytes) {
  native_al_buffer_data((*musicBuffers)[index], formats->at(musicDecoder->getChannels()),
                        streamBytes.get(), bytes, musicDecoder->getSampleRate());
}

// A start only opens the decoder (reading the stream's headers is a step's worth of work); the
// next step decodes the first chunk and plays it, and the other three follow one a frame, each
// well before the ones queued ahead of it have played (a chunk lasts longer than several
// frames). So no step carries the open and a decode together, nor more than one chunk.
void kivo_Sound::playMusic(kivo_SoundMusic* music) {
  if (!musicBuffers || !music || music == currentMusic.get()) return;
  if (currentMusic) stopMusic(currentMusic.get());
  musicDecoder->open(music->name.get());
  currentMusic = kivo_SoundMusic__ref(music);
  buffersQueued = 0;
  streamEnded = false;
  readSinceRewind = false;
  startPending = true;
  native_al_source_f(musicSource, AL_GAIN, musicGain);
}

bool kivo_Sound::queueNextChunk() {
  int32_t n = musicDecoder->read(streamBytes.get(), 0, MUSIC_CHUNK_BYTES);
  if (n == 0 && currentMusic->looping && readSinceRewind) {
    // The end of a looping music: start it over (never twice without a sample between, so an
    // empty file cannot spin).
    musicDecoder->rewind();
    readSinceRewind = false;
    n = musicDecoder->read(streamBytes.get(), 0, MUSIC_CHUNK_BYTES);
  }
  if (n <= 0) {
    // The end, or a decode error: what is queued drains, then the music ends.
    streamEnded = true;
    return false;
  }
  readSinceRewind = true;
  const int32_t index = buffersQueued & (MUSIC_BUFFERS - 1);
  fillMusicBuffer(index, n);
  native_al_source_queue_buffers_2(musicSource, (*musicBuffers)[index]);
  ++buffersQueued;
  return true;
}

void kivo_Sound::stopMusic(kivo_SoundMusic* music) {
  if (!musicBuffers || !music || music != currentMusic.get()) return;
  native_al_source_stop(musicSource);
  native_al_source_i(musicSource, AL_BUFFER, 0);
  musicDecoder->close();
  currentMusic = nullptr;
  startPending = false;
}

void kivo_Sound::updateMusic() {
  if (!currentMusic) return;
  if (startPending) {
    startPending = false;
    if (queueNextChunk()) native_al_source_play(musicSource);
    // Nothing queued (nothing to play, or no sound device): the music ends below, in this step.
    if (native_al_get_source_i(musicSource, AL_BUFFERS_QUEUED) > 0) return;
  }
  const int32_t queued = native_al_get_source_i(musicSource, AL_BUFFERS_QUEUED);
  if (queued == 0) {
    kivo_SoundMusic__ref ended = currentMusic;
    stopMusic(ended.get());
    ended->fireEvent(EVENT_MUSIC_END, nullptr);
    return;
  }
  const int32_t processed = native_al_get_source_i(musicSource, AL_BUFFERS_PROCESSED);
  if (processed > 0) native_al_source_unqueue_buffers(musicSource, processed);
  // At most one chunk decoded a frame: a frame's sound step stays short even when the whole
  // queue has played out (a stalled frame); the queue fills again over the next frames.
  if (streamEnded || queued - processed >= MUSIC_BUFFERS) return;
  // The source played every queued buffer and stopped: start it again.
  if (queueNextChunk() && queued == processed) native_al_source_play(musicSource);
}
