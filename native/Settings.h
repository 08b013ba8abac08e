#pragma once
// The settings file "settings" in the data directory: named text values, one "key=value" line
// each, read whole at start and written back whole. Keys this program does not know are kept.

#include <string>
#include <utility>
#include <vector>

class kv_settings {
 public:
  // Lines without '=' are skipped; a repeated key keeps its last value.
  static kv_settings parse(const std::string& text);
  std::string serialise() const;

  // Empty when the key is absent.
  std::string get(const std::string& key) const;
  bool has(const std::string& key) const;
  // Keys and values are single lines; a line break in either is refused.
  bool set(const std::string& key, const std::string& value);

  static std::string path();
  // The file's contents; empty settings when it is missing, unreadable or longer than
  // NATIVE_FILE_MAX_BYTES (said once, not read).
  static kv_settings load();
  // Replaces the file safely (temporary file, sync, rename); false when it could not be written.
  bool save() const;

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
};
