#pragma once
// The signed exchange with the game's web service. A request's parameters, with a fresh nonce,
// go as one form parameter: b64u(P) "." b64u(HMAC-SHA-256(device id, P)), where P is the
// scrambled UTF-8 of the JSON object. The login reply comes back as b64u(Q) "." b64u(RSA
// signature of Q) and counts only when the signature holds and it echoes the request's nonce.
// The scramble is obfuscation, not secrecy: confidentiality is TLS's. Main thread only.

#include "framework/crypto/HMAC.h"
#include "framework/crypto/RSAPublicKey.h"
#include "framework/crypto/RSASignature.h"
#include "framework/crypto/SecureRandom.h"
#include "framework/net/HTTPRequest.h"
#include "framework/util/ObjectMap.h"
#include "native/Settings.h"

class social_SecurityUtils {
 public:
  social_SecurityUtils() = delete;
  static lang_Class* classObject();

  // The name of the one form parameter, and the key of the nonce in requests and replies.
  static const lang_String__ref paramName;
  static const lang_String__ref NONCE_KEY;
  // The service's public key: b64(modulus) "." b64(exponent), big-endian two's complement.
  static const lang_String__ref PUBLIC_KEY_DEFAULT;
  static constexpr int32_t SCRAMBLE_SEED_DEFAULT = 0x5EC7A1B3;

  static lang_String__ref publicKeyText;
  static int32_t scrambleSeed;

  static kivo_crypto_SecureRandom__ref random;
  static kivo_crypto_HMAC__ref requestSigner;
  static kivo_crypto_RSASignature__ref replyVerifier;

  // Reads "social.publicKey" and "social.scrambleSeed" (decimal or 0x hex); absent keys keep the
  // shipped values. A seed with a zero 16-bit half throws lang_IllegalStateException.
  static void configure(const kv_settings& settings);
  // The generator (with the system's entropy), the signer keyed with the device id and the
  // verifier of the configured key. A key that does not parse or could never verify throws
  // lang_IllegalStateException.
  static void buildSigner();

  // Puts a new nonce into parameters (the map keeps it) and returns the signed GET or POST.
  static kivo_net_HTTPRequest__ref createSignedRequest(bool post, lang_String* url, kivo_util_ObjectMap* parameters);
  // The reply's map when it is signed by the service and carries the request's nonce; else null.
  static kivo_util_ObjectMap__ref verifySignedReply(kivo_util_ObjectMap* requestParameters, lang_String* replyText);

  // Throws lang_IllegalArgumentException for a text without "." or with a part that is not Base64.
  static kivo_crypto_RSAPublicKey__ref parsePublicKey(lang_String* text);
  // The next 64 bits of the generator as unsigned hex without leading zeros.
  static lang_String__ref makeNonce();
  // Two-lane multiply-with-carry keystream XORed over data, in place; its own inverse.
  static void scramble(int32_t seed, Array<int8_t>* data);
  // Same as scramble over part of an array.
  static void scramble(int32_t seed, Array<int8_t>* data, int32_t offset, int32_t length);

  // No news entry marks the install day.
  static lang_Object__ref getInstallDayEntry(int64_t newsTime) {
    (void)newsTime;
    return nullptr;
  }

  // The game's option flags, through hooks the game sets (false and nothing until then).
  static void (*setFlagHook)(int32_t mask, bool on);
  static bool (*isFlagSetHook)(int32_t mask);
  static void setFlag(int32_t mask, bool on);
  static bool isFlagSet(int32_t mask);
};
