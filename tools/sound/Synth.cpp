/*
 * Computes notes sample by sample as oscillator times envelope times amplitude, and combines them
 * into mixes or loops. renderTone makes a mono note, panToStereo spreads it over two channels, and
 * renderPattern does both for each sounding step and adds the result into a buffer of fixed
 * length. No state survives a call: the noise generator starts from the tone's seed, so equal
 * input gives equal samples.
 */
#include "tools/sound/Synth.h"

#include <algorithm>
#include <cmath>

namespace sound {
namespace {

constexpr double TWO_PI = 6.283185307179586;

// Level at time t of a note held for `held` seconds. With attack 0.1, decay 0.1 and sustain 0.5,
// the level at 0.15 is 1 - 0.5 * 0.5 = 0.75. A zero decay never reaches its division, because the
// second range is then empty.
float envelopeAt(const Envelope& e, double t, double held) {
  double level;
  if (t < e.attack) {
    level = e.attack > 0 ? t / e.attack : 1.0;
  } else if (t < e.attack + e.decay) {
    level = 1.0 - (1.0 - e.sustain) * ((t - e.attack) / e.decay);
  } else {
    level = e.sustain;
  }
  if (t >= held) {
    // The release falls from the level reached when the note ended.
    double atEnd = held < e.attack ? (e.attack > 0 ? held / e.attack : 1.0)
                   : held < e.attack + e.decay
                       ? 1.0 - (1.0 - e.sustain) * ((held - e.attack) / e.decay)
                       : e.sustain;
    // Let go at 0.05 during an attack of 0.1, the note falls from 0.5; halfway through the release
    // it is at 0.25. A zero release is silent at once.
    double r = e.release > 0 ? 1.0 - (t - held) / e.release : 0.0;
    level = atEnd * std::max(0.0, r);
  }
  return static_cast<float>(level);
}

// A 32-bit xorshift: the same noise on every run.
float nextNoise(uint32_t& state) {
  // The state must not be 0, which these shifts would never leave.
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return static_cast<float>(static_cast<double>(state) / 2147483648.0 - 1.0);
}

// Expects phase in 0..1, with 1 excluded. The triangle starts at -1, crosses 0 at a quarter and
// peaks at a half. Only noise advances the generator.
float waveAt(Wave wave, double phase, float duty, uint32_t& noise) {
  switch (wave) {
    case Wave::Sine:
      return static_cast<float>(std::sin(TWO_PI * phase));
    case Wave::Square:
      return phase < duty ? 1.0f : -1.0f;
    case Wave::Triangle:
      return static_cast<float>(phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase);
    case Wave::Saw:
      return static_cast<float>(2.0 * phase - 1.0);
    case Wave::Noise:
      return nextNoise(noise);
  }
  return 0.0f;
}

}  // namespace

// Negative times count as zero. The defaults, 0.25 s and 0.01 s of release, give 5733 frames at
// 22050.
int32_t toneFrames(const Tone& tone, int32_t rate) {
  double seconds = std::max(0.0f, tone.seconds) + std::max(0.0f, tone.envelope.release);
  return static_cast<int32_t>(std::lround(seconds * rate));
}

std::vector<float> renderTone(const Tone& tone, int32_t rate) {
  int32_t n = rate > 0 ? toneFrames(tone, rate) : 0;
  std::vector<float> out(static_cast<size_t>(n));
  uint32_t noise = tone.seed ? tone.seed : 1;
  double phase = 0.0;
  double held = std::max(0.0f, tone.seconds);
  for (int32_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / rate;
    // Progress of the sweep, capped at 1 so that the release stays at endHz. From 880 to 440 Hz
    // over 0.1 s, the pitch at 0.05 s is 660.
    double k = held > 0 ? std::min(1.0, t / held) : 1.0;
    double hz = tone.startHz + (tone.endHz - tone.startHz) * k;
    out[static_cast<size_t>(i)] =
        tone.amplitude * envelopeAt(tone.envelope, t, held) * waveAt(tone.wave, phase, tone.duty, noise);
    // Adding up phase keeps the wave continuous while hz changes; computing it from t * hz would
    // bend the sweep. Wrapping keeps it in the range waveAt needs.
    phase += hz / rate;
    phase -= std::floor(phase);
  }
  return out;
}

void mixInto(std::vector<float>& target, const std::vector<float>& source, int32_t at, float gain) {
  if (at < 0) return;
  size_t start = static_cast<size_t>(at);
  // Only grows, and new elements start at zero, so earlier sounds are kept and added to.
  if (target.size() < start + source.size()) target.resize(start + source.size());
  for (size_t i = 0; i < source.size(); ++i) target[start + i] += gain * source[i];
}

std::vector<float> panToStereo(const std::vector<float>& mono, float pan) {
  // Maps -1..1 to an angle of 0 to 90 degrees, so the squares of both gains sum to 1; the centre
  // gives each side about 0.707.
  double angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * (TWO_PI / 8.0);
  float left = static_cast<float>(std::cos(angle));
  float right = static_cast<float>(std::sin(angle));
  std::vector<float> out(mono.size() * 2);
  for (size_t i = 0; i < mono.size(); ++i) {
    out[2 * i] = mono[i] * left;
    out[2 * i + 1] = mono[i] * right;
  }
  return out;
}

void normalise(std::vector<float>& samples, float peak) {
  float most = 0.0f;
  for (float s : samples) most = std::max(most, std::fabs(s));
  // Silence has no peak to divide by.
  if (most == 0.0f) return;
  float k = peak / most;
  for (float& s : samples) s *= k;
}

float noteHz(int32_t note) {
  // Twelve notes double the frequency: 81 is 880 Hz and 57 is 220 Hz.
  return static_cast<float>(440.0 * std::pow(2.0, (note - 69) / 12.0));
}

int32_t patternFrames(const Pattern& p, int32_t rate) {
  if (p.bpm <= 0 || p.stepsPerBeat <= 0 || p.steps <= 0 || rate <= 0) return 0;
  double stepSeconds = 60.0 / p.bpm / p.stepsPerBeat;
  // At 110 bpm, 4 steps per beat and 32 steps, this is 96218 frames at 22050. Rounding each step
  // to 3007 first would give 96224 and drift from the tempo.
  return static_cast<int32_t>(std::lround(stepSeconds * p.steps * rate));
}

std::vector<float> renderPattern(const Pattern& p, int32_t rate) {
  int32_t frames = patternFrames(p, rate);
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  // Also protects the division and the modulo below from zero.
  if (frames == 0) return out;
  double stepSeconds = 60.0 / p.bpm / p.stepsPerBeat;
  for (const Track& track : p.tracks) {
    if (track.notes.empty()) continue;
    for (int32_t step = 0; step < p.steps; ++step) {
      int32_t note = track.notes[static_cast<size_t>(step) % track.notes.size()];
      if (note < 0) continue;
      Tone tone = track.instrument;
      // Taken before startHz is replaced, so the instrument's sweep is transposed with the note:
      // 880 to 440 becomes 440 to 220 for note 69. A zero startHz gives no finite ratio and means
      // no sweep.
      double ratio = tone.endHz / tone.startHz;
      tone.startHz = noteHz(note);
      tone.endHz = static_cast<float>(tone.startHz * (std::isfinite(ratio) ? ratio : 1.0));
      tone.seconds = static_cast<float>(stepSeconds * std::max(1, track.stepsHeld));
      // Gives each step its own noise, still the same on every run.
      tone.seed = track.instrument.seed + static_cast<uint32_t>(step);
      std::vector<float> stereo = panToStereo(renderTone(tone, rate), track.pan);
      // Rounded from the loop's start, so errors do not pile up; doubled to land on a left sample.
      size_t at = static_cast<size_t>(std::lround(step * stepSeconds * rate)) * 2;
      for (size_t i = 0; i < stereo.size(); ++i) {
        // The size is even, so wrapped samples keep their channel: in 1000 elements, 990 + 12
        // lands on 2.
        out[(at + i) % out.size()] += track.gain * stereo[i];
      }
    }
  }
  return out;
}

}  // namespace sound
