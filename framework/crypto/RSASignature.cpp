/*
 * Signs and verifies message hashes with RSA. The constructor picks the prefix by the digest's
 * name and checks the public key, then update feeds the message to the digest. Both sign and
 * verify finish the hash and build the same padded block with encode: sign raises that block to
 * the private exponent, while verify raises the signature to the public exponent and compares the
 * result with the block. Finishing the hash resets the digest, so one object can handle message
 * after message.
 */
#include "framework/crypto/RSASignature.h"

#include <algorithm>
#include <string>

#include "framework/crypto/ByteRange.h"
#include "framework/crypto/SHA1.h"
#include "framework/crypto/SHA256.h"
#include "framework/util/ArrayUtils.h"
#include "native/Arrays.h"
#include "runtime/Exception.h"
#include "runtime/IllegalArgumentException.h"
#include "runtime/IllegalStateException.h"

namespace {

// Takes uint8_t values because a constant above 0x7f in an int8_t list would be a narrowing error.
ArrayRef<int8_t> bytesOf(std::initializer_list<uint8_t> v) {
  ArrayRef<int8_t> a = Array<int8_t>::make(static_cast<int32_t>(v.size()));
  std::transform(v.begin(), v.end(), a->data, [](uint8_t b) { return static_cast<int8_t>(b); });
  return a;
}

const lang_String__ref MD2_NAME = lang_String::literal(u"MD2");
const lang_String__ref MD5_NAME = lang_String::literal(u"MD5");
const lang_String__ref SHA384_NAME = lang_String::literal(u"SHA-384");
const lang_String__ref SHA512_NAME = lang_String::literal(u"SHA-512");
const lang_String__ref ENCODING_TOO_LONG = lang_String::literal(u"intended encoded message length too short");

// The smallest modulus accepted, in bytes: SHA-256's encoding needs 62.
constexpr int32_t MIN_MODULUS_BYTES = 62;

// Rounds up to whole bytes: 2041 to 2048 bits give 256, and 2040 bits give 255.
int32_t modulusBytes(const math_BigInteger* modulus) { return (modulus->bitLength() + 7) / 8; }

[[noreturn]] void badKey(const std::string& why) {
  kv_throw<lang_IllegalArgumentException>(std::string_view("unusable RSA public key: " + why));
}

}  // namespace

const ArrayRef<int8_t> kivo_crypto_RSASignature::MD2_PREFIX =
    bytesOf({0x30, 0x20, 0x30, 0x0c, 0x06, 0x08, 0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x02, 0x02, 0x05, 0x00, 0x04, 0x10});
const ArrayRef<int8_t> kivo_crypto_RSASignature::MD5_PREFIX =
    bytesOf({0x30, 0x20, 0x30, 0x0c, 0x06, 0x08, 0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x02, 0x05, 0x05, 0x00, 0x04, 0x10});
const ArrayRef<int8_t> kivo_crypto_RSASignature::SHA1_PREFIX =
    bytesOf({0x30, 0x21, 0x30, 0x09, 0x06, 0x05, 0x2b, 0x0e, 0x03, 0x02, 0x1a, 0x05, 0x00, 0x04, 0x14});
const ArrayRef<int8_t> kivo_crypto_RSASignature::SHA256_PREFIX = bytesOf(
    {0x30, 0x31, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01, 0x05, 0x00, 0x04, 0x20});
const ArrayRef<int8_t> kivo_crypto_RSASignature::SHA384_PREFIX = bytesOf(
    {0x30, 0x41, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x02, 0x05, 0x00, 0x04, 0x30});
const ArrayRef<int8_t> kivo_crypto_RSASignature::SHA512_PREFIX = bytesOf(
    {0x30, 0x51, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x03, 0x05, 0x00, 0x04, 0x40});

kivo_crypto_RSASignature::kivo_crypto_RSASignature(kivo_crypto_Digest__ref digest,
                                                   kivo_crypto_RSAPublicKey__ref publicKey,
                                                   kivo_crypto_RSAPrivateKey__ref privateKey)
    : digest_(std::move(digest)), publicKey_(std::move(publicKey)), privateKey_(std::move(privateKey)) {
  if (!digest_) kv_throw<lang_IllegalArgumentException>(std::string_view("RSA signature needs a digest"));
  // Must come before checkPublicKey, which uses the prefix length to work out the smallest
  // modulus.
  prefix_ = prefixFor(digest_->getName().get());
  if (publicKey_) checkPublicKey();
}

void kivo_crypto_RSASignature::checkPublicKey() const {
  const math_BigInteger* n = publicKey_->getModulus().get();
  const math_BigInteger* e = publicKey_->getExponent().get();
  if (n->signum() <= 0) badKey("the modulus is not positive (a leading zero byte may be missing)");
  // A product of odd primes is odd, so an even number cannot be a proper RSA modulus.
  if (!n->testBit(0)) badKey("the modulus is even");
  // The 11 extra bytes are the three fixed ones and the minimum of eight FF bytes. SHA-256 needs
  // 19 + 32 + 11 = 62 and SHA-512 needs 19 + 64 + 11 = 94, while SHA-1 needs only 46 and is raised
  // to 62.
  const int32_t needed = std::max(MIN_MODULUS_BYTES, prefix_->length + digest_->getDigestSize() + 11);
  if (modulusBytes(n) < needed) {
    badKey("the modulus has " + std::to_string(modulusBytes(n)) + " bytes, at least " + std::to_string(needed) +
           " are needed");
  }
  // An exponent of 1 would return the signature unchanged, so anyone could write a block that
  // verifies. The smallest exponent accepted is 3.
  if (e->signum() <= 0 || e->bitLength() < 2 || !e->testBit(0)) badKey("the exponent must be odd and above 1");
}

ArrayRef<int8_t> kivo_crypto_RSASignature::prefixFor(const lang_String* name) {
  // Built on each call, so the names defined in other source files are read at call time and not
  // while this file's static objects are being initialised.
  const struct {
    const lang_String* name;
    const ArrayRef<int8_t>& prefix;
  } table[] = {
      {MD2_NAME.get(), MD2_PREFIX},
      {MD5_NAME.get(), MD5_PREFIX},
      {kivo_crypto_SHA1::NAME.get(), SHA1_PREFIX},
      {kivo_crypto_SHA256::NAME.get(), SHA256_PREFIX},
      {SHA384_NAME.get(), SHA384_PREFIX},
      {SHA512_NAME.get(), SHA512_PREFIX},
  };
  for (const auto& row : table) {
    // A null name matches no row and ends in the exception below.
    if (name && name->contentEquals(row.name)) return row.prefix;
  }
  kv_throw<lang_IllegalArgumentException>();
}

int32_t kivo_crypto_RSASignature::getLength() {
  // The public key wins when both are present, while sign sizes its output by the private key. The
  // two agree only if both keys have moduli of the same byte length.
  if (publicKey_) return modulusBytes(publicKey_->getModulus().get());
  if (privateKey_) return modulusBytes(privateKey_->getModulus().get());
  return 0;
}

void kivo_crypto_RSASignature::update(Array<int8_t>* data, int32_t offset, int32_t length) {
  digest_->update(data, offset, length);
}

void kivo_crypto_RSASignature::sign(Array<int8_t>* out, int32_t offset) {
  if (!privateKey_) {
    digest_->reset();
    kv_throw<lang_IllegalStateException>();
  }
  const int32_t k = modulusBytes(privateKey_->getModulus().get());
  // Done before the hash is finished, so a bad output range leaves the absorbed message in the
  // digest.
  kv_check_byte_range(out, offset, k);
  ArrayRef<int8_t> h = kivo_crypto_Digest::digestToArray(digest_.get());
  ArrayRef<int8_t> s = privateOp(encode(prefix_.get(), h.get(), k).get());
  native_array_copy_bytes(s.get(), 0, out, offset, k);
}

bool kivo_crypto_RSASignature::verify(Array<int8_t>* signature) {
  // Every exit restarts the message: a rejected signature must not leave its bytes in the digest
  // for the next check.
  if (!publicKey_) {
    digest_->reset();
    kv_throw<lang_IllegalStateException>();
  }
  const int32_t k = modulusBytes(publicKey_->getModulus().get());
  // The length must be exactly k: a signature whose leading zero bytes were dropped is rejected,
  // not padded.
  if (!signature || signature->length != k) {
    digest_->reset();
    return false;
  }
  // A signature value not below the modulus makes rsa throw. The handler turns that into a plain
  // false, so callers see one kind of rejection.
  try {
    ArrayRef<int8_t> h = kivo_crypto_Digest::digestToArray(digest_.get());
    ArrayRef<int8_t> m = publicOp(signature);
    ArrayRef<int8_t> expected = encode(prefix_.get(), h.get(), k);
    return kivo_util_ArrayUtils::equals(m.get(), expected.get());
  } catch (lang_Exception* e) {
    // The exception arrives as a raw pointer, and guard holds it until the handler returns.
    lang_Exception__ref guard(e);
    digest_->reset();
    return false;
  }
}

ArrayRef<int8_t> kivo_crypto_RSASignature::encode(Array<int8_t>* prefix, Array<int8_t>* hash, int32_t k) {
  if (!prefix || !hash) kv_throw<lang_IllegalArgumentException>(std::string_view("encoding needs a prefix and a hash"));
  const int64_t tLen = int64_t{prefix->length} + hash->length;
  // Leaves k >= tLen + 11, so ff below is at least 8. The sum is 64-bit, so two long arrays cannot
  // overflow it.
  if (tLen + 10 >= k) kv_throw<lang_IllegalArgumentException>(ENCODING_TOO_LONG);
  ArrayRef<int8_t> em = Array<int8_t>::make(k);
  (*em)[1] = 0x01;
  // For SHA-256 and k = 256, tLen is 51 and ff is 202: FF fills bytes 2 to 203, byte 204 stays
  // zero, the prefix starts at 205 and the hash ends at 255. Bytes 0 and 204 are never written
  // here and rely on the new array being zeroed.
  const int32_t ff = k - static_cast<int32_t>(tLen) - 3;
  std::fill(em->data + 2, em->data + 2 + ff, static_cast<int8_t>(0xFF));
  native_array_copy_bytes(prefix, 0, em.get(), 3 + ff, prefix->length);
  native_array_copy_bytes(hash, 0, em.get(), 3 + ff + prefix->length, hash->length);
  return em;
}

ArrayRef<int8_t> kivo_crypto_RSASignature::rsa(const Array<int8_t>* bytes, const math_BigInteger* modulus,
                                               const math_BigInteger* exponent) {
  // Sign 1 makes the bytes an unsigned magnitude, so a first byte of 0x80 or more does not give a
  // negative number.
  math_BigInteger__ref m = new math_BigInteger(1, bytes);
  // A block from encode starts with a zero byte and is as long as the modulus, so it is always
  // smaller. Only outside input such as a signature can fail here.
  if (m->compareTo(modulus) >= 0) kv_throw<lang_IllegalStateException>();
  return toBytes(m->modPow(exponent, modulus).get(), modulusBytes(modulus));
}

ArrayRef<int8_t> kivo_crypto_RSASignature::toBytes(const math_BigInteger* r, int32_t k) {
  if (!r || r->signum() < 0) kv_throw<lang_IllegalArgumentException>(std::string_view("not a non-negative integer"));
  ArrayRef<int8_t> b = r->toByteArray();
  if (b->length == k) return b;
  // toByteArray returns two's complement, which puts a zero byte in front when the top bit is set:
  // a full 256-byte value can arrive as 257 bytes. That byte is dropped.
  if (b->length == k + 1 && (*b)[0] == 0) {
    ArrayRef<int8_t> out = Array<int8_t>::make(k);
    native_array_copy_bytes(b.get(), 1, out.get(), 0, k);
    return out;
  }
  if (b->length > k) kv_throw<lang_IllegalArgumentException>(std::string_view("integer too large for its length"));
  ArrayRef<int8_t> out = Array<int8_t>::make(k);
  // A short value is aligned to the right, leaving zeros in front. With k = 256 and 254 bytes,
  // copying starts at index 2.
  native_array_copy_bytes(b.get(), 0, out.get(), k - b->length, b->length);
  return out;
}

ArrayRef<int8_t> kivo_crypto_RSASignature::publicOp(const Array<int8_t>* bytes) {
  if (!publicKey_) kv_throw<lang_IllegalStateException>();
  return rsa(bytes, publicKey_->getModulus().get(), publicKey_->getExponent().get());
}

ArrayRef<int8_t> kivo_crypto_RSASignature::privateOp(const Array<int8_t>* bytes) {
  if (!privateKey_) kv_throw<lang_IllegalStateException>();
  return rsa(bytes, privateKey_->getModulus().get(), privateKey_->getExponent().get());
}
