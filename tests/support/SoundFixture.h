#pragma once
// Sound assets for one test: Ogg Vorbis files made in a fresh asset folder by the tools'
// synthesiser and encoder. The decoded samples of each file are what the game's decoder must
// deliver.

#include <cmath>
#include <string>
#include <vector>

#include "framework/core/AssetDir.h"
#include "tools/sound/OggVorbis.h"
#include "tools/sound/Synth.h"

class SoundAssetTest : public AssetDirTest {
 protected:
  // Interleaved samples of a steady tone: a sine per channel (the second a fifth higher), loud
  // enough that every frame of the decoded stream can be compared.
  static std::vector<float> tone(int32_t channels, int32_t rate, int32_t frames, float hz = 440) {
    std::vector<float> out(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    for (int32_t i = 0; i < frames; ++i) {
      for (int32_t c = 0; c < channels; ++c) {
        double f = hz * (1.0 + 0.5 * c);
        out[static_cast<size_t>(i * channels + c)] =
            static_cast<float>(0.5 * std::sin(6.283185307179586 * f * i / rate));
      }
    }
    return out;
  }

  // Writes an asset and returns its decoded samples.
  sound::Decoded writeOgg(const std::string& name, int32_t channels, int32_t rate, int32_t frames,
                          float hz = 440) {
    sound::EncodeOptions o;
    o.channels = channels;
    o.sampleRate = rate;
    std::vector<uint8_t> bytes = sound::encodeOggVorbis(tone(channels, rate, frames, hz), o);
    putAsset(name, bytes);
    return sound::decodeOggVorbis(bytes);
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
};
