/*
 * Signs the parameters of outgoing requests and checks that a signed reply belongs to the request
 * it answers. configure stores the key text and the seed; buildSigner then makes the shared
 * generator, signer and verifier, and createSignedRequest needs the first two in place. Outgoing
 * bytes are scrambled and then signed, so verifySignedReply checks the signature first and
 * unscrambles after. The caller must keep the parameter map of a request, since the nonce in it is
 * compared with the reply's.
 */
#include "social/service/SecurityUtils.h"

#include <string>

#include "framework/core/Platform.h"
#include "framework/crypto/SHA256.h"
#include "framework/net/JSONUtils.h"
#include "framework/net/SignedContent.h"
#include "framework/text/buffer/TextBuffer.h"
#include "framework/text/buffer/TextFormat.h"
#include "framework/util/Base64.h"
#include "framework/util/StringUtils.h"
#include "native/Time.h"
#include "runtime/IllegalArgumentException.h"
#include "runtime/IllegalStateException.h"
#include "runtime/RuntimeException.h"

const lang_String__ref social_SecurityUtils::paramName = lang_String::literal(u"q");
const lang_String__ref social_SecurityUtils::NONCE_KEY = lang_String::literal(u"nonce");
const lang_String__ref social_SecurityUtils::PUBLIC_KEY_DEFAULT = lang_String::literal(
    u"AK11esDrRLXyCbNUMqKLSDRQEgAQfOWHyKRRnIuU6F8TwBkcQcnvSNlup-FgzjQK-dHJucldtT69pOQEoTM7dIIHSXbWdpjsdrSsjSXUc24Sgc4g"
    u"hsLZLT8kw3VsgS0tmW81llrNf-FdLZsLD6J5vJY0-eM5sxwBE0csq-9FVGzmsuZ6O0EnOgOj3vc4B59mWsThyZrdS9auJGpsXI89uZZbRE0m-iM2"
    u"R55l-goP0I9l61aMXplgm0M1BSddYtc-ZBlDDoSJKOQtDgN1TiyzDU2Xl466X3g49A7HuSXYrA47xr6GVgNqNa-wcl2IIrvseuduDHmznxOXWwlL8"
    u"kMSrUM.AQAB");

lang_String__ref social_SecurityUtils::publicKeyText = PUBLIC_KEY_DEFAULT;
int32_t social_SecurityUtils::scrambleSeed = SCRAMBLE_SEED_DEFAULT;
kivo_crypto_SecureRandom__ref social_SecurityUtils::random;
kivo_crypto_HMAC__ref social_SecurityUtils::requestSigner;
kivo_crypto_RSASignature__ref social_SecurityUtils::replyVerifier;
void (*social_SecurityUtils::setFlagHook)(int32_t, bool) = nullptr;
bool (*social_SecurityUtils::isFlagSetHook)(int32_t) = nullptr;

lang_Class* social_SecurityUtils::classObject() {
  static lang_Class c("social_SecurityUtils", lang_Object::classObject());
  return &c;
}

void social_SecurityUtils::configure(const kv_settings& settings) {
  publicKeyText = settings.has("social.publicKey") ? lang_String::fromUtf8(settings.get("social.publicKey"))
                                                   : PUBLIC_KEY_DEFAULT;
  int32_t seed = SCRAMBLE_SEED_DEFAULT;
  if (settings.has("social.scrambleSeed")) {
    const std::string text = settings.get("social.scrambleSeed");
    size_t used = 0;
    // The start value -1 catches an empty text: stoll throws, used becomes 0 and equals the size
    // 0, and the range test alone refuses it. A partly read text such as "12ab" gives used 2
    // against size 4. Base 0 takes the base from the prefix, so "0x10" is 16.
    long long v = -1;
    try {
      v = std::stoll(text, &used, 0);
    } catch (...) {
      used = 0;
    }
    if (used != text.size() || v < 0 || v > 0xFFFFFFFFLL) {
      kv_throw<lang_IllegalStateException>(std::string_view("setting social.scrambleSeed is not a 32-bit number"));
    }
    seed = static_cast<int32_t>(static_cast<uint32_t>(v));
  }
  // A zero half stays zero for good: that lane would not scramble at all.
  if ((seed & 0xFFFF) == 0 || (static_cast<uint32_t>(seed) >> 16) == 0) {
    kv_throw<lang_IllegalStateException>(std::string_view("setting social.scrambleSeed needs both halves non-zero"));
  }
  scrambleSeed = seed;
}

void social_SecurityUtils::buildSigner() {
  random = new kivo_crypto_SecureRandom(native_current_time_millis());
  random->addSystemEntropy();
  ArrayRef<int8_t> key = kivo_util_StringUtils::toBytes(kivo_Platform::getDeviceID().get());
  requestSigner = new kivo_crypto_HMAC(new kivo_crypto_SHA256(), key.get());
  try {
    replyVerifier = new kivo_crypto_RSASignature(new kivo_crypto_SHA256(), parsePublicKey(publicKeyText.get()), nullptr);
  } catch (lang_RuntimeException* e) {
    lang_RuntimeException__ref guard(e);
    // A verifier left from an earlier call must not outlive a refused key: with null here
    // verifySignedReply turns every reply down.
    replyVerifier = nullptr;
    kv_throw<lang_IllegalStateException>(std::string_view("setting social.publicKey is not a usable RSA public key"));
  }
}

// Splits at the first dot: in "abcd.efgh" dot is 4, the modulus text is units 0 to 3 and the
// exponent text units 5 to 8. Both numbers are signed, so a modulus whose top bit is set needs a
// zero byte in front or it comes out negative.
kivo_crypto_RSAPublicKey__ref social_SecurityUtils::parsePublicKey(lang_String* text) {
  if (!text) kv_throw<lang_IllegalArgumentException>(std::string_view("no key"));
  int32_t dot = -1;
  for (int32_t i = 0; i < text->count && dot < 0; ++i) {
    if (text->units()[i] == '.') dot = i;
  }
  if (dot < 0) kv_throw<lang_IllegalArgumentException>(std::string_view("key without '.'"));
  kivo_TextBuffer__ref b = new kivo_TextBuffer(text->count);
  b->appendSubstring(text, 0, dot);
  ArrayRef<int8_t> modulus = kivo_util_Base64::decode(b->toString().get());
  b = new kivo_TextBuffer(text->count);
  b->appendSubstring(text, dot + 1, text->count);
  ArrayRef<int8_t> exponent = kivo_util_Base64::decode(b->toString().get());
  if (modulus->length == 0 || exponent->length == 0) kv_throw<lang_IllegalArgumentException>(std::string_view("empty key part"));
  return new kivo_crypto_RSAPublicKey(new math_BigInteger(modulus.get()), new math_BigInteger(exponent.get()));
}

lang_String__ref social_SecurityUtils::makeNonce() {
  auto v = static_cast<uint64_t>(random->nextLong());
  char16_t digits[16];
  int32_t n = 0;
  // Collects the hex digits from the lowest up; they are appended in reverse, so 0x25 stores '5',
  // '2' and gives "25". Testing at the end makes 0 come out as "0", not as an empty text. v is
  // unsigned, so the shifts bring in zeros and 16 digits are enough.
  do {
    digits[n++] = kivo_TextFormat::DIGITS[v & 15];
    v >>= 4;
  } while (v != 0);
  kivo_TextBuffer__ref b = new kivo_TextBuffer(16);
  while (n > 0) b->appendChar(digits[--n]);
  return b->toString();
}

void social_SecurityUtils::scramble(int32_t seed, Array<int8_t>* data) {
  if (data) scramble(seed, data, 0, data->length);
}

// Both lanes start again from the seed on each call, so two parts scrambled apart differ from one
// run over the whole, and undoing needs the same seed, offset and length. data must not be null
// and must hold offset + length bytes. With seed 0x00020001 the first word is 0x00020001, applied
// low byte first as 01 00 02 00; then z = 73938 and w = 18000 give 0x20D24650.
void social_SecurityUtils::scramble(int32_t seed, Array<int8_t>* data, int32_t offset, int32_t length) {
  uint32_t w = static_cast<uint32_t>(seed) & 0xFFFF;
  uint32_t z = static_cast<uint32_t>(seed) >> 16;
  int8_t* p = data->data + offset;
  int32_t i = 0;
  for (; i + 4 <= length; i += 4) {
    const uint32_t word = (z << 16) + w;
    for (int k = 0; k < 4; ++k) p[i + k] = static_cast<int8_t>(p[i + k] ^ static_cast<int8_t>(word >> (8 * k)));
    z = 36969 * (z & 0xFFFF) + (z >> 16);
    w = 18000 * (w & 0xFFFF) + (w >> 16);
  }
  // The last one to three bytes take the low bytes of the next word: of 6 bytes, the final two use
  // its lowest two.
  const uint32_t word = (z << 16) + w;
  for (int k = 0; i < length; ++i, ++k) p[i] = static_cast<int8_t>(p[i] ^ static_cast<int8_t>(word >> (8 * k)));
}

kivo_net_HTTPRequest__ref social_SecurityUtils::createSignedRequest(bool post, lang_String* url,
                                                                    kivo_util_ObjectMap* parameters) {
  // The nonce goes in before the map becomes text, so that the signature covers it.
  parameters->put(NONCE_KEY.get(), makeNonce().get());
  ArrayRef<int8_t> bytes = kivo_net_JSONUtils::toJSONUtf8(parameters);
  scramble(scrambleSeed, bytes.get());
  // A pair list of the request's own: the signed text carries the session token.
  ArrayRef<lang_String__ref> pair = Array<lang_String__ref>::make(2);
  (*pair)[0] = paramName;
  (*pair)[1] = kivo_net_SignedContent::sign(bytes.get(), requestSigner.get());
  return kivo_net_HTTPRequest::create(post, url, pair.get(), 1);
}

kivo_util_ObjectMap__ref social_SecurityUtils::verifySignedReply(kivo_util_ObjectMap* requestParameters,
                                                                 lang_String* replyText) {
  if (!replyText || !requestParameters || !replyVerifier) return nullptr;
  int32_t begin = 0, end = replyText->count;
  while (begin < end && replyText->units()[begin] <= 32) ++begin;
  while (end > begin && replyText->units()[end - 1] <= 32) --end;
  kivo_TextBuffer__ref b = new kivo_TextBuffer(end - begin + 1);
  b->appendSubstring(replyText, begin, end);
  ArrayRef<int8_t> payload = kivo_net_SignedContent::verify(b->toString().get(), replyVerifier.get());
  if (!payload) return nullptr;
  scramble(scrambleSeed, payload.get());
  kivo_util_ObjectMap__ref reply =
      kivo_net_JSONUtils::parseMap(kivo_util_StringUtils::fromUTF8(payload.get(), 0, payload->length).get());
  if (!reply) return nullptr;
  lang_String__ref echoed = kivo_net_JSONUtils::getStringOr(reply.get(), NONCE_KEY.get());
  lang_Object__ref sent = requestParameters->get(NONCE_KEY.get());
  // Both must be there: a missing nonce on either side proves nothing.
  if (!echoed || !sent || !echoed->equals(sent.get())) return nullptr;
  return reply;
}

void social_SecurityUtils::setFlag(int32_t mask, bool on) {
  if (setFlagHook) setFlagHook(mask, on);
}

bool social_SecurityUtils::isFlagSet(int32_t mask) { return isFlagSetHook && isFlagSetHook(mask); }
