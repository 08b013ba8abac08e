#pragma once
// A signer and verifier of messages: a keyed MAC or a public-key signature. A message is the
// bytes fed since the last sign or verify.

#include <cstdint>

#include "runtime/Array.h"

KV_REF(kivo_crypto_Signature);

class kivo_crypto_Signature : public lang_Object {
  KV_CLASS(kivo_crypto_Signature, lang_Object)

 public:
  // Bytes of one signature.
  virtual int32_t getLength() = 0;
  virtual void update(Array<int8_t>* data, int32_t offset, int32_t length) = 0;
  // Writes the message's signature into out from offset and starts a new message.
  virtual void sign(Array<int8_t>* out, int32_t offset) = 0;
  // Whether signature signs the message; starts a new message.
  virtual bool verify(Array<int8_t>* signature) = 0;

  static ArrayRef<int8_t> signToArray(kivo_crypto_Signature* s);
  static void updateAll(kivo_crypto_Signature* s, Array<int8_t>* data);
};
