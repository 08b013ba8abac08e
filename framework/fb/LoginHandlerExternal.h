#pragma once
// The browser login: opens Facebook's login page with a redirect to the token endpoint that
// carries a state text made for this attempt, waits until the player can have come back
// (4000 ms after the page was opened, checked every frame step), then fetches the token for that
// state with one GET and reports to the service.

#include "framework/fb/LoginHandler.h"
#include "framework/net/HTTP.h"

KV_REF(kivo_fb_LoginHandlerExternal);

class kivo_fb_LoginHandlerExternal : public kivo_fb_LoginHandler {
  KV_CLASS(kivo_fb_LoginHandlerExternal, kivo_fb_LoginHandler)

 public:
  static constexpr int32_t POLL_DELAY_MS = 4000;

  // Facebook's login page up to its query; the token endpoint's prefix (the state is appended).
  static lang_String__ref LOGIN_URL;
  static lang_String__ref TOKEN_URL;
  static const lang_String__ref LOGIN_URL_DEFAULT;
  static const lang_String__ref TOKEN_URL_DEFAULT;
  // Keys of the token reply.
  static const lang_String__ref ACCESS_TOKEN_KEY;
  static const lang_String__ref EXPIRY_KEY;

  void login(lang_String* permissions) override;
  // The wait: posted every frame step until the delay has passed, then the one fetch.
  void run() override;
  void handleEvent(int32_t type, lang_Object* source, lang_Object* event) override;

  // 32 hex digits from the operating system's generator.
  static lang_String__ref makeState();
  // The page address: LOGIN_URL, the app id, the redirect to poll, and the permissions when set.
  static lang_String__ref pageAddress(lang_String* appId, lang_String* poll, lang_String* permissions);

  lang_String__ref pollUrl;
  int64_t lastPollTime = 0;
  // The attempt a posted wait or a fetch belongs to: a new login supersedes the older ones.
  int32_t attempt = 0;
  bool waiting = false;

 private:
  void onTokenReply(kivo_HTTP* transfer);
};
