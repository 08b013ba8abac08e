#include "main/PlatformInit.h"

#include <cstdio>
#include <string>

#include "framework/core/Platform.h"
#include "native/DeviceIdentity.h"
#include "native/Settings.h"
#include "native/TextConversion.h"
#include "native/Time.h"
#include "native/platform/deviceinfo.h"
#include "native/platform/host.h"
#include "native/platform/locale_info.h"
#include "native/platform/sensor.h"

namespace {

// The model text when the device names none.
const char* const FALLBACK_MODEL = "Tablet";
const char* const FALLBACK_LANGUAGE = "en";
constexpr int32_t SENSORS_AVAILABLE = 4;

void readDevice() {
  deviceinfo_data_t info{};
  bool ok = deviceinfo_get_data(&info) == DEVICEINFO_SUCCESS;
  const char* model = ok && info.model_name && *info.model_name ? info.model_name : FALLBACK_MODEL;
  kivo_Platform::deviceModel = native_cstring_to_string(model);
  if (ok) {
    std::string system = std::string(info.os_name ? info.os_name : "") + " " + (info.os_version ? info.os_version : "");
    kivo_Platform::deviceSystem = native_cstring_to_string(system.c_str());
    kivo_Platform::deviceText =
        info.hardware_id && *info.hardware_id ? native_cstring_to_string(info.hardware_id) : nullptr;
    deviceinfo_free_data(&info);
  }

  char* language = nullptr;
  char* region = nullptr;
  if (locale_get(&language, &region) != LOCALE_SUCCESS || !language || !*language) language = nullptr;
  kivo_Platform::currentLanguage = native_cstring_to_string(language ? language : FALLBACK_LANGUAGE);

  if (sensor_is_supported(SENSOR_TYPE_ACCELEROMETER)) kivo_Platform::availability |= SENSORS_AVAILABLE;
}

}  // namespace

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
  // The identifier's clock form and the install time read the virtual clock in repeatable runs.
  if (kvplat_virtual_clock()) {
    kv_set_wall_clock(&kvplat_virtual_gettimeofday);
    kv_set_precise_clock(&kvplat_virtual_clock_gettime);
  }
  kv_set_dispose_callback(&kivo_Platform::disposeCallback);
  readDevice();
  kv_platform_init_identity();
}
