#pragma once
// A fresh asset folder for the life of the object: KV_ASSET_DIR points at it, and it is removed
// afterwards. For fixtures that already derive from another test base.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kv_test {

class TempAssets {
 public:
  TempAssets() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kv-assets-XXXXXX").string();
    if (mkdtemp(pattern.data())) dir_ = pattern;
    setenv("KV_ASSET_DIR", (dir_.string() + "/").c_str(), 1);
  }
  ~TempAssets() {
    unsetenv("KV_ASSET_DIR");
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  TempAssets(const TempAssets&) = delete;
  TempAssets& operator=(const TempAssets&) = delete;

  void put(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(dir_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  const std::filesystem::path& dir() const noexcept { return dir_; }

 private:
  std::filesystem::path dir_;
};

}  // namespace kv_test
