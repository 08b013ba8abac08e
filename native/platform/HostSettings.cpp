/*
 * Reads settings from the process environment at each call and caches nothing, so a changed
 * variable counts from the next call. The string reader treats an empty variable as unset, and the
 * truth test, output path and fault lookup all go through it.
 */
#include <cstdlib>
#include <string>

#include "native/platform/State.h"
#include "native/platform/host.h"

std::string kvplat_setting(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : std::string(fallback);
}

int kvplat_setting_int(const char* name, int fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  char* end = nullptr;
  long n = std::strtol(v, &end, 10);
  // The whole text must be a number that fits 32 bits: "12ms" gives the fallback, not 12.
  if (end == v || *end != '\0' || n < INT32_MIN || n > INT32_MAX) return fallback;
  return static_cast<int>(n);
}

bool kvplat::settingTruthy(const char* name) {
  std::string v = kvplat_setting(name);
  return v == "1" || v == "true" || v == "yes" || v == "on";
}

std::string kvplat::outPath(const std::string& file) {
  if (file.empty() || file[0] == '/') return file;
  std::string dir = kvplat_setting("KV_OUT_DIR");
  if (dir.empty()) return file;
  if (dir.back() != '/') dir += '/';
  return dir + file;
}

bool kvplat_fault(const char* name) {
  // Commas around both list and name make only whole entries match: "net" is not found in
  // ",network,".
  const std::string faults = "," + kvplat_setting("KV_FAIL") + ",";
  return faults.find("," + std::string(name) + ",") != std::string::npos;
}
