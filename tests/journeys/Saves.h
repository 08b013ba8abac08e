#pragma once
// Save slots as the game writes them, for comparing a journey's saves byte for byte.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace journey {

using Bytes = std::vector<uint8_t>;

// A slot file: magic, length, CRC-32 of the body, then the body.
inline Bytes slotFile(const Bytes& body) {
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t b : body) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  crc = ~crc;
  const size_t size = body.size() + 8;
  Bytes out(size);
  out[0] = 0xFA;
  out[1] = 0xCE;
  out[2] = static_cast<uint8_t>(size >> 8);
  out[3] = static_cast<uint8_t>(size);
  for (size_t i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  for (size_t i = 0; i < body.size(); ++i) out[8 + i] = body[i];
  return out;
}

// The story's region count in the compiled content (its manifest), which slot 1 records.
inline int storyRegions() {
  std::ifstream in(KV_BINARY_DIR "/content/content.manifest.json");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t story = text.find("\"class\": \"Story\"");
  const size_t count = text.find("\"regionCount\": ", story == std::string::npos ? 0 : story);
  return count == std::string::npos ? -1 : std::atoi(text.c_str() + count + 15);
}

// A fresh game's slot 1: format 3, the music and effects volumes, every flag, no progress, the
// story's regions without results.
inline Bytes freshBody(uint8_t music = 100, uint8_t effects = 100) {
  const int regions = storyRegions();
  Bytes body = {0x03, music, effects, 0xFF, 0, static_cast<uint8_t>(regions >> 8), static_cast<uint8_t>(regions)};
  body.resize(body.size() + 2 * static_cast<size_t>(regions > 0 ? regions : 0), 0);
  return body;
}

}  // namespace journey
