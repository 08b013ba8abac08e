// Feeds arbitrary bytes as HTTP replies, the way the transfer hands them to the request objects
// and their listeners: the web service's handlers (login, rename, news, scores, leaderboards, the
// Facebook link and lists) and the Facebook client's (Graph replies and the token fetch). No
// network: each exchange is made but never started, and its completion is fired by hand.
// Every web-service reply ends in exactly one event of the service.
// Byte 0 picks the handler, byte 1 the status and the session; the rest is the body. A login
// reply is signed here with the key the verifier is given, so the fuzzer reaches past the
// signature; one mode sends it as it is.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/core/Platform.h"
#include "framework/crypto/RSAPrivateKey.h"
#include "framework/crypto/RSAPublicKey.h"
#include "framework/crypto/RSASignature.h"
#include "framework/crypto/SHA256.h"
#include "framework/fb/FacebookService.h"
#include "framework/fb/GenericService.h"
#include "framework/fb/LoginHandlerExternal.h"
#include "framework/fb/RequestHandler.h"
#include "framework/net/HTTP.h"
#include "framework/net/HTTPRequest.h"
#include "framework/net/HTTPResponse.h"
#include "framework/net/SignedContent.h"
#include "framework/util/ObjectMap.h"
#include "runtime/BigInteger.h"
#include "social/service/SecurityUtils.h"
#include "social/service/SocialService.h"

namespace {

// A 512-bit key made once with the openssl command line; only this target signs with it.
const char* MODULUS =
    "b3433ac22cfd0fbd92fee281c063f451b295e49052744d442eca654e5d71ea52403cc32eccdeeb46e18118ae5fef5c13a7028a7268"
    "ed12c038d04cd6ea49824b";
const char* PRIVATE_EXPONENT =
    "031faac8736c3d77fa35c2d0abff91e4528e561b45b48d1c210c99d351c18869bb074df1f129b8b401297e3f7bde7f0fccbd0b09c8"
    "70f76b7ff48063bcdbf701";

ArrayRef<int8_t> hex(const char* h) {
  const size_t n = std::strlen(h) / 2;
  ArrayRef<int8_t> a = Array<int8_t>::make(static_cast<int32_t>(n));
  for (size_t i = 0; i < n; ++i) (*a)[static_cast<int32_t>(i)] = static_cast<int8_t>(std::stoi(std::string(h + 2 * i, 2), nullptr, 16));
  return a;
}

ArrayRef<int8_t> bytesOf(const uint8_t* p, size_t n) {
  ArrayRef<int8_t> a = Array<int8_t>::make(static_cast<int32_t>(n));
  if (n) std::memcpy(a->data, p, n);
  return a;
}

lang_String__ref S(const char* s) { return lang_String::fromUtf8(s); }

struct Counter : kivo_Base {
  void handleEvent(int32_t, lang_Object*, lang_Object*) override { ++heard; }
  int heard = 0;
};

constexpr int32_t STATUSES[] = {200, 0, 401, 500, 404, 200, 302, 200};

// The modes of byte 0: the web service's tags first, then the Facebook client's two.
constexpr int32_t TAGS[] = {social_SocialService::TAG_LOGIN,         social_SocialService::TAG_LOGIN,
                            social_SocialService::TAG_RENAME,        social_SocialService::TAG_NEWS,
                            social_SocialService::TAG_SCORE,         social_SocialService::TAG_LEADERBOARD,
                            social_SocialService::TAG_FACEBOOK_LINK, social_SocialService::TAG_FRIENDS,
                            social_SocialService::TAG_FACEBOOK_LEADERBOARD};
constexpr int32_t SERVICE_MODES = sizeof TAGS / sizeof TAGS[0];
// Then the Graph reply, then the token fetch.
constexpr int32_t TOKEN_MODE = SERVICE_MODES + 1, MODES = SERVICE_MODES + 2;

kivo_HTTP__ref exchange(int32_t tag, int32_t status, Array<int8_t>* body) {
  kivo_net_HTTPRequest__ref request =
      kivo_net_HTTPRequest::createGet(social_SocialService::baseUrl.get(), nullptr, 0);
  kivo_net_HTTPResponse__ref response = new kivo_net_HTTPResponse();
  response->setStatus(status);
  response->setData(body);
  response->setContentType(S("application/json").get());
  kivo_HTTP__ref http = kivo_HTTP::create(request.get(), response.get());
  http->setTag(tag);
  return http;
}

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("KV_NET_GUARD", "1", 1);
  kivo_Platform::deviceID = S("0123456789abcdef0123456789abcdef");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 1 << 16) return 0;
  static const kivo_crypto_RSASignature__ref signer = new kivo_crypto_RSASignature(
      new kivo_crypto_SHA256(),
      new kivo_crypto_RSAPublicKey(new math_BigInteger(1, hex(MODULUS).get()), math_BigInteger::valueOf(65537)),
      new kivo_crypto_RSAPrivateKey(new math_BigInteger(1, hex(MODULUS).get()),
                                    new math_BigInteger(1, hex(PRIVATE_EXPONENT).get())));
  // Every address on loopback, in case a reply ever led to a request (none may: nothing is sent).
  kv_settings settings;
  settings.set("facebook.appId", "1234567890");
  settings.set("social.baseUrl", "http://127.0.0.1:9/ws/");
  for (const char* key : {"facebook.loginUrl", "facebook.tokenUrl", "facebook.graphUrl"}) settings.set(key, "http://127.0.0.1:9/");
  const int32_t mode = data[0] % MODES;
  const int32_t status = STATUSES[data[1] & 7];
  ArrayRef<int8_t> body = bytesOf(data + 2, size - 2);
  if (mode == TOKEN_MODE) {
    // The token fetch that ends the browser login, to a Facebook client no service listens to:
    // the service would ask for the profile next. The outcome comes at the next frame step.
    kivo_fb_FacebookService::configure(settings);
    kivo_fb_GenericService__ref facebook = kivo_fb_FacebookService::create(S("1234567890").get());
    auto* login = dynamic_cast<kivo_fb_LoginHandlerExternal*>(facebook->getLoginHandler());
    check(login != nullptr);
    login->waiting = false;
    kivo_HTTP__ref http = exchange(login->attempt, status, body.get());
    http->addListener(login);
    http->fireEvent(status == 200 ? kivo_HTTP::EVENT_DONE : kivo_HTTP::EVENT_FAILED, nullptr);
    kivo_Platform::runPosted();
    return 0;
  }
  social_SocialService__ref service =
      social_SocialService::create(settings, S("c1").get(), S("v1").get(), S("b2").get(), S("c3").get());
  social_SecurityUtils::replyVerifier = signer;
  Ref<Counter> counter = new Counter();
  service->addListener(counter.get());

  // A session the reply may end (401) or keep.
  if (data[1] & 8) {
    service->sessionToken = S("t0k3n");
    service->sessionIdentity = service->clientIdentity;
    service->playerName = S("Ada");
  }

  if (mode < SERVICE_MODES) {
    const int32_t tag = TAGS[mode];
    if (mode == 0) {
      // The login reply as the service signs it: scrambled, then b64u(payload) "." b64u(signature).
      social_SecurityUtils::scramble(social_SecurityUtils::scrambleSeed, body.get());
      lang_String__ref text = kivo_net_SignedContent::sign(body.get(), signer.get());
      ArrayRef<int8_t> utf8 = Array<int8_t>::make(text->count);
      for (int32_t i = 0; i < text->count; ++i) (*utf8)[i] = static_cast<int8_t>(text->units()[i]);
      body = utf8;
    }
    kivo_HTTP__ref http = exchange(tag, status, body.get());
    kivo_util_ObjectMap__ref parameters = new kivo_util_ObjectMap();
    parameters->put(social_SecurityUtils::NONCE_KEY.get(), S("1").get());
    if (service->sessionToken) parameters->put(social_SocialService::Keys::TOKEN.get(), service->sessionToken.get());
    if (tag == social_SocialService::TAG_LOGIN) service->loginPending = true;
    service->inFlight.push_back(social_SocialService::Sent{http, parameters, (data[1] >> 4) & 3,
                                                           data[1] >> 6, S("Bea")});
    http->addListener(service.get());
    http->fireEvent(status == 200 ? kivo_HTTP::EVENT_DONE : kivo_HTTP::EVENT_FAILED, nullptr);
    check(counter->heard == 1 && service->inFlight.empty());
  } else {
    // A Graph reply to the profile or a post, as the request handler hands it to the service.
    // Without a session a new profile ends in the link's failure, not in the link's request.
    kivo_fb_GenericService* facebook = service->facebookService.get();
    check(facebook != nullptr);
    service->sessionToken = nullptr;
    service->facebookState = (data[1] >> 4) & 3;
    if (data[1] & 0x40) service->graphPosts.push_back((data[1] & 0x80) != 0);
    kivo_HTTP__ref http = exchange(0, status, body.get());
    http->addListener(facebook->requestHandler.get());
    http->fireEvent(status == 200 ? kivo_HTTP::EVENT_DONE : kivo_HTTP::EVENT_FAILED, nullptr);
  }
  service->removeListener(counter.get());
  social_SocialService::shutdown();
  social_SecurityUtils::replyVerifier = nullptr;
  // Deferred events of the Facebook client end here, with nothing left listening.
  kivo_Platform::runPosted();
  return 0;
}
