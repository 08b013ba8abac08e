// The game with one content file missing or damaged, as a player who broke their copy meets it:
// start-up stops with one line naming the file and the status 1, or, for damage that only shows
// when the file is used, the game runs on and says once which file it is.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/RunProgram.h"

namespace {

enum class Damage { Missing, Empty, Half, Bytes };

struct Case {
  const char* file;
  Damage damage;
  size_t at;          // Bytes: where four bytes are overwritten (0: the middle)
  bool starts;        // the game runs on (the damage shows only when the file is used)
  const char* prefix;  // how the line naming the file starts
};

void damage(const std::filesystem::path& file, Damage how, size_t at) {
  const auto size = std::filesystem::file_size(file);
  switch (how) {
    case Damage::Missing: std::filesystem::remove(file); break;
    case Damage::Empty: std::filesystem::resize_file(file, 0); break;
    case Damage::Half: std::filesystem::resize_file(file, size / 2); break;
    case Damage::Bytes: {
      std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(static_cast<std::streamoff>(at ? at : size / 2));
      f.write("\xFF\x00\xFF\x00", 4);
      break;
    }
  }
}

// Every kind of content file: atlas pages (the main atlas's, a font's), pictures of the list,
// music and sound effects, the text tables, a list and the data table.
TEST(ContentFaults, ABadFileStopsStartUpNamingItOrIsNamedWhenUsed) {
  const Case cases[] = {
      {"main0.png", Damage::Missing, 0, false, "cannot start: "},
      {"main0.png", Damage::Empty, 0, false, "cannot start: "},
      {"main0.png", Damage::Half, 0, false, "cannot start: "},
      {"main0.png", Damage::Bytes, 0, false, "cannot start: "},
      {"font3.png", Damage::Missing, 0, false, "cannot start: "},
      {"menu.png", Damage::Empty, 0, false, "cannot start: "},
      {"story_a.png", Damage::Bytes, 0, false, "cannot start: "},
      {"battle.ogg", Damage::Bytes, 200, false, "cannot start: "},
      {"tap.ogg", Damage::Missing, 0, false, "cannot start: "},
      {"text.keys", Damage::Empty, 0, false, "cannot start: "},
      {"text.fr", Damage::Empty, 0, false, "cannot start: "},
      {"text.fr", Damage::Half, 0, false, "cannot start: "},
      {"list.pictures", Damage::Missing, 0, false, "cannot start: "},
      {"resources", Damage::Half, 0, false, "stopped: "},
      // Past the headers: found when the title's music reaches it.
      {"title.ogg", Damage::Bytes, 10000, true, "sound "},
  };
  const std::filesystem::path built = std::filesystem::path(KV_BINARY_DIR) / "app/native/assets";
  // One run a case; a failed assertion ends only its case.
  auto check = [&built](const Case& c) {
    SCOPED_TRACE(std::string(c.file) + " damage " + std::to_string(static_cast<int>(c.damage)));
    kvtest::TempDir dir;
    const std::filesystem::path assets = std::filesystem::path(dir.file("sandbox")) / "app/native/assets";
    std::filesystem::create_directories(assets.parent_path());
    std::filesystem::copy(built, assets, std::filesystem::copy_options::recursive);
    damage(assets / c.file, c.damage, c.at);
    const std::map<std::string, std::string> env = {
        {"KV_HEADLESS", "1"},          {"KV_CLOCK", "virtual:0:33"},
        {"KV_MAX_FRAMES", "420"},      {"KV_SANDBOX", dir.file("sandbox")},
        {"KV_AUDIO", c.starts ? "loopback" : "none"},
        {"KV_NET_GUARD", "1"},         {"HOME", dir.path()},
        {"XDG_CACHE_HOME", dir.path()}, {"MESA_SHADER_CACHE_DISABLE", "true"},
        {"ASAN_OPTIONS", kvtest::childSanitizerOptions()},
        {"KV_LANG", "fr"},             {"KV_SCRIPT", ""},
        {"KV_DISPLAY_SIZE", ""},       {"KV_FAIL", ""}};
    const kvtest::RunResult r = kvtest::runProgram(
        "/bin/sh", {"-c", "exec \"$0\" 2>&1", KV_BINARY_DIR "/app/velmarch"}, env, dir.file("out.txt"));
    EXPECT_EQ(r.exitCode, c.starts ? 0 : 1) << r.out;
    std::vector<std::string> named;
    for (const std::string& line : r.lines()) {
      if (line.find("app/native/assets/") != std::string::npos) named.push_back(line);
    }
    ASSERT_EQ(named.size(), 1u) << r.out;
    const std::string path = std::string("app/native/assets/") + c.file;
    const size_t at = named[0].find(path);
    EXPECT_EQ(named[0].rfind(c.prefix, 0), 0u) << named[0];
    ASSERT_NE(at, std::string::npos) << named[0];
    EXPECT_TRUE(named[0][at + path.size()] == ' ' || named[0][at + path.size()] == ':') << named[0];
    if (c.starts) {
      EXPECT_NE(named[0].find("damaged"), std::string::npos) << named[0];
    }
  };
  for (const Case& c : cases) check(c);
}

}  // namespace
