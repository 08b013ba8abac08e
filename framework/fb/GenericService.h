#pragma once
// The game's one Facebook client: the access token and its expiry, the browser login through
// its login handler and Graph requests through its request handler, each ending in an event.
// Main thread only.

#include "framework/core/EventSource.h"
#include "runtime/Runtime.h"

KV_REF(kivo_fb_GenericService);
KV_REF(kivo_fb_LoginHandler);
KV_REF(kivo_fb_RequestHandler);

class kivo_fb_GenericService : public kivo_EventSource {
  KV_CLASS(kivo_fb_GenericService, kivo_EventSource)

 public:
  // Deferred (a later frame step); the payload is the failure message, null from the browser.
  static constexpr int32_t EVENT_LOGIN_FAILED = 1;
  // Never fired here; listeners take it as a failed login.
  static constexpr int32_t EVENT_LOGIN_CANCELLED = 2;
  // Deferred after a completed login; immediate inside login() when the token is still valid.
  static constexpr int32_t EVENT_LOGIN_DONE = 3;
  // Immediate, while the transfer's completion is handled: the failure text.
  static constexpr int32_t EVENT_REQUEST_FAILED = 7;
  // Immediate: the reply body as text.
  static constexpr int32_t EVENT_REQUEST_DONE = 8;

  explicit kivo_fb_GenericService(lang_String* appId);
  ~kivo_fb_GenericService() override;

  virtual lang_String__ref getAccessToken() { return accessToken; }
  virtual int64_t getExpiry() { return expiry; }
  // Event 3 at once while the token is valid; otherwise opens the login page. permissions may be
  // null.
  virtual void login(lang_String* permissions);
  // Forgets the token; fires nothing.
  virtual void logout();
  // count pairs of alternating keys and values; the outcome is event 8 or 7.
  virtual void request(lang_String* path, lang_String* method, const Array<lang_String__ref>* parameters,
                       int32_t count);

  // A non-empty token that never expires (0) or expires strictly later than now.
  bool isTokenValid();
  void clearToken();

  // The handlers' reports.
  void loginSucceeded(lang_String* token, int64_t expiresAt);
  void loginFailed(lang_String* message);
  void requestSucceeded(lang_String* text);
  void requestFailed(lang_String* text);

  lang_String__ref getAppId() const { return appId; }
  kivo_fb_LoginHandler* getLoginHandler() const { return loginHandler.get(); }

  int32_t busy = 0;
  kivo_fb_LoginHandler__ref loginHandler;
  kivo_fb_RequestHandler__ref requestHandler;
  lang_String__ref appId;
  lang_String__ref accessToken;
  int64_t expiry = 0;
};
