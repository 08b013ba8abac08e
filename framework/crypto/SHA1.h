#pragma once
// SHA-1 (FIPS 180-4): 64-byte blocks, 20-byte digest.

#include "framework/crypto/BlockBuffer.h"
#include "framework/crypto/Digest.h"

KV_REF(kivo_crypto_SHA1);

class kivo_crypto_SHA1 : public kivo_crypto_Digest {
  KV_CLASS(kivo_crypto_SHA1, kivo_crypto_Digest)

 public:
  // The algorithm's name, also used to choose its signature encoding.
  static const lang_String__ref NAME;

  kivo_crypto_SHA1();

  lang_String__ref getName() override { return NAME; }
  int32_t getBlockSize() override { return 64; }
  int32_t getDigestSize() override { return 20; }
  void reset() override;
  void update(Array<int8_t>* data, int32_t offset, int32_t length) override;
  void digest(Array<int8_t>* out, int32_t offset) override;

  // Becomes a copy of other's running state, so it can be finished while other goes on.
  void copyState(const kivo_crypto_SHA1* other);

 private:
  // With the processor's SHA instructions where it has them, else the portable rounds.
  void processBlocks(const uint8_t* blocks, size_t count);
  void processBlock(const uint8_t* block);

  uint32_t h_[5];
  uint32_t w_[80];
  kv_block_buffer buffer_;
};
