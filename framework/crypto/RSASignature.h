#pragma once
// RSASSA-PKCS1-v1_5 (RFC 8017) over any digest with a DigestInfo encoding. Verification
// re-encodes the expected block and compares it whole; it never parses the decoded block.

#include "framework/crypto/Digest.h"
#include "framework/crypto/RSAPrivateKey.h"
#include "framework/crypto/RSAPublicKey.h"
#include "framework/crypto/Signature.h"

KV_REF(kivo_crypto_RSASignature);

class kivo_crypto_RSASignature : public kivo_crypto_Signature {
  KV_CLASS(kivo_crypto_RSASignature, kivo_crypto_Signature)

 public:
  // DER DigestInfo prefixes (RFC 8017 section 9.2, note 1).
  static const ArrayRef<int8_t> MD2_PREFIX;
  static const ArrayRef<int8_t> MD5_PREFIX;
  static const ArrayRef<int8_t> SHA1_PREFIX;
  static const ArrayRef<int8_t> SHA256_PREFIX;
  static const ArrayRef<int8_t> SHA384_PREFIX;
  static const ArrayRef<int8_t> SHA512_PREFIX;

  // Either key may be null. Throws lang_IllegalArgumentException for a digest without a prefix and
  // for a public key that could never check a signature: the modulus must be positive, odd and
  // long enough for the encoding (at least 62 bytes), the exponent odd and above 1.
  kivo_crypto_RSASignature(kivo_crypto_Digest__ref digest, kivo_crypto_RSAPublicKey__ref publicKey,
                           kivo_crypto_RSAPrivateKey__ref privateKey);

  // The prefix for a digest name; lang_IllegalArgumentException when there is none.
  static ArrayRef<int8_t> prefixFor(const lang_String* name);

  // Modulus bytes of the public key, else of the private key, else 0.
  int32_t getLength() override;
  void update(Array<int8_t>* data, int32_t offset, int32_t length) override;
  // Needs the private key (lang_IllegalStateException otherwise).
  void sign(Array<int8_t>* out, int32_t offset) override;
  // Needs the public key (lang_IllegalStateException otherwise); any failure inside is false.
  // The message restarts on every path.
  bool verify(Array<int8_t>* signature) override;

  // EMSA-PKCS1-v1_5: 00 01 FF.. 00 prefix hash, k bytes, at least 8 FF bytes, else
  // lang_IllegalArgumentException.
  static ArrayRef<int8_t> encode(Array<int8_t>* prefix, Array<int8_t>* hash, int32_t k);
  // bytes^exponent mod modulus as k bytes; lang_IllegalStateException unless bytes < modulus.
  static ArrayRef<int8_t> rsa(const Array<int8_t>* bytes, const math_BigInteger* modulus,
                              const math_BigInteger* exponent);
  // r as exactly k big-endian bytes (I2OSP); lang_IllegalArgumentException when it does not fit.
  static ArrayRef<int8_t> toBytes(const math_BigInteger* r, int32_t k);
  ArrayRef<int8_t> publicOp(const Array<int8_t>* bytes);
  ArrayRef<int8_t> privateOp(const Array<int8_t>* bytes);

 private:
  void checkPublicKey() const;

  kivo_crypto_Digest__ref digest_;
  ArrayRef<int8_t> prefix_;
  kivo_crypto_RSAPublicKey__ref publicKey_;
  kivo_crypto_RSAPrivateKey__ref privateKey_;
};
