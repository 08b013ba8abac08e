#include "native/DeviceIdentity.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "native/Interfaces.h"
#include "native/MD5.h"
#include "native/Time.h"

namespace {
const char* const ID_PREFIX = "KVD";

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::string kv_device_id_text(const std::vector<uint8_t>& hw) {
  std::string text = ID_PREFIX;
  char buf[48];
  if (hw.size() >= 6) {
    for (size_t i = 0; i < 6; ++i) {
      std::snprintf(buf, sizeof buf, ":%02X", hw[i]);
      text += buf;
    }
    return text;
  }
  struct timespec now{};
  kv_precise_time(&now);
  std::snprintf(buf, sizeof buf, "%d%ld", static_cast<int>(now.tv_sec), static_cast<long>(now.tv_nsec));
  return text + buf;
}

std::string kv_device_id_digest(const std::string& text) {
  md5_context ctx;
  md5_init(&ctx);
  md5_update(&ctx, text.data(), static_cast<int32_t>(text.size()));
  uint8_t d[16];
  md5_final(&ctx, d);
  std::string out;
  char buf[3];
  for (uint8_t b : d) {
    std::snprintf(buf, sizeof buf, "%02x", b);
    out += buf;
  }
  return out;
}

bool kv_is_device_id(const std::string& id) {
  if (id.size() != 32) return false;
  for (char c : id) {
    if (hexDigit(c) < 0) return false;
  }
  return true;
}

bool kv_parse_hardware_address(const std::string& text, std::vector<uint8_t>& out) {
  out.clear();
  if (text.size() != 17) return false;
  for (size_t i = 0; i < 6; ++i) {
    int hi = hexDigit(text[i * 3]), lo = hexDigit(text[i * 3 + 1]);
    if (hi < 0 || lo < 0 || (i < 5 && text[i * 3 + 2] != ':')) {
      out.clear();
      return false;
    }
    out.push_back(static_cast<uint8_t>(hi * 16 + lo));
  }
  return true;
}

std::string kv_resolve_device_id(const kv_settings& settings, const std::string& hardwareOverride) {
  std::string stored = settings.get("udid");
  if (kv_is_device_id(stored)) return stored;
  std::vector<uint8_t> hw;
  bool overridden = kv_parse_hardware_address(hardwareOverride, hw);
  // An all-zero address identifies nothing; fall back to the clock as for no address.
  if (overridden && hw == std::vector<uint8_t>(6, 0)) hw.clear();
  if (!overridden) hw = kv_pick_hardware_address(kv_list_interfaces());
  return kv_device_id_digest(kv_device_id_text(hw));
}

int64_t kv_resolve_install_time(const kv_settings& settings) {
  std::string stored = settings.get("installTime");
  int64_t t = stored.empty() ? 0 : std::atoll(stored.c_str());
  if (t > 0) return t;
  struct stat st;
  if (::stat(kv_settings::path().c_str(), &st) == 0) t = static_cast<int64_t>(st.st_mtime) * 1000;
  if (t > 0) return t;
  return native_current_time_millis();
}
