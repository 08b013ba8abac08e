/*
 * Holds the two key parts and refuses a null one, so the getters of a constructed key return
 * non-null references.
 */
#include "framework/crypto/RSAPrivateKey.h"

#include "runtime/IllegalArgumentException.h"

kivo_crypto_RSAPrivateKey::kivo_crypto_RSAPrivateKey(math_BigInteger__ref modulus, math_BigInteger__ref exponent)
    : modulus_(std::move(modulus)), exponent_(std::move(exponent)) {
  // Tests the members, because the parameters have been moved from.
  if (!modulus_ || !exponent_) kv_throw<lang_IllegalArgumentException>(std::string_view("RSA key part missing"));
}
