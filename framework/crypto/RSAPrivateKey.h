#pragma once
// An RSA private key: modulus and private exponent.

#include "runtime/BigInteger.h"

KV_REF(kivo_crypto_RSAPrivateKey);

class kivo_crypto_RSAPrivateKey : public lang_Object {
  KV_CLASS(kivo_crypto_RSAPrivateKey, lang_Object)

 public:
  // Throws lang_IllegalArgumentException for a null part.
  kivo_crypto_RSAPrivateKey(math_BigInteger__ref modulus, math_BigInteger__ref exponent);

  math_BigInteger__ref getModulus() const { return modulus_; }
  math_BigInteger__ref getExponent() const { return exponent_; }

 private:
  const math_BigInteger__ref modulus_;
  const math_BigInteger__ref exponent_;
};
