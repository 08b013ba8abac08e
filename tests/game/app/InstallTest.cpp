// cmake --install: the game, its content, a desktop entry and its icon land under the prefix;
// the installed game finds its content beside its bin/ and keeps its saves under
// $XDG_DATA_HOME/velmarch.

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "support/RunProgram.h"

namespace {

namespace fs = std::filesystem;

std::string text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> filesUnder(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file()) names.insert(fs::relative(e.path(), dir).string());
  }
  return names;
}

TEST(InstallTest, TheInstalledGameRunsOnItsContentAndSavesUnderTheUsersDataFolder) {
  kvtest::TempDir prefix, home;
  ASSERT_FALSE(prefix.path().empty());
  const std::string install = "cmake --install '" KV_BINARY_DIR "' --prefix '" + prefix.path() + "' > '" +
                              prefix.file("install.log") + "' 2>&1";
  ASSERT_EQ(std::system(install.c_str()), 0) << text(prefix.file("install.log"));

  EXPECT_EQ(filesUnder(prefix.file("share/velmarch/assets")), filesUnder(KV_BINARY_DIR "/app/native/assets"));
  const std::string entry = text(prefix.file("share/applications/velmarch.desktop"));
  for (const char* line : {"[Desktop Entry]\n", "Type=Application\n", "Exec=velmarch\n", "Icon=velmarch\n", "Categories=Game;"}) {
    EXPECT_NE(entry.find(line), std::string::npos) << line;
  }
  int w = 0, h = 0, n = 0;
  stbi_uc* icon = stbi_load(prefix.file("share/icons/hicolor/256x256/apps/velmarch.png").c_str(), &w, &h, &n, 4);
  ASSERT_NE(icon, nullptr);
  stbi_image_free(icon);
  EXPECT_EQ(w, 256);
  EXPECT_EQ(h, 256);

  // Started from anywhere, it quits from the title and saves a fresh game.
  home.write("script.txt", "240 press Escape\n");
  const kvtest::RunResult r = kvtest::runProgram(
      prefix.file("bin/velmarch"), {},
      {{"XDG_DATA_HOME", home.file("data-home")}, {"HOME", home.path()}, {"KV_SANDBOX", ""}, {"KV_ASSET_DIR", ""},
       {"KV_HEADLESS", "1"}, {"KV_CLOCK", "virtual:0:33"}, {"KV_SCRIPT", home.file("script.txt")},
       {"KV_AUDIO", "none"}, {"KV_NET_GUARD", "1"}, {"KV_DISPLAY_SIZE", ""}, {"KV_FAIL", ""}, {"KV_MAX_FRAMES", ""},
       {"XDG_CACHE_HOME", home.path()}, {"MESA_SHADER_CACHE_DISABLE", "true"},
       {"ASAN_OPTIONS", kvtest::childSanitizerOptions()}},
      home.file("out.txt"));
  ASSERT_EQ(r.exitCode, 0) << r.out;
  const fs::path game = home.file("data-home/velmarch");
  EXPECT_EQ(fs::read_symlink(game / "app/native/assets"), fs::path(prefix.file("share/velmarch/assets")));
  const std::string saved = text((game / "data/save1").string());
  ASSERT_EQ(saved.size(), 39u);
  // Version 3, music and effects 100, every option on, no progress, twelve regions unplayed.
  std::string body = {3, 100, 100, static_cast<char>(0xFF), 0, 0, 12};
  body.resize(31, 0);
  EXPECT_EQ(saved.substr(8), body);
}

}  // namespace
