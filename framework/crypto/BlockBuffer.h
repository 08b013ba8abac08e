#pragma once
// The buffering that SHA-1 and SHA-256 share: the pending bytes of an unfinished 64-byte block,
// a 64-bit byte count and the final padding with its big-endian bit length.

#include <cstddef>
#include <cstdint>
#include <cstring>

struct kv_block_buffer {
  static constexpr int32_t BLOCK = 64;

  // Two blocks, so the padding always fits.
  uint8_t bytes[2 * BLOCK] = {};
  uint64_t count = 0;

  // Feeds data; `process(const uint8_t* blocks, size_t count)` compresses whole blocks, straight
  // from data where possible (all the whole blocks of data at once).
  template <class Process>
  void update(const uint8_t* data, int32_t length, Process&& process) {
    int32_t idx = static_cast<int32_t>(count % BLOCK);
    count += static_cast<uint64_t>(length);
    if (length < BLOCK - idx) {
      if (length > 0) std::memcpy(bytes + idx, data, static_cast<size_t>(length));
      return;
    }
    int32_t first = BLOCK - idx;
    std::memcpy(bytes + idx, data, static_cast<size_t>(first));
    process(bytes, 1);
    int32_t i = first;
    const int32_t whole = (length - first) / BLOCK;
    if (whole > 0) process(data + i, static_cast<size_t>(whole));
    i += whole * BLOCK;
    if (length > i) std::memcpy(bytes, data + i, static_cast<size_t>(length - i));
  }

  // Pads the message and compresses the last one or two blocks.
  template <class Process>
  void finish(Process&& process) {
    int32_t idx = static_cast<int32_t>(count % BLOCK);
    int32_t padding = idx < 56 ? 56 - idx : 120 - idx;
    bytes[idx] = 0x80;
    std::memset(bytes + idx + 1, 0, static_cast<size_t>(padding - 1));
    uint64_t bits = count * 8;
    for (int32_t i = 0; i < 8; ++i) bytes[idx + padding + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    process(bytes, idx + padding + 8 > BLOCK ? 2 : 1);
  }

  static uint32_t loadBigEndian(const uint8_t* p) noexcept {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
  }
  // The hash words, most significant byte first.
  static void storeBigEndian(const uint32_t* words, int32_t count, int8_t* out) noexcept {
    for (int32_t i = 0; i < 4 * count; ++i) out[i] = static_cast<int8_t>(words[i / 4] >> (24 - 8 * (i % 4)));
  }
};
