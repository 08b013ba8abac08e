/*
 * Runs kv_platform_init under chosen environment variables and checks the kivo_Platform statics
 * and the stored settings it leaves behind. Environment, statics, clocks and the dispose callback
 * belong to the whole process, so the fixture resets them around each test. A test sets its
 * variables first and then calls kv_platform_init, since the values are picked up during that
 * call.
 */
#include "main/PlatformInit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "framework/core/Platform.h"
#include "native/DeviceIdentity.h"
#include "native/Settings.h"
#include "native/Time.h"
#include "native/WorkDir.h"

namespace {

// Cleared before each test so that the locale of the machine running it, or a value left by an
// earlier test, cannot decide a result.
const char* const DEVICE_ENV[] = {"KV_DEVICE_MODEL", "KV_DEVICE_OS", "KV_DEVICE_OS_VERSION", "KV_LANG", "LC_ALL",
                                  "LC_MESSAGES",     "LANG",         "KV_SENSOR",            "KV_HWADDR", "KV_CLOCK"};

class PlatformInit : public WorkDirTest {
 protected:
  void SetUp() override {
    WorkDirTest::SetUp();
    for (const char* n : DEVICE_ENV) unsetenv(n);
    kivo_Platform::availability = 0;
  }
  void TearDown() override {
    kv_set_wall_clock(nullptr);
    kv_set_precise_clock(nullptr);
    kv_set_dispose_callback(nullptr);
    kivo_Platform::shutdown();
    kivo_Platform::availability = 0;
    WorkDirTest::TearDown();
  }
  // A null string becomes "<null>", so a static that was never set fails its comparison with a
  // readable text instead of a null dereference.
  static std::string text(const lang_String__ref& s) { return s ? s->toUtf8() : "<null>"; }
};

TEST_F(PlatformInit, DeviceStaticsFromThePlatform) {
  // The rows fix the precedence: KV_LANG wins over LANG, fr_FR.UTF-8 is cut to "fr", the C locale
  // counts as "en", and a missing model name becomes "Tablet".
  struct Case {
    std::map<std::string, std::string> env;
    const char *model, *system, *language;
    bool sensors;
  } cases[] = {
      {{{"KV_DEVICE_OS", "Linux"}, {"KV_DEVICE_OS_VERSION", "6.1"}, {"LANG", "C.UTF-8"}}, "Tablet", "Linux 6.1", "en", false},
      {{{"KV_DEVICE_MODEL", "Bench rig"}, {"KV_DEVICE_OS", "Linux"}, {"KV_DEVICE_OS_VERSION", "6.1"},
        {"LANG", "fr_FR.UTF-8"}, {"KV_SENSOR", "1"}},
       "Bench rig", "Linux 6.1", "fr", true},
      {{{"KV_LANG", "de"}, {"LANG", "fr_FR.UTF-8"}, {"KV_DEVICE_OS", "X"}, {"KV_DEVICE_OS_VERSION", "1"}},
       "Tablet", "X 1", "de", false},
  };
  for (const Case& c : cases) {
    // A row sets just its own variables. Without this, the second row's KV_DEVICE_MODEL would turn
    // the third row's "Tablet" into "Bench rig".
    for (const char* n : DEVICE_ENV) unsetenv(n);
    for (const auto& [k, v] : c.env) setenv(k.c_str(), v.c_str(), 1);
    // The second row ends with bit 4 set, and the third expects it clear, so the flags start from
    // 0 for each row.
    kivo_Platform::availability = 0;
    kv_platform_init();
    EXPECT_EQ(text(kivo_Platform::deviceModel), c.model);
    EXPECT_EQ(text(kivo_Platform::deviceSystem), c.system);
    EXPECT_EQ(text(kivo_Platform::currentLanguage), c.language);
    EXPECT_EQ((kivo_Platform::availability & 4) != 0, c.sensors) << c.model;
    EXPECT_EQ(kv_get_dispose_callback(), &kivo_Platform::disposeCallback);
  }
}

TEST_F(PlatformInit, PinnedHardwareAddressGivesTheHardwareForm) {
  setenv("KV_HWADDR", "02:00:00:00:00:01", 1);
  kv_platform_init();
  EXPECT_EQ(text(kivo_Platform::deviceID), kv_device_id_digest("KVD:02:00:00:00:00:01"));
  EXPECT_EQ(kv_settings::load().get("udid"), text(kivo_Platform::deviceID));
}

// Under the virtual clock a run is repeatable: the clock form and the install time come from it.
TEST_F(PlatformInit, VirtualClockDrivesTheClockFormAndInstallTime) {
  setenv("KV_CLOCK", "virtual:1600000000250", 1);
  setenv("KV_HWADDR", "00:00:00:00:00:00", 1);
  kv_platform_init();
  EXPECT_EQ(kivo_Platform::installTime, 1600000000250LL);
  // In the clock form the digits follow "KVD" without a colon: the start time 1600000000250 and
  // six more zeros. The hardware form has a colon before the address.
  EXPECT_EQ(text(kivo_Platform::deviceID), kv_device_id_digest("KVD1600000000250000000"));
  EXPECT_EQ(kv_settings::load().get("installTime"), "1600000000250");
}

}  // namespace
