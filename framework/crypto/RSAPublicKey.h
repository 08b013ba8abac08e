#pragma once
// An RSA public key: modulus and public exponent.

#include "runtime/BigInteger.h"

KV_REF(kivo_crypto_RSAPublicKey);

class kivo_crypto_RSAPublicKey : public lang_Object {
  KV_CLASS(kivo_crypto_RSAPublicKey, lang_Object)

 public:
  // Throws lang_IllegalArgumentException for a null part.
  kivo_crypto_RSAPublicKey(math_BigInteger__ref modulus, math_BigInteger__ref exponent);

  math_BigInteger__ref getModulus() const { return modulus_; }
  math_BigInteger__ref getExponent() const { return exponent_; }

 private:
  const math_BigInteger__ref modulus_;
  const math_BigInteger__ref exponent_;
};
