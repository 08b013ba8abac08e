#include "framework/audio/SoundMusic.h"

#include <gtest/gtest.h>

#include "AudioHarness.h"

namespace {

constexpr int32_t CHUNK_FRAMES = kivo_Sound::MUSIC_CHUNK_BYTES / 4;  // stereo 16-bit

class MusicTest : public EngineTest {
 protected:
  kivo_SoundMusic__ref music(const char* name, bool looping = false) {
    auto m = kv_cast<kivo_SoundMusic>(kivo_Sound::create(false, S(name).get()));
    m->setLooping(looping);
    m->addListener(events.get());
    return m;
  }
  // The decoded samples of a stereo 44100 Hz asset of `frames` sample frames.
  std::vector<int16_t> asset(const char* name, int32_t frames, float hz = 440) {
    return writeOgg(name, 2, 44100, frames, hz).samples;
  }
  Ref<EventCounter> events{new EventCounter()};
};

struct StreamCase {
  const char* name;
  int32_t frames;  // length of the music in sample frames
  bool looping;
};

// Streams without gaps across refills, loops back to the first sample, and ends once.
TEST_F(MusicTest, StreamsLoopsAndEnds) {
  const StreamCase cases[] = {
      {"ten chunks, once", 10 * CHUNK_FRAMES, false},
      {"three chunks exactly, once", 3 * CHUNK_FRAMES, false},
      {"one chunk and a bit, once", CHUNK_FRAMES + 300, false},
      {"five and a half chunks, looping", 5 * CHUNK_FRAMES + CHUNK_FRAMES / 2, true},
      {"three chunks exactly, looping", 3 * CHUNK_FRAMES, true},
      {"under one chunk, looping", CHUNK_FRAMES - 1000, true},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int16_t> want = asset("m.ogg", c.frames);
    heard.clear();
    events->count = 0;
    kivo_SoundMusic__ref m = music("m.ogg", c.looping);
    m->play();
    const int endFrame = (c.frames + NATIVE_AL_FRAME_SAMPLES - 1) / NATIVE_AL_FRAME_SAMPLES;
    const int run = c.looping ? 3 * endFrame + 2 : endFrame + 4;
    for (int f = 0; f < run; ++f) {
      frame();
      if (!c.looping && f < endFrame) {
        ASSERT_EQ(events->count, 0) << "frame " << f;
      }
    }
    size_t played = c.looping ? heard.size() : want.size();
    EXPECT_EQ(firstMismatch(heard, 0, played, want, 1.0f, c.looping), -1);
    if (c.looping) {
      EXPECT_EQ(events->count, 0);
      EXPECT_EQ(kivo_Sound::currentMusic, m);
      m->stop();
    } else {
      EXPECT_EQ(events->count, 1);
      EXPECT_EQ(events->lastType, kivo_Sound::EVENT_MUSIC_END);
      EXPECT_EQ(kivo_Sound::currentMusic, nullptr);
      EXPECT_LE(loudest(heard, want.size()), DITHER);
      frames(3);
      EXPECT_EQ(events->count, 1);  // once
    }
  }
}

TEST_F(MusicTest, AMissingFileEndsOnTheNextFrameInSilence) {
  kivo_SoundMusic__ref m = music("missing.ogg");
  m->play();
  frame();
  EXPECT_EQ(events->count, 1);
  EXPECT_EQ(kivo_Sound::currentMusic, nullptr);
  EXPECT_LE(loudest(heard), DITHER);
}

TEST_F(MusicTest, PlayingTheCurrentMusicDoesNotRestartItAndAnotherReplacesIt) {
  std::vector<int16_t> first = asset("a.ogg", 6 * CHUNK_FRAMES, 440);
  std::vector<int16_t> second = asset("b.ogg", 6 * CHUNK_FRAMES, 660);
  kivo_SoundMusic__ref a = music("a.ogg");
  kivo_SoundMusic__ref b = music("b.ogg");
  a->play();
  frames(2);
  a->play();
  frames(2);
  EXPECT_EQ(firstMismatch(heard, 0, heard.size(), first), -1);
  size_t at = heard.size();
  b->play();
  frames(3);
  EXPECT_EQ(firstMismatch(heard, at, heard.size() - at, second), -1);
  EXPECT_EQ(events->count, 0);  // a was stopped, not ended
  a->stop();                    // not current: nothing
  EXPECT_EQ(kivo_Sound::currentMusic, b);
  b->stop();
  frame();
  EXPECT_LE(loudest(lastFrame()), DITHER);
  EXPECT_EQ(events->count, 0);
}

TEST_F(MusicTest, MusicVolumeActsAtOnce) {
  std::vector<int16_t> want = asset("m.ogg", 6 * CHUNK_FRAMES);
  kivo_SoundMusic__ref m = music("m.ogg");
  m->play();
  frame();
  kivo_Platform::setVolume(0, 30);
  EXPECT_FLOAT_EQ(sourceGain(kivo_Sound::musicSource), 0.3f);
  frames(2);
  // The mixer ramps to a new gain within the first frame; the next one is all at 0.3.
  size_t at = heard.size() - 2 * NATIVE_AL_FRAME_SAMPLES;
  std::vector<int16_t> tail(want.begin() + static_cast<long>(at), want.end());
  EXPECT_EQ(firstMismatch(heard, at, 2 * NATIVE_AL_FRAME_SAMPLES, tail, 0.3f), -1);
  // A new music starts at the music gain too.
  m->stop();
  m->play();
  EXPECT_FLOAT_EQ(sourceGain(kivo_Sound::musicSource), 0.3f);
}

TEST_F(MusicTest, PausedIsSilentAndResumeContinues) {
  std::vector<int16_t> want = asset("m.ogg", 6 * CHUNK_FRAMES);
  kivo_SoundMusic__ref m = music("m.ogg");
  m->play();
  frames(3);
  native_al_suspend();
  std::vector<int16_t> before = heard;
  for (int i = 0; i < 3; ++i) native_al_render_frame();  // no engine step while paused
  EXPECT_LE(loudest(std::vector<int16_t>(native_al_frame_block(),
                                         native_al_frame_block() + 2 * NATIVE_AL_FRAME_SAMPLES)),
            0);
  native_al_resume();
  frames(3);
  EXPECT_EQ(firstMismatch(heard, 0, heard.size(), want), -1);
}

// A start opens the stream and decodes nothing; the next step decodes the first chunk and plays
// it, the queue fills one chunk a frame, and the sound runs on without a gap meanwhile.
TEST_F(MusicTest, TheQueueFillsOneChunkAFrame) {
  std::vector<int16_t> want = asset("m.ogg", 10 * CHUNK_FRAMES);
  kivo_SoundMusic__ref m = music("m.ogg");
  m->play();
  EXPECT_EQ(native_al_get_source_i(kivo_Sound::musicSource, AL_BUFFERS_QUEUED), 0);
  EXPECT_EQ(kivo_Sound::buffersQueued, 0);
  for (int32_t expected : {1, 2, 3, 4, 4, 4}) {
    frame();
    EXPECT_EQ(native_al_get_source_i(kivo_Sound::musicSource, AL_BUFFERS_QUEUED), expected);
  }
  EXPECT_EQ(firstMismatch(heard, 0, heard.size(), want), -1);
}

TEST_F(MusicTest, AnUnderrunIsRefilledAndRestarted) {
  std::vector<int16_t> want = asset("m.ogg", 10 * CHUNK_FRAMES);
  kivo_SoundMusic__ref m = music("m.ogg");
  m->play();
  frames(4);  // four chunks queued
  const size_t before = heard.size();
  // Frames are dropped: the queued chunks play out with no step in between.
  const int dry = (4 * CHUNK_FRAMES) / NATIVE_AL_FRAME_SAMPLES + 1;
  for (int i = 0; i < dry; ++i) native_al_render_frame();
  EXPECT_NE(native_al_get_source_i(kivo_Sound::musicSource, AL_SOURCE_STATE), AL_PLAYING);
  // The next step restarts the source on the next chunk; the queue fills again frame by frame.
  frame();
  EXPECT_EQ(native_al_get_source_i(kivo_Sound::musicSource, AL_SOURCE_STATE), AL_PLAYING);
  EXPECT_EQ(native_al_get_source_i(kivo_Sound::musicSource, AL_BUFFERS_QUEUED), 1);
  frames(3);
  EXPECT_EQ(native_al_get_source_i(kivo_Sound::musicSource, AL_BUFFERS_QUEUED), 4);
  EXPECT_EQ(kivo_Sound::buffersQueued, 8);
  EXPECT_EQ(firstMismatch(heard, 0, before, want), -1);
  std::vector<int16_t> rest(want.begin() + 2 * 4 * CHUNK_FRAMES, want.end());
  EXPECT_EQ(firstMismatch(heard, before, heard.size() - before, rest), -1);
}

class SilentMusicTest : public MusicTest {
  const char* mode() override { return "none"; }
};

TEST_F(SilentMusicTest, WithoutSoundMusicEndsOnTheNextFrame) {
  asset("m.ogg", 6 * CHUNK_FRAMES);
  kivo_SoundMusic__ref m = music("m.ogg");
  m->play();
  EXPECT_EQ(kivo_Sound::currentMusic, m);
  kivo_Sound::updateAll();
  EXPECT_EQ(events->count, 1);
  EXPECT_EQ(kivo_Sound::currentMusic, nullptr);
}

}  // namespace
