/*
 * Plays effects through the engine and checks the samples collected in heard, the OpenAL gain of a
 * source, and the bookkeeping of the pool of eight sources. play takes a free source and sets its
 * bit in busySources; stop, or an engine step after the sound has ended, clears the bit and puts
 * sourceIndex back to -1. The effects gain is applied when an effect starts on a free source, so
 * the order of setVolume, stop and play decides what is heard.
 */
#include "framework/audio/SoundEffect.h"

#include <gtest/gtest.h>

#include "AudioHarness.h"

namespace {

class EffectTest : public EngineTest {
 protected:
  kivo_SoundEffect__ref effect(const char* name) {
    // The true asks the factory for an effect; the music tests pass false to get music.
    return kv_cast<kivo_SoundEffect>(kivo_Sound::create(true, S(name).get()));
  }
};

TEST_F(EffectTest, CreatedEffectsHoldTheirWholeSoundAndNoSource) {
  writeOgg("click.ogg", 1, 22050, 2000);
  kivo_SoundEffect__ref e = effect("click.ogg");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->sourceIndex, -1);
  EXPECT_EQ(e->volume, 100);
  EXPECT_FALSE(e->looping);
  ASSERT_NE(e->buffer, 0);
  EXPECT_EQ(native_al_get_error(), AL_NO_ERROR);
  ALint bytes = 0;
  alGetBufferi(static_cast<ALuint>(e->buffer), AL_SIZE, &bytes);
  // 2000 mono frames x 2 bytes: the whole sound sits in one buffer.
  EXPECT_EQ(bytes, 4000);
  // A missing file gives a silent effect that still plays without harm.
  kivo_SoundEffect__ref missing = effect("missing.ogg");
  missing->play();
  frame();
  EXPECT_LE(loudest(heard), DITHER);
}

TEST_F(EffectTest, OutputIsTheDecodedSoundAtTheEffectsGain) {
  sound::Decoded want = writeOgg("hit.ogg", 2, 44100, 4000);
  kivo_SoundEffect__ref e = effect("hit.ogg");
  for (int volume : {100, 40}) {
    kivo_Platform::setVolume(1, volume);
    // Without the stop, an effect still holding its source would restart at its old gain and the
    // pass at 40 would compare against the wrong level.
    e->stop();
    e->play();
    // An index into interleaved samples, not sample frames. The mismatch returned below is
    // relative to it, and -1 means that everything matched.
    size_t at = heard.size();
    frames(3);
    long bad = firstMismatch(heard, at, want.samples.size(), want.samples, volume / 100.0f);
    if (bad >= 0) ADD_FAILURE() << bad << ": " << heard[at + bad] << " vs " << want.samples[bad];
    EXPECT_EQ(bad, -1)
        << volume;
    EXPECT_LE(loudest(heard, at + want.samples.size()), DITHER);  // and then silence
  }
}

TEST_F(EffectTest, MonoOutputIsTheDecodedSoundPannedToTheCentre) {
  // OpenAL's level for a centred mono source, measured on a plain source of a constant.
  auto level = Array<int8_t>::make(2 * 4410);
  for (int32_t i = 0; i < 4410; ++i) reinterpret_cast<int16_t*>(level->data)[i] = 10000;
  int32_t buffer = native_al_gen_buffer_2();
  native_al_buffer_data(buffer, AL_FORMAT_MONO16, level.get(), level->length, 44100);
  int32_t source = native_al_gen_source_2();
  native_al_source_i(source, AL_BUFFER, buffer);
  native_al_source_play(source);
  frame();
  double sum = 0;
  // Even indexes are the left channel. The loop skips the first 100 sample frames and adds up 1000
  // samples, so an average of 7000 would give a level of 0.7.
  for (size_t i = 200; i < 2200; i += 2) sum += heard[i];
  const float centre = static_cast<float>(sum / 1000 / 10000.0);
  ASSERT_GT(centre, 0.5f);
  ASSERT_LT(centre, 0.75f);
  // The constant has to be over before the effect starts, or it would be mixed into the samples
  // compared below.
  frames(3);

  sound::Decoded want = writeOgg("mono.ogg", 1, 44100, 2000);
  kivo_SoundEffect__ref e = effect("mono.ogg");
  kivo_Platform::setVolume(1, 80);
  e->play();
  size_t at = heard.size();
  frames(2);
  std::vector<int16_t> left, right;
  // The output is stereo even for a mono sound: sample i of the asset is heard at at + 2i on the
  // left and at + 2i + 1 on the right.
  for (size_t i = 0; i < want.samples.size(); ++i) {
    left.push_back(heard[at + 2 * i]);
    right.push_back(heard[at + 2 * i + 1]);
  }
  // Within the dither and the measured level's own rounding.
  EXPECT_EQ(firstMismatch(left, 0, left.size(), want.samples, 0.8f * centre, false, 2.5), -1);
  // The right side is held against the left at gain 1, which checks that the sound is centred
  // whatever the measured level was.
  EXPECT_EQ(firstMismatch(right, 0, right.size(), left, 1.0f, false, 2.0), -1);
}

// Pool scripts: each step plays or stops an effect, or runs frames, then the busy mask and the
// effects' source indexes must be as given. Effects 0..8 last 2 s, 9 and 10 are short (1000
// sample frames), 11 loops although short.
struct Step {
  char op;  // 'p' play, 's' stop, 'f' frames
  int arg;
  // Bit n stands for source n: 0x5 means that sources 0 and 2 are busy.
  uint32_t mask;
  // Effects not listed are not checked, so an empty list tests the mask alone.
  std::vector<std::pair<int, int>> indexes;  // effect, source index
};
struct Script {
  const char* name;
  std::vector<Step> steps;
};

TEST_F(EffectTest, PoolScripts) {
  writeOgg("long.ogg", 2, 44100, 88200);
  writeOgg("short.ogg", 2, 44100, 1000);
  // In the reuse script effects 0, 9, 1 and 10 take sources 0 to 3, giving 0xF. Two frames later
  // the short ones have ended and 0x5 is left; effect 2 then gets source 1 and effect 3 source 3.
  // In the script before it, effect 8 finds all eight sources taken and stays at -1 in later
  // frames too, so a dropped start is not queued.
  std::vector<Script> scripts = {
      {"replay keeps the source", {{'p', 3, 0x1, {{3, 0}}}, {'f', 1, 0x1, {}}, {'p', 3, 0x1, {{3, 0}}}}},
      {"ninth is dropped",
       {{'p', 0, 0x01, {}}, {'p', 1, 0x03, {}}, {'p', 2, 0x07, {}}, {'p', 3, 0x0F, {}},
        {'p', 4, 0x1F, {}}, {'p', 5, 0x3F, {}}, {'p', 6, 0x7F, {}}, {'p', 7, 0xFF, {{7, 7}}},
        {'p', 8, 0xFF, {{8, -1}}}, {'f', 2, 0xFF, {{8, -1}}}}},
      {"a freed source is reused lowest first",
       {{'p', 0, 0x1, {}}, {'p', 9, 0x3, {{9, 1}}}, {'p', 1, 0x7, {{1, 2}}},
        {'p', 10, 0xF, {{10, 3}}}, {'f', 2, 0x5, {{9, -1}, {10, -1}}},
        {'p', 2, 0x7, {{2, 1}}}, {'p', 3, 0xF, {{3, 3}}}}},
      {"stop frees at once", {{'p', 0, 0x1, {}}, {'p', 1, 0x3, {}}, {'s', 0, 0x2, {{0, -1}, {1, 1}}},
                              {'s', 0, 0x2, {}}, {'p', 2, 0x3, {{2, 0}}}}},
      {"a looping effect is never freed",
       {{'p', 11, 0x1, {}}, {'f', 3, 0x1, {{11, 0}}}, {'s', 11, 0x0, {{11, -1}}}}},
  };
  for (const Script& script : scripts) {
    std::vector<kivo_SoundEffect__ref> e;
    for (int i = 0; i < 12; ++i) e.push_back(effect(i < 9 ? "long.ogg" : "short.ogg"));
    // Effect 11 uses the short file, so without looping it would lose its source within the three
    // frames of the last script.
    e[11]->setLooping(true);
    int n = 0;
    for (const Step& s : script.steps) {
      if (s.op == 'p') e[static_cast<size_t>(s.arg)]->play();
      if (s.op == 's') e[static_cast<size_t>(s.arg)]->stop();
      if (s.op == 'f') frames(s.arg);
      EXPECT_EQ(kivo_Sound::busySources, s.mask) << script.name << ", step " << n;
      for (auto [which, index] : s.indexes) {
        EXPECT_EQ(e[static_cast<size_t>(which)]->sourceIndex, index)
            << script.name << ", step " << n << ", effect " << which;
      }
      ++n;
    }
    // The pool is static and outlives the script. A source still held here would shift the indexes
    // and masks that the next script expects.
    for (auto& x : e) x->stop();
    frame();
  }
}

TEST_F(EffectTest, StopSilencesAtOnce) {
  writeOgg("long.ogg", 2, 44100, 88200);
  kivo_SoundEffect__ref e = effect("long.ogg");
  e->play();
  frame();
  // Shows that the effect was audible, without which the silence below would prove nothing.
  ASSERT_GT(loudest(lastFrame()), 1000);
  e->stop();
  frame();
  // OpenAL fades a stopped voice over a few samples to avoid a click; then nothing.
  EXPECT_LE(loudest(lastFrame(), 2 * 128), DITHER);
  // The check above skips 128 stereo sample frames for the fade; this second frame must be silent
  // from its first sample.
  frame();
  EXPECT_LE(loudest(lastFrame()), DITHER);
}

TEST_F(EffectTest, EffectsVolumeAppliesFromTheNextStartOnAFreeSource) {
  writeOgg("long.ogg", 2, 44100, 88200);
  kivo_SoundEffect__ref e = effect("long.ogg");
  e->setVolume(10);  // kept with the sound, not heard
  e->play();
  // sourceIndex is a position in the pool, not an OpenAL name, so the name has to be looked up.
  int32_t source = (*kivo_Sound::effectSources)[e->sourceIndex];
  EXPECT_FLOAT_EQ(sourceGain(source), 1.0f);
  kivo_Platform::setVolume(1, 30);
  EXPECT_FLOAT_EQ(kivo_Sound::effectsGain, 0.3f);
  EXPECT_FLOAT_EQ(sourceGain(source), 1.0f);  // playing: unchanged
  e->play();                                   // restarted on its source: unchanged
  EXPECT_FLOAT_EQ(sourceGain(source), 1.0f);
  // Giving the source back makes the next play a fresh start, which picks up the gain of 0.3.
  e->stop();
  e->play();
  EXPECT_FLOAT_EQ(sourceGain((*kivo_Sound::effectSources)[e->sourceIndex]), 0.3f);
}

TEST_F(EffectTest, NothingPlaysBeforeTheEngineStarts) {
  writeOgg("long.ogg", 2, 44100, 88200);
  kivo_SoundEffect__ref e = effect("long.ogg");
  // The effect is made while the engine still runs. From here on there is no engine, and play,
  // stop, updateAll and setMusicVolume must all cope with that.
  kivo_Sound::releaseEngine();
  e->play();
  e->stop();
  kivo_Sound::updateAll();
  kivo_Sound::setMusicVolume(50);
  EXPECT_EQ(e->sourceIndex, -1);
  frame();
  EXPECT_LE(loudest(heard), DITHER);
}

class SilentEffectTest : public EffectTest {
  const char* mode() override { return "none"; }
};

TEST_F(SilentEffectTest, WithoutSoundEffectsFreeTheirSourceAtOnce) {
  writeOgg("long.ogg", 2, 44100, 88200);
  kivo_SoundEffect__ref e = effect("long.ogg");
  e->play();
  EXPECT_EQ(e->sourceIndex, 0);
  // The sound lasts two seconds, so a source freed by one step shows that playback is not waited
  // for in this mode.
  kivo_Sound::updateAll();
  EXPECT_EQ(e->sourceIndex, -1);
  EXPECT_EQ(kivo_Sound::busySources, 0u);
}

}  // namespace
