#pragma once
// A fresh asset directory for one test: KV_ASSET_DIR points at it, and it is removed afterwards.
// Also a reader over given bytes, for tests of the loaders.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/core/Resource.h"

class AssetDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kv-assets-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    setenv("KV_ASSET_DIR", (dir_.string() + "/").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("KV_ASSET_DIR");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  void putAsset(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(dir_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  std::filesystem::path dir_;
};

// A reader over exactly these bytes: the array is no longer, so the sanitizers see any overread.
inline kivo_Resource__ref readerOver(const std::vector<uint8_t>& bytes) {
  ArrayRef<int8_t> a = Array<int8_t>::make(static_cast<int32_t>(bytes.size()));
  if (!bytes.empty()) std::memcpy(a->data, bytes.data(), bytes.size());
  kivo_Resource__ref r = new kivo_Resource();
  r->init(a.get(), 0, a->length);
  return r;
}
