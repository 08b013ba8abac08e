/*
 * Computes SHA-256 by folding 64-byte blocks into the eight words of h_. Input goes through the
 * block buffer, which calls back into processBlocks, and that picks the processor's instructions
 * or the portable rounds. The choice is made afresh on each call, even within one message, so both
 * paths must leave identical words in h_.
 */
#include "framework/crypto/SHA256.h"

#include <bit>

#include "framework/crypto/ByteRange.h"
#include "framework/crypto/ShaInstructions.h"

const lang_String__ref kivo_crypto_SHA256::NAME = lang_String::literal(u"SHA-256");

kivo_crypto_SHA256::kivo_crypto_SHA256() { reset(); }

void kivo_crypto_SHA256::reset() {
  static constexpr uint32_t INITIAL[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                          0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::copy(std::begin(INITIAL), std::end(INITIAL), h_);
  buffer_.count = 0;
}

void kivo_crypto_SHA256::update(Array<int8_t>* data, int32_t offset, int32_t length) {
  kv_check_byte_range(data, offset, length);
  // The callback's n counts 64-byte blocks, not bytes.
  buffer_.update(reinterpret_cast<const uint8_t*>(data->data) + offset, length,
                 [this](const uint8_t* b, size_t n) { processBlocks(b, n); });
}

void kivo_crypto_SHA256::digest(Array<int8_t>* out, int32_t offset) {
  kv_check_byte_range(out, offset, 32);
  buffer_.finish([this](const uint8_t* b, size_t n) { processBlocks(b, n); });
  kv_block_buffer::storeBigEndian(h_, 8, out->data + offset);
  // Finishing has changed h_, so without this reset the next message would start from the old
  // digest.
  reset();
}

void kivo_crypto_SHA256::processBlocks(const uint8_t* blocks, size_t count) {
  if (kv_sha_instructions_used()) {
    kv_sha256_blocks_cpu(h_, blocks, count);
    return;
  }
  for (size_t i = 0; i < count; ++i) processBlock(blocks + 64 * i);
}

void kivo_crypto_SHA256::processBlock(const uint8_t* block) {
  uint32_t* w = w_;
  for (int i = 0; i < 16; ++i) w[i] = kv_block_buffer::loadBigEndian(block + 4 * i);
  for (int i = 16; i < 64; ++i) {
    uint32_t s0 = std::rotr(w[i - 15], 7) ^ std::rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    uint32_t s1 = std::rotr(w[i - 2], 17) ^ std::rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    // Sums wrap modulo 2^32, as the algorithm requires. The first derived word, w[16], uses w[0],
    // w[1], w[9] and w[14].
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4], f = h_[5], g = h_[6], h = h_[7];
  for (int i = 0; i < 64; ++i) {
    uint32_t S1 = std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25);
    uint32_t ch = (e & f) ^ (~e & g);
    uint32_t t1 = h + S1 + ch + KV_SHA256_ROUNDS[i] + w[i];
    uint32_t S0 = std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22);
    uint32_t maj = (a & b) ^ (a & c) ^ (b & c);
    uint32_t t2 = S0 + maj;
    // Shifting from h towards a copies each value before it is overwritten; e must take d + t1
    // before d becomes c.
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  // Adding onto the old words chains the blocks: the sum is the next block's starting state.
  h_[0] += a;
  h_[1] += b;
  h_[2] += c;
  h_[3] += d;
  h_[4] += e;
  h_[5] += f;
  h_[6] += g;
  h_[7] += h;
}
