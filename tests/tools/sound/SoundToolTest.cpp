/*
 * Tests the synthesiser and the Ogg Vorbis codec by measuring signals instead of comparing stored
 * audio. Frequency is estimated from zero crossings and loudness from peaks within chosen windows,
 * so each window must lie inside the envelope stage it is meant to check. The codec tests encode
 * rendered tones, decode them again and compare lengths, samples and error energy, then feed
 * settings and files that must be refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "tools/sound/OggVorbis.h"
#include "tools/sound/Synth.h"

using namespace sound;

namespace {

// Rising zero crossings per second: the frequency of a clean periodic signal.
double measuredHz(const std::vector<float>& s, int32_t rate, size_t from, size_t to) {
  int crossings = 0;
  // Each period counts once, at the step from below zero to zero or above. The window sets the
  // resolution: over half a second one crossing is worth 2 Hz, over a tenth of a second 10 Hz, and
  // the tolerances in the tests allow for that.
  for (size_t i = from + 1; i < to; ++i) crossings += s[i - 1] < 0 && s[i] >= 0;
  return crossings * static_cast<double>(rate) / static_cast<double>(to - from);
}

// Largest absolute sample of the half-open range from..to, or 0 when the range is empty.
float peak(const std::vector<float>& s, size_t from, size_t to) {
  float p = 0;
  for (size_t i = from; i < to; ++i) p = std::max(p, std::fabs(s[i]));
  return p;
}

}  // namespace

TEST(Synth, TonesHaveTheirFrequencyLengthAndEnvelope) {
  struct Case { Wave wave; float hz; };
  for (Case c : {Case{Wave::Sine, 440}, Case{Wave::Square, 1000}, Case{Wave::Triangle, 220},
                 Case{Wave::Saw, 330}}) {
    Tone t;
    t.wave = c.wave;
    t.startHz = t.endHz = c.hz;
    t.seconds = 1.0f;
    t.amplitude = 0.8f;
    // Attack 0.1 s, decay 0.1 s, sustain level 0.5, release 0.2 s. The release follows the tone's
    // own second, which gives 1.2 s x 44100 = 52920 samples. The attack ends at sample 4410 and
    // the decay at 8820, so the window from 22050 on sees the sustain alone.
    t.envelope = {0.1f, 0.1f, 0.5f, 0.2f};
    std::vector<float> s = renderTone(t, 44100);
    ASSERT_EQ(s.size(), 52920u) << static_cast<int>(c.wave);  // 1.2 s
    EXPECT_NEAR(measuredHz(s, 44100, 22050, 44100), c.hz, 3.0) << static_cast<int>(c.wave);
    EXPECT_NEAR(peak(s, 2000, 2205), 0.8f * 0.5f, 0.05f);  // half-way up the attack
    EXPECT_NEAR(peak(s, 22050, 44100), 0.8f * 0.5f, 0.02f);  // sustain
    EXPECT_LT(peak(s, 52800, 52920), 0.01f);  // released
  }
}

TEST(Synth, SweepsMoveFromStartToEndAndNoiseRepeats) {
  Tone t;
  t.startHz = 200;
  t.endHz = 2000;
  t.seconds = 1.0f;
  std::vector<float> s = renderTone(t, 44100);
  // The pitch rises linearly, so a window shows the pitch at its middle: the first tenth centres
  // on 200 + 1800 x 0.05 = 290 Hz, the last on 200 + 1800 x 0.95 = 1910 Hz.
  EXPECT_NEAR(measuredHz(s, 44100, 0, 4410), 290, 15);
  EXPECT_NEAR(measuredHz(s, 44100, 39690, 44100), 1910, 30);

  Tone n;
  n.wave = Wave::Noise;
  n.seed = 7;
  // Noise depends on its seed alone; repeatable encoded files need that.
  EXPECT_EQ(renderTone(n, 22050), renderTone(n, 22050));
  Tone other = n;
  other.seed = 8;
  EXPECT_NE(renderTone(n, 22050), renderTone(other, 22050));
}

TEST(Synth, PatternIsExactlyItsLoopAndWrapsReleases) {
  Pattern p;
  p.bpm = 120;
  p.stepsPerBeat = 4;
  p.steps = 8;  // 8 x 0.125 s = 1 s
  Track bass;
  bass.instrument.wave = Wave::Square;
  bass.instrument.envelope = {0.0f, 0.0f, 1.0f, 0.25f};
  // The note starts at 0.875 s and ends with the loop at 1 s, so its release of 0.25 s has no room
  // left and must be added to the loop's beginning.
  bass.notes = {-1, -1, -1, -1, -1, -1, -1, 57};  // only the last step sounds
  bass.pan = -1;
  p.tracks.push_back(bass);
  ASSERT_EQ(patternFrames(p, 22050), 22050);
  std::vector<float> s = renderPattern(p, 22050);
  ASSERT_EQ(s.size(), 2u * 22050);
  // Hard left: the right channel is silent.
  float right = 0;
  for (size_t i = 1; i < s.size(); i += 2) right = std::max(right, std::fabs(s[i]));
  EXPECT_LT(right, 1e-6f);
  // The last step's release has wrapped to the start of the loop; the middle is silent.
  EXPECT_GT(std::fabs(s[2 * 100]), 0.1f);
  // Frame 11025 is at 0.5 s, past the wrapped release and before the note.
  EXPECT_EQ(s[2 * 11025], 0.0f);
  EXPECT_NEAR(noteHz(69), 440.0f, 1e-3f);
  // Twelve notes down is an octave, half the frequency.
  EXPECT_NEAR(noteHz(57), 220.0f, 1e-3f);
}

TEST(OggVorbis, EncodesDeterministicallyAndPassesItsSelfCheck) {
  struct Case { int32_t channels, rate, frames; };
  // The edges are a single frame and three channels, besides ordinary mono and stereo.
  for (Case c : {Case{1, 22050, 44100}, Case{2, 44100, 10000}, Case{1, 44100, 1}, Case{3, 22050, 5000}}) {
    Tone t;
    // Long enough for the longest case, 44100 frames at 22050 Hz, which needs 2 s.
    t.seconds = 10.0f;
    std::vector<float> mono = renderTone(t, c.rate);
    std::vector<float> pcm;
    for (int32_t i = 0; i < c.frames; ++i) {
      // Each mono sample is repeated for every channel, which makes interleaved frames.
      for (int32_t ch = 0; ch < c.channels; ++ch) pcm.push_back(mono[static_cast<size_t>(i)]);
    }
    EncodeOptions o;
    o.channels = c.channels;
    o.sampleRate = c.rate;
    std::vector<uint8_t> a = encodeOggVorbis(pcm, o);
    EXPECT_EQ(a, encodeOggVorbis(pcm, o)) << c.channels << " " << c.rate;
    EXPECT_EQ(checkOggVorbis(a, o, c.frames), "") << c.channels << " " << c.rate;
    // A frame count off by one must produce a message, or the check just above would prove little.
    EXPECT_NE(checkOggVorbis(a, o, c.frames + 1), "");
    EncodeOptions otherSerial = o;
    // The serial number is stored in the Ogg pages, so it changes the file but must not change the
    // sound.
    otherSerial.serial = 99;
    std::vector<uint8_t> b = encodeOggVorbis(pcm, otherSerial);
    EXPECT_NE(a, b);
    EXPECT_EQ(decodeOggVorbis(a).samples, decodeOggVorbis(b).samples);
  }
}

TEST(OggVorbis, DecodedSamplesFollowTheInput) {
  Tone t;
  t.startHz = t.endHz = 500;
  t.seconds = 0.5f;
  t.amplitude = 0.5f;
  // A flat envelope keeps the level steady, so the error is measured against a constant tone.
  t.envelope = {0.0f, 0.0f, 1.0f, 0.0f};
  std::vector<float> pcm = renderTone(t, 22050);
  EncodeOptions o;
  Decoded d = decodeOggVorbis(encodeOggVorbis(pcm, o));
  ASSERT_EQ(d.samples.size(), pcm.size());
  double error = 0, energy = 0;
  for (size_t i = 0; i < pcm.size(); ++i) {
    // Decoded samples are 16-bit integers, scaled back to -1..1. Comparing index by index also
    // catches a shift in time, which would raise the error sharply.
    double e = d.samples[i] / 32768.0 - pcm[i];
    error += e * e;
    energy += static_cast<double>(pcm[i]) * pcm[i];
  }
  EXPECT_LT(error / energy, 0.01);  // better than 20 dB
}

TEST(OggVorbis, RefusesBadSettingsAndBadFiles) {
  EncodeOptions o;
  o.channels = 0;
  EXPECT_THROW(encodeOggVorbis({}, o), std::invalid_argument);
  o.channels = 2;
  // Three samples are not a whole number of stereo frames.
  EXPECT_THROW(encodeOggVorbis({0.0f, 0.0f, 0.0f}, o), std::invalid_argument);
  // The channel count is valid again by now, which leaves the rate as the setting under test.
  o.sampleRate = 1000;
  EXPECT_THROW(encodeOggVorbis({}, o), std::invalid_argument);
  EXPECT_THROW(decodeOggVorbis({}), std::runtime_error);
  // The right four-byte signature, but cut off within the page header.
  EXPECT_THROW(decodeOggVorbis({'O', 'g', 'g', 'S', 0, 0}), std::runtime_error);
  // The check reports a bad file through its returned text instead of throwing.
  EXPECT_NE(checkOggVorbis({1, 2, 3}, EncodeOptions{}, 0), "");
}
