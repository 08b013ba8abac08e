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

void kivo_Sound::playMusic(kivo_SoundMusic* music) {
  if (!musicBuffers || !music || music == currentMusic.get()) return;
  if (currentMusic) stopMusic(currentMusic.get());
  musicDecoder->open(music->name.get());
  int32_t filled = 0;
  bool readSinceRewind = false;
  while (filled < MUSIC_BUFFERS) {
    int32_t n = musicDecoder->read(streamBytes.get(), 0, MUSIC_CHUNK_BYTES);
    if (n == 0 && music->looping && readSinceRewind) {
      // A looping music shorter than the queue: start it over to fill the rest.
      musicDecoder->rewind();
      readSinceRewind = false;
      continue;
    }
    if (n <= 0) break;
    readSinceRewind = true;
    fillMusicBuffer(filled++, n);
  }
  native_al_source_queue_buffers(musicSource, filled, musicBuffers.get());
  native_al_source_f(musicSource, AL_GAIN, musicGain);
  native_al_source_play(musicSource);
  buffersQueued = 0;
  currentMusic = kivo_SoundMusic__ref(music);
}

void kivo_Sound::stopMusic(kivo_SoundMusic* music) {
  if (!musicBuffers || !music || music != currentMusic.get()) return;
  native_al_source_stop(musicSource);
  native_al_source_i(musicSource, AL_BUFFER, 0);
  musicDecoder->close();
  currentMusic = nullptr;
}

void kivo_Sound::updateMusic() {
  if (!currentMusic) return;
  int32_t queued = native_al_get_source_i(musicSource, AL_BUFFERS_QUEUED);
  if (queued == 0) {
    kivo_SoundMusic__ref ended = currentMusic;
    stopMusic(ended.get());
    ended->fireEvent(EVENT_MUSIC_END, nullptr);
    return;
  }
  int32_t processed = native_al_get_source_i(musicSource, AL_BUFFERS_PROCESSED);
  if (processed == 0) return;
  native_al_source_unqueue_buffers(musicSource, processed);
  // Fewer than four queued: the stream has ended and the queue drains.
  if (queued < MUSIC_BUFFERS) return;
  for (int32_t i = 0; i < processed; ++i) {
    int32_t n = musicDecoder->read(streamBytes.get(), 0, MUSIC_CHUNK_BYTES);
    if (n <= 0) {
      if (n < 0 || !currentMusic->looping) break;
      musicDecoder->rewind();
      n = musicDecoder->read(streamBytes.get(), 0, MUSIC_CHUNK_BYTES);
      if (n < 0) break;
    }
    int32_t index = buffersQueued & (MUSIC_BUFFERS - 1);
    fillMusicBuffer(index, n);
    native_al_source_queue_buffers_2(musicSource, (*musicBuffers)[index]);
    ++buffersQueued;
  }
  // The source played every queued buffer and stopped: start it again.
  if (queued == processed) native_al_source_play(musicSource);
}
