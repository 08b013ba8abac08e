#include "native/MD5.h"

#include <cstring>

namespace {

constexpr uint32_t K[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr int S[16] = {7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21};

inline uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

}  // namespace

void md5_init(md5_context* ctx) {
  ctx->countLo = 0;
  ctx->countHi = 0;
  ctx->state[0] = 0x67452301;
  ctx->state[1] = 0xefcdab89;
  ctx->state[2] = 0x98badcfe;
  ctx->state[3] = 0x10325476;
  std::memset(ctx->buffer, 0, sizeof ctx->buffer);
}

void md5_transform(md5_context* ctx, const uint8_t block[64]) {
  uint32_t x[16];
  for (int i = 0; i < 16; ++i) {
    x[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 | uint32_t(block[i * 4 + 2]) << 16 |
           uint32_t(block[i * 4 + 3]) << 24;
  }
  uint32_t a = ctx->state[0], b = ctx->state[1], c = ctx->state[2], d = ctx->state[3];
  for (int i = 0; i < 64; ++i) {
    uint32_t f;
    int g;
    int round = i / 16;
    if (round == 0) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (round == 1) {
      f = (d & b) | (~d & c);
      g = (5 * i + 1) % 16;
    } else if (round == 2) {
      f = b ^ c ^ d;
      g = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) % 16;
    }
    uint32_t t = d;
    d = c;
    c = b;
    b = b + rotl(a + f + K[i] + x[g], S[round * 4 + i % 4]);
    a = t;
  }
  ctx->state[0] += a;
  ctx->state[1] += b;
  ctx->state[2] += c;
  ctx->state[3] += d;
}

void md5_update(md5_context* ctx, const void* bytes, int32_t length) {
  if (length < 1) return;
  const uint8_t* in = static_cast<const uint8_t*>(bytes);
  uint32_t n = static_cast<uint32_t>(length);
  uint32_t used = (ctx->countLo >> 3) & 63;
  uint32_t lo = ctx->countLo + (n << 3);
  if (lo < ctx->countLo) ++ctx->countHi;
  ctx->countHi += n >> 29;
  ctx->countLo = lo;

  uint32_t room = 64 - used;
  uint32_t i = 0;
  if (n >= room) {
    std::memcpy(ctx->buffer + used, in, room);
    md5_transform(ctx, ctx->buffer);
    // Whole blocks straight from the input.
    for (i = room; i + 64 <= n; i += 64) md5_transform(ctx, in + i);
    used = 0;
  }
  std::memcpy(ctx->buffer + used, in + i, n - i);
}

void md5_final(md5_context* ctx, uint8_t digest[16]) {
  uint8_t bits[8];
  for (int i = 0; i < 4; ++i) {
    bits[i] = static_cast<uint8_t>(ctx->countLo >> (8 * i));
    bits[i + 4] = static_cast<uint8_t>(ctx->countHi >> (8 * i));
  }
  static const uint8_t PADDING[64] = {0x80};
  uint32_t used = (ctx->countLo >> 3) & 63;
  uint32_t pad = used < 56 ? 56 - used : 120 - used;
  md5_update(ctx, PADDING, static_cast<int32_t>(pad));
  md5_update(ctx, bits, 8);
  for (int i = 0; i < 4; ++i) {
    for (int k = 0; k < 4; ++k) digest[i * 4 + k] = static_cast<uint8_t>(ctx->state[i] >> (8 * k));
  }
}
