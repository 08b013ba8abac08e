/*
 * Convenience wrappers that size the result array or the input range for the caller.
 */
#include "framework/crypto/Digest.h"

#include "framework/crypto/ByteRange.h"

ArrayRef<int8_t> kivo_crypto_Digest::digestToArray(kivo_crypto_Digest* d) {
  ArrayRef<int8_t> out = Array<int8_t>::make(d->getDigestSize());
  d->digest(out.get(), 0);
  return out;
}

void kivo_crypto_Digest::updateAll(kivo_crypto_Digest* d, Array<int8_t>* data) {
  // The empty range makes this a null check, needed before data->length is read.
  kv_check_byte_range(data, 0, 0);
  d->update(data, 0, data->length);
}
