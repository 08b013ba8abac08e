#include "native/PlatformInit.h"

#include <cstdio>
#include <string>

#include "framework/core/Platform.h"
#include "native/DeviceIdentity.h"
#include "native/Settings.h"

void kv_platform_init_identity() {
  kv_settings settings = kv_settings::load();
  std::string hardware;
  if (kivo_Platform::deviceText) hardware = kivo_Platform::deviceText->toUtf8();
  std::string id = kv_resolve_device_id(settings, hardware);
  int64_t installTime = kv_resolve_install_time(settings);
  kivo_Platform::deviceID = lang_String::fromLatin1(id);
  kivo_Platform::installTime = installTime;
  settings.set("udid", id);
  settings.set("installTime", std::to_string(installTime));
  if (!settings.save()) std::fprintf(stderr, "settings could not be written to %s\n", kv_settings::path().c_str());
}

void kv_platform_init() {
  kv_set_dispose_callback(&kivo_Platform::disposeCallback);
  kv_platform_init_identity();
}
