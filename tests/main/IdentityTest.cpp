/*
 * Checks how the program settles on a device id and an install time, and that both survive a
 * restart. The id is the MD5 of a text made from a network card's address or, lacking one, from
 * the clock; a well-formed stored id takes precedence. Clocks and the interface list are replaced
 * through process-wide setters, so results are fixed and each test that sets them has to put them
 * back. The settings text that stores both values is tested at the end.
 */
#include <gtest/gtest.h>
#include <net/if.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>

#include "framework/core/Platform.h"
#include "main/PlatformInit.h"
#include "native/DeviceIdentity.h"
#include "native/Interfaces.h"
#include "native/Settings.h"
#include "native/Time.h"
#include "native/WorkDir.h"

namespace {

kv_ifaddr link(const char* name, unsigned flags, std::vector<uint8_t> address) {
  kv_ifaddr e;
  e.name = name;
  e.flags = flags;
  e.family = kv_ifaddr::Link;
  e.link = std::move(address);
  return e;
}

// The clock form joins seconds and nanoseconds without padding: 1700000000 and 5 give
// KVD17000000005.
int fixedPrecise(struct timespec* now) {
  now->tv_sec = 1700000000;
  now->tv_nsec = 5;
  return 0;
}
// In milliseconds this is 1700000001250. It is one second off the precise clock, so using the
// wrong one would show.
int fixedWall(struct timeval* now) {
  now->tv_sec = 1700000001;
  now->tv_usec = 250000;
  return 0;
}

const unsigned UP = IFF_UP | IFF_RUNNING;
const std::vector<uint8_t> ZERO(6, 0);
const std::vector<uint8_t> MAC{0x02, 0, 0, 0, 0, 0x01};

// The first entry that is not loopback, has at least six bytes and is not all zero supplies the
// address; of eight bytes the first six count. If none qualifies, the clock form is used.
TEST(DeviceIdText, HardwareFormOrClockForm) {
  kv_set_precise_clock(&fixedPrecise);
  struct Case {
    const char* what;
    std::vector<kv_ifaddr> list;
    const char* text;
  } cases[] = {
      {"loopback first, then a card", {link("lo", UP | IFF_LOOPBACK, ZERO), link("eth0", UP, MAC)}, "KVD:02:00:00:00:00:01"},
      {"upper-case pairs, first six bytes", {link("ib0", UP, {0xab, 0xcd, 0xef, 1, 2, 3, 4, 5})}, "KVD:AB:CD:EF:01:02:03"},
      {"no link-layer entry", {}, "KVD17000000005"},
      {"four-byte address skipped", {link("tun0", UP, {1, 2, 3, 4}), link("eth1", UP, MAC)}, "KVD:02:00:00:00:00:01"},
      {"only all-zero addresses", {link("lo", UP | IFF_LOOPBACK, ZERO), link("dummy0", UP, ZERO)}, "KVD17000000005"},
      {"loopback with an address is still loopback", {link("lo", UP | IFF_LOOPBACK, MAC)}, "KVD17000000005"},
  };
  for (const Case& c : cases) EXPECT_EQ(kv_device_id_text(kv_pick_hardware_address(c.list)), c.text) << c.what;
  // A plain TEST has no teardown, so the fake clock is removed here.
  kv_set_precise_clock(nullptr);
}

TEST(DeviceIdText, DigestIsLowerCaseHexOfMD5) {
  EXPECT_EQ(kv_device_id_digest("KVD:02:00:00:00:00:01"), "a0f0f793551dfce2a11dff5081577afa");
  EXPECT_EQ(kv_device_id_digest("KVD17000000005"), "66d49ac27f7e7a936f15a3b5c40e6b75");
  EXPECT_TRUE(kv_is_device_id("a0f0f793551dfce2a11dff5081577afa"));
  // The bad ids are empty, one digit short, of full length with a "g" in it, and far too short.
  for (const char* bad : {"", "a0f0f793551dfce2a11dff5081577af", "a0f0f793551dfce2a11dff5081577afg", "x"}) {
    EXPECT_FALSE(kv_is_device_id(bad)) << bad;
  }
}

TEST(DeviceIdText, HardwareAddressText) {
  std::vector<uint8_t> hw;
  EXPECT_TRUE(kv_parse_hardware_address("02:00:00:00:00:01", hw));
  EXPECT_EQ(hw, MAC);
  for (const char* bad : {"", "02:00:00:00:00", "02:00:00:00:00:0g", "02-00-00-00-00-01", "02:00:00:00:00:011"}) {
    EXPECT_FALSE(kv_parse_hardware_address(bad, hw)) << bad;
    // A failed parse also clears the address left by the successful one above.
    EXPECT_TRUE(hw.empty());
  }
}

std::vector<kv_ifaddr> cardOnly() { return {link("eth0", UP, MAC)}; }
std::vector<kv_ifaddr> nothing() { return {}; }

class Identity : public WorkDirTest {
 protected:
  void SetUp() override {
    // The base set-up runs first and its teardown last, since the tests use relative paths such as
    // data/settings.
    WorkDirTest::SetUp();
    kv_set_precise_clock(&fixedPrecise);
    kv_set_wall_clock(&fixedWall);
    kv_set_interface_source(&cardOnly);
    kivo_Platform::deviceText = nullptr;
  }
  void TearDown() override {
    kv_set_precise_clock(nullptr);
    kv_set_wall_clock(nullptr);
    kv_set_interface_source(nullptr);
    kivo_Platform::shutdown();
    WorkDirTest::TearDown();
  }
};

// A stored id is kept as written, capitals included. Otherwise a valid hardware text is used even
// without interfaces. An all-zero text leads to the clock form although a card exists, whereas an
// unreadable one falls back to the card.
TEST_F(Identity, ResolvedIdKeepsAWellFormedStoredOne) {
  const std::string fromCard = "a0f0f793551dfce2a11dff5081577afa";
  struct Case {
    const char* stored;
    const char* hardware;  // the device's own hardware-address text
    kv_ifaddr_source interfaces;
    std::string id;
  } cases[] = {
      {nullptr, "", &cardOnly, fromCard},
      {"0123456789abcdef0123456789ABCDEF", "", &cardOnly, "0123456789abcdef0123456789ABCDEF"},
      {"not-an-id", "", &cardOnly, fromCard},
      {nullptr, "02:00:00:00:00:01", &nothing, fromCard},
      {nullptr, "00:00:00:00:00:00", &cardOnly, kv_device_id_digest("KVD17000000005")},
      {nullptr, "garbage", &cardOnly, fromCard},
  };
  for (const Case& c : cases) {
    kv_settings s;
    if (c.stored) s.set("udid", c.stored);
    kv_set_interface_source(c.interfaces);
    EXPECT_EQ(kv_resolve_device_id(s, c.hardware), c.id) << (c.stored ? c.stored : "none") << " " << c.hardware;
  }
}

// The order is stored value, then the settings file's time, then now. File times are in seconds:
// 1600000000 becomes 1600000000000. A stored 0 counts as absent.
TEST_F(Identity, InstallTimePrecedence) {
  kv_settings s;
  EXPECT_EQ(kv_resolve_install_time(s), 1700000001250LL);  // no file: now
  std::filesystem::create_directory("data");
  put("data/settings", "x=y\n");
  struct utimbuf times{1600000000, 1600000000};
  ASSERT_EQ(utime("data/settings", &times), 0);
  EXPECT_EQ(kv_resolve_install_time(s), 1600000000000LL);  // the file's time
  s.set("installTime", "1500000000123");
  EXPECT_EQ(kv_resolve_install_time(s), 1500000000123LL);  // stored
  s.set("installTime", "0");
  EXPECT_EQ(kv_resolve_install_time(s), 1600000000000LL);
}

TEST_F(Identity, SecondStartReadsBackTheSameValuesAndKeepsOtherKeys) {
  std::filesystem::create_directory("data");
  put("data/settings", "volume=7\r\nbroken line\n");
  kv_platform_init_identity();
  std::string id = kivo_Platform::deviceID->toUtf8();
  int64_t installed = kivo_Platform::installTime;
  EXPECT_EQ(id, "a0f0f793551dfce2a11dff5081577afa");

  // Another machine, another clock: the stored values win.
  kv_set_interface_source(&nothing);
  kv_set_wall_clock(nullptr);
  // Cleared so that the second start has to set it again.
  kivo_Platform::deviceID = nullptr;
  kv_platform_init_identity();
  EXPECT_EQ(kivo_Platform::deviceID->toUtf8(), id);
  EXPECT_EQ(kivo_Platform::installTime, installed);
  kv_settings s = kv_settings::load();
  EXPECT_EQ(s.get("volume"), "7");
  EXPECT_EQ(s.get("udid"), id);
  EXPECT_EQ(s.get("installTime"), std::to_string(installed));
  EXPECT_FALSE(std::filesystem::exists("data/settings.tmp"));
}

TEST_F(Identity, UnwritableSettingsStillGiveValuesForThisRun) {
  // A plain file named data prevents the directory from being created, so nothing can be saved.
  put("data", "a file where the directory should be");
  kv_platform_init_identity();
  ASSERT_NE(kivo_Platform::deviceID, nullptr);
  EXPECT_EQ(kivo_Platform::deviceID->toUtf8(), "a0f0f793551dfce2a11dff5081577afa");
  EXPECT_EQ(kivo_Platform::installTime, 1700000001250LL);
  EXPECT_EQ(contents("data"), "a file where the directory should be");
}

// The split is at the first "=", so k holds "v=w". Lines without a key or without "=" are dropped.
// A repeated key takes the later value but keeps its earlier place. Line breaks in a key or value
// are refused, because they would not survive being read back.
TEST(Settings, ParseAndSerialise) {
  kv_settings s = kv_settings::parse("udid=abc\r\ninstallTime=12\n\n=nokey\nnoequals\nk=v=w\nudid=def");
  EXPECT_EQ(s.get("udid"), "def");
  EXPECT_EQ(s.get("installTime"), "12");
  EXPECT_EQ(s.get("k"), "v=w");
  EXPECT_FALSE(s.has("noequals"));
  EXPECT_EQ(s.serialise(), "udid=def\ninstallTime=12\nk=v=w\n");
  EXPECT_FALSE(s.set("bad\nkey", "v"));
  EXPECT_FALSE(s.set("k", "two\nlines"));
  EXPECT_EQ(kv_settings::parse(s.serialise()).serialise(), s.serialise());
}

}  // namespace
