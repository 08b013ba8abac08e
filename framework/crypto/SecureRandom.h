#pragma once
// A generator built on SHA-1: a running SHA-1 state absorbs the seed and every output block, and
// each block is the SHA-1 of everything absorbed so far. The same seed gives the same stream;
// addSystemEntropy() makes the stream unpredictable.

#include "framework/crypto/SHA1.h"

KV_REF(kivo_crypto_SecureRandom);

class kivo_crypto_SecureRandom : public lang_Object {
  KV_CLASS(kivo_crypto_SecureRandom, lang_Object)

 public:
  // The seed is expanded to 20 bytes with the drand48 generator before it is absorbed.
  explicit kivo_crypto_SecureRandom(int64_t seed);

  // Mixes more seed bytes in; the next request starts a fresh block.
  void setSeed(Array<int8_t>* seed);
  // Mixes in 32 bytes from the operating system; lang_IllegalStateException when it has none.
  void addSystemEntropy();
  void nextBytes(Array<int8_t>* out, int32_t offset, int32_t length);
  // The next 8 bytes, big-endian.
  int64_t nextLong();

 private:
  void refill();

  kivo_crypto_SHA1__ref state_;
  kivo_crypto_SHA1__ref scratch_;
  ArrayRef<int8_t> longBytes_;
  int32_t pos_ = 0;
  ArrayRef<int8_t> block_;
};
