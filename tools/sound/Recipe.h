#pragma once
// Sound recipes: a YAML description of an effect (notes placed in time and mixed) or of a music
// loop (a step pattern), rendered with the synthesiser and encoded as Ogg Vorbis.
//
//   rate: 22050            # 8000..192000
//   channels: 1            # 1 or 2
//   quality: 0.4           # the encoder's VBR quality, -0.1..1
//   normalise: 0.9         # scale the peak to this (optional)
//   tones:                 # an effect: every tone mixed at its start time
//     - {wave: square, hz: 880, to: 440, seconds: 0.05, attack: 0.001, release: 0.03, at: 0}
//   pattern:               # or a loop of exact length
//     bpm: 110
//     steps_per_beat: 4
//     steps: 32
//     tracks:
//       - {wave: saw, notes: [45, -1, 52, -1], held: 1, pan: -0.3, gain: 0.6, release: 0.05}
//
// Tone keys: wave (sine, square, triangle, saw, noise), hz, to, seconds, amplitude, duty, seed,
// attack, decay, sustain, release; a placed tone adds at, pan, gain; a track adds notes, held,
// pan, gain (its hz is taken from each note).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/sound/OggVorbis.h"
#include "tools/sound/Synth.h"

namespace sound {

struct PlacedTone {
  Tone tone;
  float at = 0.0f;  // seconds from the start
  float pan = 0.0f;
  float gain = 1.0f;
};

struct Recipe {
  EncodeOptions encoding;
  std::optional<float> normalise;
  std::vector<PlacedTone> tones;
  std::optional<Pattern> pattern;
};

// Parses a recipe; throws std::invalid_argument("<source>:<line>: <what>") for bad YAML, an
// unknown key, a value out of range, or neither (or both) of tones and pattern.
Recipe parseRecipe(const std::string& yaml, const std::string& source);

// The recipe's samples, interleaved by its channel count.
std::vector<float> renderRecipe(const Recipe& recipe);

// Renders and encodes, then runs the self-check; throws std::runtime_error when it fails.
std::vector<uint8_t> buildRecipe(const Recipe& recipe);

}  // namespace sound
