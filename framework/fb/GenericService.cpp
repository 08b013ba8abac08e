/*
 * Holds the access token and passes logins and requests to two handlers, which report back through
 * the succeeded and failed methods. Each handler keeps a plain pointer to the service, set in the
 * constructor and cleared in the destructor. Login reports are posted as deferred events, while
 * request reports fire at once, inside the handler's call.
 */
#include "framework/fb/GenericService.h"

#include "framework/core/DeferredEvent.h"
#include "framework/fb/LoginHandlerExternal.h"
#include "framework/fb/RequestHandler.h"
#include "native/Time.h"

kivo_fb_GenericService::kivo_fb_GenericService(lang_String* id) : appId(id) {
  requestHandler = new kivo_fb_RequestHandler(this);
  loginHandler = new kivo_fb_LoginHandlerExternal();
  loginHandler->setService(this);
}

kivo_fb_GenericService::~kivo_fb_GenericService() {
  // A transfer or a posted wait may still hold a handler: it must not reach back.
  if (loginHandler) loginHandler->setService(nullptr);
  if (requestHandler) requestHandler->service = nullptr;
}

void kivo_fb_GenericService::login(lang_String* permissions) {
  if (isTokenValid()) {
    fireEvent(EVENT_LOGIN_DONE, nullptr);
    return;
  }
  busy = 1;
  loginHandler->login(permissions);
}

void kivo_fb_GenericService::logout() {
  loginHandler->logout();
  clearToken();
}

void kivo_fb_GenericService::request(lang_String* path, lang_String* method, const Array<lang_String__ref>* parameters,
                                     int32_t count) {
  // Must be set before the call: the handler can fail at once, and requestFailed() would then
  // clear busy before it was set.
  busy = 1;
  requestHandler->request(path, method, parameters, count);
}

bool kivo_fb_GenericService::isTokenValid() {
  lang_String__ref token = getAccessToken();
  if (!token || token->count == 0) return false;
  const int64_t at = getExpiry();
  // An expiry equal to the current millisecond already counts as expired.
  return at == 0 || at > native_current_time_millis();
}

void kivo_fb_GenericService::clearToken() {
  accessToken = nullptr;
  // Zero means no expiry, but isTokenValid() rejects the missing token before it looks at this.
  expiry = 0;
}

void kivo_fb_GenericService::loginSucceeded(lang_String* token, int64_t expiresAt) {
  busy = 0;
  accessToken = token;
  expiry = expiresAt;
  kivo_util_DeferredEvent::post(this, EVENT_LOGIN_DONE, nullptr);
}

void kivo_fb_GenericService::loginFailed(lang_String* message) {
  busy = 0;
  kivo_util_DeferredEvent::post(this, EVENT_LOGIN_FAILED, message);
}

void kivo_fb_GenericService::requestSucceeded(lang_String* text) {
  // Cleared before the event, so a listener that starts another request keeps the busy mark that
  // request sets.
  busy = 0;
  fireEvent(EVENT_REQUEST_DONE, text);
}

void kivo_fb_GenericService::requestFailed(lang_String* text) {
  busy = 0;
  fireEvent(EVENT_REQUEST_FAILED, text);
}
