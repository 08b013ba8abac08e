// Feeds arbitrary bytes to the two files the program reads beside its data at start-up. Byte 0
// picks one:
// - even: the scripted-events file, loaded and delivered line by line as a run would;
// - odd: the settings file, read for the device identifier and the install time (which must come
//   out well formed, and the same again once stored) and for the web service's address, key and
//   scrambling seed, which are taken or refused with the model's exception.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "fuzz/Scratch.h"
#include "framework/core/Platform.h"
#include "native/DeviceIdentity.h"
#include "native/Settings.h"
#include "native/platform/State.h"
#include "native/platform/bps.h"
#include "social/service/SecurityUtils.h"
#include "social/service/SocialService.h"

namespace {

std::string folder;

void write(const std::string& path, const uint8_t* bytes, size_t n) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(n));
}

void check(bool ok) {
  if (!ok) std::abort();
}

void script(const uint8_t* bytes, size_t n) {
  const std::string path = folder + "/script";
  write(path, bytes, n);
  setenv("KV_SCRIPT", path.c_str(), 1);
  bps_initialize();
  kvplat::scriptLoad();
  // Each call delivers the next frame's lines, whatever their frame numbers.
  while (!kvplat::scriptFinished()) check(kvplat::scriptDeliverNext());
  check(!kvplat::scriptDeliverNext());
  bps_shutdown();
  kvplat::clockReset();
  kvplat::servicesReset();
  unsetenv("KV_SCRIPT");
}

// The identity as the start-up resolves and stores it (main's platform set-up does the same).
std::pair<std::string, int64_t> identity() {
  kv_settings stored = kv_settings::load();
  const std::string id = kv_resolve_device_id(stored, "");
  const int64_t installed = kv_resolve_install_time(stored);
  stored.set("udid", id);
  stored.set("installTime", std::to_string(installed));
  stored.save();
  return {id, installed};
}

void settings(const uint8_t* bytes, size_t n) {
  write(kv_settings::path(), bytes, n);
  const auto [id, installed] = identity();
  check(kv_is_device_id(id) && installed > 0);
  // Stored, both are kept from now on.
  check(identity() == std::make_pair(id, installed));
  kivo_Platform::deviceID = lang_String::fromLatin1(id);
  try {
    social_SocialService::configure(kv_settings::load());
    social_SecurityUtils::buildSigner();
  } catch (lang_Exception* e) {
    lang_Exception__ref guard(e);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static std::string dir = scratch("kv-fuzz-startup-XXXXXX");
  folder = dir;
  setenv("KV_DATA_DIR", (dir + "/").c_str(), 1);
  setenv("KV_NET_GUARD", "1", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 14) return 0;
  if (data[0] % 2 == 0) {
    script(data + 1, size - 1);
  } else {
    settings(data + 1, size - 1);
  }
  return 0;
}
