// Device information from the settings, with the system's name and release as the defaults.

#include <sys/utsname.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "native/platform/State.h"
#include "native/platform/deviceinfo.h"
#include "native/platform/host.h"

namespace kvplat {

// Strings handed out by the services live for the whole run.
const char* keep(const std::string& s) {
  static std::mutex m;
  static std::vector<std::unique_ptr<std::string>> kept;
  std::lock_guard<std::mutex> g(m);
  for (const auto& k : kept) {
    if (*k == s) return k->c_str();
  }
  kept.push_back(std::make_unique<std::string>(s));
  return kept.back()->c_str();
}

}  // namespace kvplat

int deviceinfo_get_data(deviceinfo_data_t* out) {
  if (!out) return DEVICEINFO_FAILURE;
  struct utsname u = {};
  uname(&u);
  const std::string model = kvplat_setting("KV_DEVICE_MODEL");
  out->model_name = model.empty() ? nullptr : kvplat::keep(model);
  out->os_name = kvplat::keep(kvplat_setting("KV_DEVICE_OS", u.sysname));
  out->os_version = kvplat::keep(kvplat_setting("KV_DEVICE_OS_VERSION", u.release));
  out->hardware_id = kvplat::keep(kvplat_setting("KV_HWADDR"));
  return DEVICEINFO_SUCCESS;
}

void deviceinfo_free_data(deviceinfo_data_t* data) {
  if (data) *data = {};
}
