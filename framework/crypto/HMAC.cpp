/*
 * Computes a MAC with one digest object used for both the inner and the outer hash. The
 * constructor turns the key into two block-sized pads. Between messages the digest has already
 * absorbed the inner pad, so update only passes data on, and sign ends by restoring that state
 * through reset.
 */
#include "framework/crypto/HMAC.h"

#include <algorithm>

#include "framework/crypto/ByteRange.h"
#include "native/Arrays.h"
#include "runtime/IllegalArgumentException.h"

kivo_crypto_HMAC::kivo_crypto_HMAC(kivo_crypto_Digest__ref digest, Array<int8_t>* key)
    : digest_(std::move(digest)) {
  if (!digest_ || !key) kv_throw<lang_IllegalArgumentException>(std::string_view("HMAC needs a digest and a key"));
  const int32_t blockSize = digest_->getBlockSize();
  scratch_ = Array<int8_t>::make(digest_->getDigestSize());
  // With a 64-byte block, a 64-byte key is used as it is, while a 65-byte key is replaced by its
  // hash.
  if (key->length > blockSize) {
    digest_->reset();
    digest_->update(key, 0, key->length);
    digest_->digest(scratch_.get(), 0);
    key = scratch_.get();
  }
  const int32_t keyLength = std::min(key->length, blockSize);
  inner_ = Array<int8_t>::make(blockSize);
  outer_ = Array<int8_t>::make(blockSize);
  native_array_copy_bytes(key, 0, inner_.get(), 0, keyLength);
  native_array_copy_bytes(key, 0, outer_.get(), 0, keyLength);
  // Positions past the key hold zero before the XOR, so they end up as 0x36 and 0x5c.
  for (int32_t i = 0; i < blockSize; ++i) {
    (*inner_)[i] ^= 0x36;
    (*outer_)[i] ^= 0x5c;
  }
  reset();
}

void kivo_crypto_HMAC::reset() {
  digest_->reset();
  digest_->update(inner_.get(), 0, inner_->length);
}

void kivo_crypto_HMAC::update(Array<int8_t>* data, int32_t offset, int32_t length) {
  digest_->update(data, offset, length);
}

void kivo_crypto_HMAC::sign(Array<int8_t>* out, int32_t offset) {
  // Checked before the digest is finished, so a bad range throws with the absorbed message intact.
  kv_check_byte_range(out, offset, scratch_->length);
  digest_->digest(scratch_.get(), 0);
  // Finishing the inner hash reset the digest, so the outer hash can start on it directly.
  digest_->update(outer_.get(), 0, outer_->length);
  digest_->update(scratch_.get(), 0, scratch_->length);
  digest_->digest(scratch_.get(), 0);
  native_array_copy_bytes(scratch_.get(), 0, out, offset, scratch_->length);
  reset();
}

bool kivo_crypto_HMAC::verify(Array<int8_t>* signature) {
  ArrayRef<int8_t> mac = signToArray(this);
  return kv_constant_time_equals(mac.get(), signature);
}
