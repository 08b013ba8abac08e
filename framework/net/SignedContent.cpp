/*
 * Joins a payload and its signature into one dotted text, and takes such a text apart again,
 * releasing the payload only once the verifier accepts it.
 */
#include "framework/net/SignedContent.h"

#include "framework/util/Base64.h"
#include "runtime/RuntimeException.h"
#include "runtime/StringBuilder.h"

lang_Class* kivo_net_SignedContent::classObject() {
  static lang_Class c("kivo_net_SignedContent", lang_Object::classObject());
  return &c;
}

lang_String__ref kivo_net_SignedContent::sign(Array<int8_t>* payload, kivo_crypto_Signature* signer) {
  // The signature covers the raw payload bytes, not their Base64 text, so verify must decode
  // before it feeds the verifier.
  kivo_crypto_Signature::updateAll(signer, payload);
  ArrayRef<int8_t> signature = kivo_crypto_Signature::signToArray(signer);
  lang_StringBuilder__ref text = new lang_StringBuilder(kivo_util_Base64::encodeString(payload, 0, payload->length).get());
  text->appendChar(u'.');
  text->append(kivo_util_Base64::encodeString(signature.get(), 0, signature->length));
  return text->toString();
}

ArrayRef<int8_t> kivo_net_SignedContent::verify(const lang_String* text, kivo_crypto_Signature* verifier) {
  if (!text) return nullptr;
  // URL-safe Base64 has no dot in its alphabet, so the first dot ends the payload field.
  const int32_t dot = text->indexOf(u'.');
  if (dot < 0) return nullptr;
  ArrayRef<int8_t> payload, signature;
  try {
    payload = kivo_util_Base64::decode(text->substring(0, dot).get());
    signature = kivo_util_Base64::decode(text->substring(dot + 1).get());
  } catch (lang_RuntimeException* e) {
    // Not Base64: a rejected text like any other, never an error that escapes to the caller.
    lang_RuntimeException__ref guard(e);
    return nullptr;
  }
  kivo_crypto_Signature::updateAll(verifier, payload.get());
  // The decoded payload is unproven until this check passes; a mismatch returns null, just as
  // malformed text does.
  if (!verifier->verify(signature.get())) return nullptr;
  return payload;
}
