#include "native/Settings.h"

#include "native/Files.h"

namespace {

bool singleLine(const std::string& s) { return s.find_first_of("\r\n") == std::string::npos; }

}  // namespace

kv_settings kv_settings::parse(const std::string& text) {
  kv_settings s;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t eq = line.find('=');
    if (eq != std::string::npos && eq > 0) s.set(line.substr(0, eq), line.substr(eq + 1));
    at = end + 1;
  }
  return s;
}

std::string kv_settings::serialise() const {
  std::string out;
  for (const auto& [k, v] : entries_) out += k + "=" + v + "\n";
  return out;
}

std::string kv_settings::get(const std::string& key) const {
  for (const auto& [k, v] : entries_) {
    if (k == key) return v;
  }
  return {};
}

bool kv_settings::has(const std::string& key) const {
  for (const auto& e : entries_) {
    if (e.first == key) return true;
  }
  return false;
}

bool kv_settings::set(const std::string& key, const std::string& value) {
  if (key.empty() || key.find('=') != std::string::npos || !singleLine(key) || !singleLine(value)) return false;
  for (auto& e : entries_) {
    if (e.first == key) {
      e.second = value;
      return true;
    }
  }
  entries_.emplace_back(key, value);
  return true;
}

std::string kv_settings::path() { return kv_data_dir() + "settings"; }

kv_settings kv_settings::load() {
  kv_read_status status = kv_read_status::read;
  ArrayRef<int8_t> bytes = kv_read_file(path(), NATIVE_FILE_MAX_BYTES, &status);
  if (status == kv_read_status::too_large) {
    kv_report_file_once("settings", path(), kv_read_problem(status) + " and is not read");
  }
  if (!bytes) return {};
  return parse(std::string(reinterpret_cast<const char*>(bytes->data), static_cast<size_t>(bytes->length)));
}

bool kv_settings::save() const {
  if (!kv_ensure_data_dir()) return false;
  std::string text = serialise();
  return kv_replace_file(path(), reinterpret_cast<const int8_t*>(text.data()), static_cast<int32_t>(text.size()));
}
