/*
 * Adds whole-array forms of sign and update, with the result sized by getLength(); signing also
 * starts a new message.
 */
#include "framework/crypto/Signature.h"

#include "framework/crypto/ByteRange.h"

ArrayRef<int8_t> kivo_crypto_Signature::signToArray(kivo_crypto_Signature* s) {
  ArrayRef<int8_t> out = Array<int8_t>::make(s->getLength());
  s->sign(out.get(), 0);
  return out;
}

void kivo_crypto_Signature::updateAll(kivo_crypto_Signature* s, Array<int8_t>* data) {
  kv_check_byte_range(data, 0, 0);
  s->update(data, 0, data->length);
}
