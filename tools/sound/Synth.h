#pragma once
// A small deterministic synthesiser for the game's sounds: oscillators with frequency sweeps,
// noise, ADSR envelopes, mixing, and a step sequencer that renders a loop of exact length.
// Samples are floats in -1..1; stereo is interleaved left, right.

#include <cstdint>
#include <vector>

namespace sound {

enum class Wave { Sine, Square, Triangle, Saw, Noise };

// Times in seconds; sustain is a level 0..1. The release runs after the note's length.
struct Envelope {
  float attack = 0.005f;
  float decay = 0.0f;
  float sustain = 1.0f;
  float release = 0.01f;
};

struct Tone {
  Wave wave = Wave::Sine;
  float startHz = 440.0f;
  float endHz = 440.0f;  // a linear sweep from startHz over the note's length
  float seconds = 0.25f;  // length before the release
  float amplitude = 0.5f;
  float duty = 0.5f;       // square wave: the high part of a period
  uint32_t seed = 1;       // noise: the generator's start value
  Envelope envelope;
};

// The number of sample frames of a note, release included.
int32_t toneFrames(const Tone& tone, int32_t rate);

// Renders one mono note.
std::vector<float> renderTone(const Tone& tone, int32_t rate);

// Adds source into target (grown as needed) from frame `at`, scaled by gain.
void mixInto(std::vector<float>& target, const std::vector<float>& source, int32_t at,
             float gain = 1.0f);

// Mono to interleaved stereo with a pan of -1 (left) .. 1 (right), equal power.
std::vector<float> panToStereo(const std::vector<float>& mono, float pan);

// Scales so the largest magnitude is `peak` (silence stays silence).
void normalise(std::vector<float>& samples, float peak);

// The frequency of a MIDI note number (69 = A 440 Hz).
float noteHz(int32_t note);

// One voice of a loop: an instrument and a note per step (-1 rests). Each note lasts
// `stepsHeld` steps before its release.
struct Track {
  Tone instrument;
  std::vector<int32_t> notes;
  int32_t stepsHeld = 1;
  float pan = 0.0f;
  float gain = 1.0f;
};

struct Pattern {
  float bpm = 120.0f;
  int32_t stepsPerBeat = 4;
  int32_t steps = 16;  // the loop's length in steps; tracks repeat their notes to fill it
  std::vector<Track> tracks;
};

// The loop's length in sample frames: steps x the step length, rounded once.
int32_t patternFrames(const Pattern& pattern, int32_t rate);

// Renders the loop as interleaved stereo of exactly patternFrames frames. Releases that run past
// the end wrap to the start, so the loop repeats without a click.
std::vector<float> renderPattern(const Pattern& pattern, int32_t rate);

}  // namespace sound
