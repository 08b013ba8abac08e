/*
 * Creates the Facebook client and loads its addresses into the static fields that the login and
 * request handlers read. Since those fields are shared, configure() affects every client and
 * should run before a login or request starts.
 */
#include "framework/fb/FacebookService.h"

#include <string>

#include "framework/fb/LoginHandlerExternal.h"
#include "framework/fb/RequestHandler.h"
#include "native/platform/host.h"
#include "runtime/IllegalStateException.h"

lang_Class* kivo_fb_FacebookService::classObject() {
  static lang_Class c("kivo_fb_FacebookService", lang_Object::classObject());
  return &c;
}

kivo_fb_GenericService__ref kivo_fb_FacebookService::create(lang_String* appId) {
  return new kivo_fb_GenericService(appId);
}

bool kivo_fb_FacebookService::isSecureUrl(const lang_String* url) {
  if (!url) return false;
  const std::string u = url->toUtf8();
  // rfind with position 0 is a case-sensitive prefix test. The scheme alone, 8 characters, is
  // refused.
  if (u.rfind("https://", 0) == 0) return u.size() > 8;
  if (u.rfind("http://", 0) != 0) return false;
  std::string host = u.substr(7, u.find('/', 7) == std::string::npos ? std::string::npos : u.find('/', 7) - 7);
  if (host.find('@') != std::string::npos) return false;
  if (!host.empty() && host[0] == '[') {
    const size_t close = host.find(']');
    if (close == std::string::npos) return false;
    // An IPv6 host contains colons, so it is taken from between its brackets: [::1]:8080 gives
    // ::1.
    host = host.substr(1, close - 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  return kvplat_host_is_loopback(host);
}

namespace {

void readUrl(const kv_settings& settings, const char* key, lang_String__ref& into) {
  if (settings.has(key)) into = lang_String::fromUtf8(settings.get(key));
  // The value is checked even when the key is absent, so a default must pass as well.
  if (!kivo_fb_FacebookService::isSecureUrl(into.get())) {
    kv_throw<lang_IllegalStateException>(std::string_view(std::string("setting ") + key + " must be an https address"));
  }
}

}  // namespace

lang_String__ref kivo_fb_FacebookService::configure(const kv_settings& settings) {
  // Restoring the defaults first keeps an address from an earlier call from surviving when its key
  // is now absent.
  kivo_fb_LoginHandlerExternal::LOGIN_URL = kivo_fb_LoginHandlerExternal::LOGIN_URL_DEFAULT;
  kivo_fb_LoginHandlerExternal::TOKEN_URL = kivo_fb_LoginHandlerExternal::TOKEN_URL_DEFAULT;
  kivo_fb_RequestHandler::GRAPH_URL = kivo_fb_RequestHandler::GRAPH_URL_DEFAULT;
  readUrl(settings, "facebook.loginUrl", kivo_fb_LoginHandlerExternal::LOGIN_URL);
  readUrl(settings, "facebook.tokenUrl", kivo_fb_LoginHandlerExternal::TOKEN_URL);
  readUrl(settings, "facebook.graphUrl", kivo_fb_RequestHandler::GRAPH_URL);
  const std::string id = settings.get("facebook.appId");
  return id.empty() ? lang_String__ref() : lang_String::fromUtf8(id);
}
