// The real program's start-up reads and writes the settings file in its sandbox.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "native/DeviceIdentity.h"
#include "native/Settings.h"
#include "support/RunProgram.h"

namespace {

const std::string SHELL = std::string(KV_BINARY_DIR) + "/app/kvshell";

class StartupSettings : public ::testing::Test {
 protected:
  // Runs the shell once with the given clock start, in milliseconds, and hardware address. Every
  // call within a test shares the same sandbox folder, which is how a second start finds the
  // settings of the first.
  kvtest::RunResult start(const std::string& clockStart, const std::string& hardware) {
    // The script asks for an exit at frame 1, so the run ends by itself soon after start-up.
    dir.write("script.txt", "1 exit\n");
    std::map<std::string, std::string> env = {
        {"KV_HEADLESS", "1"}, {"KV_SCRIPT", dir.file("script.txt")}, {"KV_SANDBOX", dir.file("sandbox")},
        {"KV_OUT_DIR", dir.path()}, {"HOME", dir.path()}, {"XDG_CACHE_HOME", dir.path()},
        {"MESA_SHADER_CACHE_DISABLE", "true"}, {"ASAN_OPTIONS", kvtest::childSanitizerOptions()},
        {"KV_FAIL", ""}, {"ORIENTATION", ""}, {"KV_DATA_DIR", ""},
        {"KV_CLOCK", "virtual:" + clockStart}, {"KV_HWADDR", hardware}};
    return kvtest::runProgram(SHELL, {}, env, dir.file("out.txt"));
  }
  // If the settings file was not written, the stream yields no characters and parse receives an
  // empty text.
  kv_settings stored() {
    std::ifstream in(dir.file("sandbox/data/settings"));
    return kv_settings::parse({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
  }
  kvtest::TempDir dir;
};

// The first start's values are checked against its own inputs, and the second start is then
// compared with them. Since the second run gets a different clock and address, an identifier or
// install time derived afresh would not match.
TEST_F(StartupSettings, SecondStartKeepsTheIdentifierAndInstallTime) {
  kvtest::RunResult first = start("1600000000000", "02:00:00:00:00:01");
  ASSERT_EQ(first.exitCode, 0) << first.out;
  kv_settings a = stored();
  EXPECT_EQ(a.get("udid"), kv_device_id_digest("KVD:02:00:00:00:00:01"));
  EXPECT_EQ(a.get("installTime"), "1600000000000");

  // Another clock and another address: what was stored stands.
  kvtest::RunResult second = start("1700000000000", "02:00:00:00:00:02");
  ASSERT_EQ(second.exitCode, 0) << second.out;
  kv_settings b = stored();
  EXPECT_EQ(b.get("udid"), a.get("udid"));
  EXPECT_EQ(b.get("installTime"), a.get("installTime"));
}

}  // namespace
