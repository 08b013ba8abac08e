/*
 * Computes SHA-1 over a message fed in pieces. The block buffer collects partial blocks and passes
 * whole ones to processBlocks, which updates the five chaining words in h_. Finishing pads the
 * message, writes those words out and resets the object for the next message.
 */
#include "framework/crypto/SHA1.h"

#include <bit>

#include "framework/crypto/ByteRange.h"
#include "framework/crypto/ShaInstructions.h"
#include "runtime/IllegalArgumentException.h"

const lang_String__ref kivo_crypto_SHA1::NAME = lang_String::literal(u"SHA-1");

kivo_crypto_SHA1::kivo_crypto_SHA1() { reset(); }

void kivo_crypto_SHA1::reset() {
  h_[0] = 0x67452301;
  h_[1] = 0xEFCDAB89;
  h_[2] = 0x98BADCFE;
  h_[3] = 0x10325476;
  h_[4] = 0xC3D2E1F0;
  // Old bytes may stay in the buffer: the write position comes from count, so they are overwritten
  // before use.
  buffer_.count = 0;
}

void kivo_crypto_SHA1::update(Array<int8_t>* data, int32_t offset, int32_t length) {
  kv_check_byte_range(data, offset, length);
  buffer_.update(reinterpret_cast<const uint8_t*>(data->data) + offset, length,
                 [this](const uint8_t* b, size_t n) { processBlocks(b, n); });
}

void kivo_crypto_SHA1::digest(Array<int8_t>* out, int32_t offset) {
  kv_check_byte_range(out, offset, 20);
  // Up to 55 pending bytes leave room for the 0x80 byte and the 8 length bytes in one block, while
  // 56 take a second.
  buffer_.finish([this](const uint8_t* b, size_t n) { processBlocks(b, n); });
  kv_block_buffer::storeBigEndian(h_, 5, out->data + offset);
  reset();
}

void kivo_crypto_SHA1::copyState(const kivo_crypto_SHA1* other) {
  if (!other) kv_throw<lang_IllegalArgumentException>(std::string_view("no digest to copy"));
  if (other == this) return;
  // The message schedule w_ is not copied, because processBlock refills it for each block.
  std::copy(std::begin(other->h_), std::end(other->h_), h_);
  buffer_ = other->buffer_;
}

void kivo_crypto_SHA1::processBlocks(const uint8_t* blocks, size_t count) {
  // Both paths advance the same h_ words, so they must give identical results.
  if (kv_sha_instructions_used()) {
    kv_sha1_blocks_cpu(h_, blocks, count);
    return;
  }
  for (size_t i = 0; i < count; ++i) processBlock(blocks + 64 * i);
}

void kivo_crypto_SHA1::processBlock(const uint8_t* block) {
  uint32_t* w = w_;
  for (int i = 0; i < 16; ++i) w[i] = kv_block_buffer::loadBigEndian(block + 4 * i);
  // Each word depends on words up to 16 places back, so the loop has to run upwards.
  for (int i = 16; i < 80; ++i) w[i] = std::rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4];
  for (int i = 0; i < 80; ++i) {
    uint32_t f, k;
    if (i < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (i < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    uint32_t t = std::rotl(a, 5) + f + e + k + w[i];
    e = d;
    d = c;
    c = std::rotl(b, 30);
    b = a;
    a = t;
  }
  // Adding the working values to the previous state chains this block to those before it, with
  // sums wrapping modulo 2^32.
  h_[0] += a;
  h_[1] += b;
  h_[2] += c;
  h_[3] += d;
  h_[4] += e;
}
