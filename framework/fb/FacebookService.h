#pragma once
// Makes the Facebook service, and holds the addresses it talks to. The addresses and the
// application id are settings ("facebook.appId", "facebook.loginUrl", "facebook.tokenUrl",
// "facebook.graphUrl"); each must be https, or http to a loopback host.

#include "framework/fb/GenericService.h"
#include "native/Settings.h"

class kivo_fb_FacebookService {
 public:
  kivo_fb_FacebookService() = delete;
  static lang_Class* classObject();

  static kivo_fb_GenericService__ref create(lang_String* appId);

  // Reads the addresses from the settings (absent keys keep the shipped values) and returns the
  // application id, null when none is configured. A bad address throws
  // lang_IllegalStateException naming the setting.
  static lang_String__ref configure(const kv_settings& settings);

  // https, or http to 127.0.0.0/8, ::1 or localhost.
  static bool isSecureUrl(const lang_String* url);
};
