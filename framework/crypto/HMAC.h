#pragma once
// HMAC (RFC 2104) over any digest: H(key ^ opad || H(key ^ ipad || message)).

#include "framework/crypto/Digest.h"
#include "framework/crypto/Signature.h"

KV_REF(kivo_crypto_HMAC);

class kivo_crypto_HMAC : public kivo_crypto_Signature {
  KV_CLASS(kivo_crypto_HMAC, kivo_crypto_Signature)

 public:
  // The digest becomes this object's own. A key longer than the digest's block is hashed first.
  kivo_crypto_HMAC(kivo_crypto_Digest__ref digest, Array<int8_t>* key);

  int32_t getLength() override { return digest_->getDigestSize(); }
  void update(Array<int8_t>* data, int32_t offset, int32_t length) override;
  void sign(Array<int8_t>* out, int32_t offset) override;
  // Compares in constant time.
  bool verify(Array<int8_t>* signature) override;
  // Starts a new message.
  void reset();

 private:
  kivo_crypto_Digest__ref digest_;
  ArrayRef<int8_t> inner_;
  ArrayRef<int8_t> outer_;
  ArrayRef<int8_t> scratch_;
};
