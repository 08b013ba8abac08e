/*
 * Logs in through the browser without a callback from it. login() builds a token address ending in
 * a random state, opens the page with that address as its redirect, and posts this object to wait.
 * run() posts itself again until the delay has passed, then makes a single fetch whose reply
 * reaches onTokenReply() through handleEvent(). The attempt number ties a fetch to its login, so a
 * late reply to an older one is dropped.
 */
#include "framework/fb/LoginHandlerExternal.h"

#include "framework/core/Platform.h"
#include "framework/crypto/SecureRandom.h"
#include "framework/fb/GenericService.h"
#include "framework/net/JSONParser.h"
#include "framework/net/JSONUtils.h"
#include "framework/net/URLUtils.h"
#include "framework/text/buffer/TextBuffer.h"
#include "framework/text/buffer/TextFormat.h"
#include "framework/util/ObjectMap.h"
#include "native/Services.h"
#include "native/Time.h"

const lang_String__ref kivo_fb_LoginHandlerExternal::LOGIN_URL_DEFAULT =
    lang_String::literal(u"https://www.facebook.com/dialog/oauth?");
const lang_String__ref kivo_fb_LoginHandlerExternal::TOKEN_URL_DEFAULT =
    lang_String::literal(u"https://services.velmarch.invalid/fb/token?state=");
// Must stay below the defaults: statics in one file are initialised in order, and these copy the
// values above.
lang_String__ref kivo_fb_LoginHandlerExternal::LOGIN_URL = LOGIN_URL_DEFAULT;
lang_String__ref kivo_fb_LoginHandlerExternal::TOKEN_URL = TOKEN_URL_DEFAULT;
// Also the parameter name under which the request handler sends the token, so a change here
// affects both.
const lang_String__ref kivo_fb_LoginHandlerExternal::ACCESS_TOKEN_KEY = lang_String::literal(u"access_token");
const lang_String__ref kivo_fb_LoginHandlerExternal::EXPIRY_KEY = lang_String::literal(u"expires");

namespace {

// Has no leading ampersand because it comes first, right after the question mark that ends the
// default login address. A configured address has to end in the same way.
const lang_String__ref APP_ID_FRAGMENT = lang_String::literal(u"client_id=");
const lang_String__ref REDIRECT_FRAGMENT = lang_String::literal(u"&redirect_uri=");
const lang_String__ref PERMISSION_FRAGMENT = lang_String::literal(u"&scope=");
constexpr int32_t STATE_BYTES = 16;

}  // namespace

lang_String__ref kivo_fb_LoginHandlerExternal::makeState() {
  // Unrelated to the device and the time: the state is all the token endpoint asks for.
  kivo_crypto_SecureRandom__ref random = new kivo_crypto_SecureRandom(native_current_time_millis());
  // The clock seed alone could be guessed; this call makes the state unpredictable, and throws if
  // the system has no random bytes.
  random->addSystemEntropy();
  ArrayRef<int8_t> bytes = Array<int8_t>::make(STATE_BYTES);
  random->nextBytes(bytes.get(), 0, STATE_BYTES);
  kivo_TextBuffer__ref b = new kivo_TextBuffer(2 * STATE_BYTES);
  for (int32_t i = 0; i < STATE_BYTES; ++i) {
    // Made unsigned so that both table indexes stay within 0 to 15: byte 0xA7 picks entries 10 and
    // 7, while as a signed value its shift would give -6.
    const auto v = static_cast<uint8_t>((*bytes)[i]);
    b->appendChar(kivo_TextFormat::DIGITS[v >> 4]);
    b->appendChar(kivo_TextFormat::DIGITS[v & 15]);
  }
  return b->toString();
}

lang_String__ref kivo_fb_LoginHandlerExternal::pageAddress(lang_String* appId, lang_String* poll,
                                                           lang_String* permissions) {
  kivo_TextBuffer__ref b = new kivo_TextBuffer(256);
  b->appendString(LOGIN_URL.get())->appendString(APP_ID_FRAGMENT.get());
  kivo_net_URLUtils::encode(b.get(), appId);
  b->appendString(REDIRECT_FRAGMENT.get());
  // The redirect is itself an address with a query, so it is encoded to keep its own separators
  // out of the login page's query.
  kivo_net_URLUtils::encode(b.get(), poll);
  if (permissions) {
    b->appendString(PERMISSION_FRAGMENT.get());
    kivo_net_URLUtils::encode(b.get(), permissions);
  }
  return b->toString();
}

void kivo_fb_LoginHandlerExternal::login(lang_String* permissions) {
  if (!service) return;
  kivo_TextBuffer__ref poll = new kivo_TextBuffer(128);
  // The state is appended as it is, so the token address must end where the state value begins.
  poll->appendString(TOKEN_URL.get())->appendString(makeState().get());
  pollUrl = poll->toString();
  native_navigator_invoke(pageAddress(service->getAppId().get(), pollUrl.get(), permissions).get());
  // Taken after the page is opened. A second login during the wait moves this time forward and so
  // restarts the full delay.
  lastPollTime = native_current_time_millis();
  ++attempt;
  // At most one wait is posted; a login made meanwhile reuses it with the new pollUrl and attempt.
  if (!waiting) {
    waiting = true;
    kivo_Platform::post(this);
  }
}

void kivo_fb_LoginHandlerExternal::run() {
  if (!waiting || !service) return;
  // Subtracting the low 32 bits unsigned survives their wrap: from 0xFFFFFF00 to 0x00000100 gives
  // 512 ms. If the clock is set back a little, the result is negative and the wait goes on.
  const auto elapsed = static_cast<int32_t>(static_cast<uint32_t>(native_current_time_millis()) -
                                            static_cast<uint32_t>(lastPollTime));
  if (elapsed < POLL_DELAY_MS) {
    kivo_Platform::post(this);
    return;
  }
  waiting = false;
  kivo_HTTP__ref http =
      kivo_HTTP::create(kivo_net_HTTPRequest::createGet(pollUrl.get(), nullptr, 0).get(), new kivo_net_HTTPResponse());
  // The tag records which login this fetch serves. If a second login raises attempt to 2, the
  // reply tagged 1 is ignored.
  http->setTag(attempt);
  http->addListener(this);
  http->start();
}

void kivo_fb_LoginHandlerExternal::handleEvent(int32_t type, lang_Object* source, lang_Object*) {
  // Events outside this range are not final, so the listener stays attached for the one that is.
  if (type < kivo_HTTP::EVENT_FAILED || type > kivo_HTTP::EVENT_DONE) return;
  auto* http = dynamic_cast<kivo_HTTP*>(source);
  if (!http) return;
  http->removeListener(this);
  // A later login superseded this fetch: that one reports.
  if (http->getTag() != attempt || waiting) return;
  onTokenReply(http);
}

void kivo_fb_LoginHandlerExternal::onTokenReply(kivo_HTTP* transfer) {
  // The service clears this link when it is destroyed, which may happen while the fetch is
  // running.
  if (!service) return;
  kivo_net_HTTPResponse__ref response = transfer->getResponse();
  if (response->getStatus() != 200) {
    service->loginFailed(nullptr);
    return;
  }
  // Not JSON, or JSON of another shape, is a failed login like any other bad reply.
  kivo_util_ObjectMap__ref reply = kivo_net_JSONUtils::parseMap(response->getResponseText().get());
  lang_String__ref token = kivo_net_JSONUtils::getStringOr(reply.get(), ACCESS_TOKEN_KEY.get());
  // A missing expiry becomes 0, which the service treats as a token that does not expire; a
  // negative one is refused below.
  const int64_t expiresAt = kivo_net_JSONUtils::getLong(reply.get(), EXPIRY_KEY.get(), 0);
  if (!reply || !token || token->count == 0 || expiresAt < 0) {
    service->loginFailed(nullptr);
    return;
  }
  service->loginSucceeded(token.get(), expiresAt);
}
