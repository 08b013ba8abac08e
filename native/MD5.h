#pragma once
// MD5 message digest, exactly as RFC 1321 defines it. Used only to derive the device identifier;
// it is not fit for integrity or authentication.

#include <cstdint>

struct md5_context {
  uint32_t countLo;  // bits processed so far, low word
  uint32_t countHi;  // high word
  uint32_t state[4];
  uint8_t buffer[64];  // the current, incomplete block
};

void md5_init(md5_context* ctx);
// A length below 1 does nothing.
void md5_update(md5_context* ctx, const void* bytes, int32_t length);
void md5_transform(md5_context* ctx, const uint8_t block[64]);
// Pads, appends the bit count and writes the 16-byte digest (A first, each word little-endian).
void md5_final(md5_context* ctx, uint8_t digest[16]);
