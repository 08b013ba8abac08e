#pragma once
// Signed text: Base64(payload) "." Base64(signature), both fields URL-safe and unpadded. Works
// with any signer: a MAC or a public-key signature.

#include "framework/crypto/Signature.h"
#include "runtime/String.h"

class kivo_net_SignedContent {
 public:
  static lang_Class* classObject();

  // Signs the whole payload; the signer is left ready for the next message.
  static lang_String__ref sign(Array<int8_t>* payload, kivo_crypto_Signature* signer);
  // The payload when the signature holds; null when it does not, when the text has no "." and
  // when a field is not Base64.
  static ArrayRef<int8_t> verify(const lang_String* text, kivo_crypto_Signature* verifier);
};
