#pragma once
// A deterministic Ogg Vorbis encoder over libvorbisenc and libogg (fixed stream serial number,
// no tags, no timestamps: the same samples give the same bytes), and the self-check that decodes
// a file again with libvorbisfile, the decoder the game uses.

#include <cstdint>
#include <string>
#include <vector>

namespace sound {

struct EncodeOptions {
  int32_t channels = 1;
  int32_t sampleRate = 22050;
  float quality = 0.4f;             // libvorbisenc's VBR quality, -0.1 .. 1
  uint32_t serial = 0x4B56534Eu;    // the Ogg stream's serial number
};

// Encodes interleaved float samples (-1..1, clipped). Throws std::invalid_argument for a channel
// count outside 1..8, a rate outside 8000..192000, a sample count that is not whole frames, or
// when the encoder refuses the settings.
std::vector<uint8_t> encodeOggVorbis(const std::vector<float>& interleaved,
                                     const EncodeOptions& options);

struct Decoded {
  int32_t channels = 0;
  int32_t sampleRate = 0;
  int32_t frames = 0;
  std::vector<int16_t> samples;  // interleaved
};

// Decodes a whole file from memory with libvorbisfile, as the game does; throws std::runtime_error when it cannot.
Decoded decodeOggVorbis(const std::vector<uint8_t>& bytes);

// The self-check of an encoded file: it decodes, with the expected channels, rate and frame
// count. Returns an empty text when it passes, else what is wrong.
std::string checkOggVorbis(const std::vector<uint8_t>& bytes, const EncodeOptions& options,
                           int32_t frames);

}  // namespace sound
