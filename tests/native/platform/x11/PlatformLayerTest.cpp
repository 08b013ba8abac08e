/*
 * Exercises the platform layer through the calls a program makes: scripted input events, key
 * translation, the network guard, locale and device data, the virtual clock and a screen without a
 * display. Apart from key translation, the tests steer it through KV_ environment variables, which
 * belong to the whole process, so each test has to unset its own or the next one inherits them.
 * The script tests write their commands to a temporary file, name it in KV_SCRIPT before
 * bps_initialize, and then call bps_get_event again and again. A call that yields no event marks
 * the end of a frame, and that is how they count frames.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "native/platform/State.h"
#include "native/platform/deviceinfo.h"
#include "native/platform/host.h"
#include "native/platform/locale_info.h"
#include "native/platform/navigator.h"
#include "native/platform/netstatus.h"
#include "native/platform/screen.h"
#include "native/platform/virtualkeyboard.h"
#include "native/platform/x11/x11.h"
#include "support/RunProgram.h"

namespace {

// One delivered event, as text: "<frame> s<type> <id|sym> <x> <y> <flags>" or "<frame> n<code>".
std::string describe(bps_event_t* e, int64_t frame) {
  std::string s = std::to_string(frame) + " ";
  // Event codes have a meaning only within their domain, so the domain is asked before the code is
  // used.
  if (bps_event_get_domain(e) == navigator_get_domain()) {
    s += "n" + std::to_string(bps_event_get_code(e));
    if (bps_event_get_code(e) == NAVIGATOR_ORIENTATION) s += " " + std::to_string(navigator_event_get_orientation_angle(e));
    return s;
  }
  screen_event_t se = screen_event_get_event(e);
  // All start at zero, so a property that an event does not carry prints as 0 and not as a
  // leftover value.
  int type = 0, id = 0, sym = 0, flags = 0, buttons = 0, pos[2] = {0, 0};
  screen_get_event_property_iv(se, SCREEN_PROPERTY_TYPE, &type);
  screen_get_event_property_iv(se, SCREEN_PROPERTY_TOUCH_ID, &id);
  screen_get_event_property_iv(se, SCREEN_PROPERTY_KEY_SYM, &sym);
  screen_get_event_property_iv(se, SCREEN_PROPERTY_KEY_FLAGS, &flags);
  screen_get_event_property_iv(se, SCREEN_PROPERTY_BUTTONS, &buttons);
  screen_get_event_property_iv(se, SCREEN_PROPERTY_SOURCE_POSITION, pos);
  if (type == SCREEN_EVENT_KEYBOARD) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", sym);
    return s + "key " + hex + " " + std::to_string(flags);
  }
  // A pointer event has no touch id, so its buttons take that place: "t6 1 7 8" is a pointer at
  // 7,8 with button 1 down.
  return s + "t" + std::to_string(type) + " " + std::to_string(type == SCREEN_EVENT_POINTER ? buttons : id) + " " +
         std::to_string(pos[0]) + " " + std::to_string(pos[1]);
}

// Runs the event service over a script for a number of frames, as the main loop would.
std::vector<std::string> drive(const std::string& script, int frames, bool answerRotation = true) {
  kvtest::TempDir dir;
  dir.write("s.txt", script);
  setenv("KV_SCRIPT", dir.file("s.txt").c_str(), 1);
  // Without this the end of the script sends an exit event, which would show up as an extra line
  // in the results.
  setenv("KV_SCRIPT_END", "continue", 1);
  bps_initialize();
  std::vector<std::string> out;
  int ran = 0;
  // Frames are counted by empty answers, since one frame may deliver several events. The guard
  // ends the loop should the events never run out.
  for (int guard = 0; ran < frames && guard < 10000; ++guard) {
    bps_event_t* e = nullptr;
    bps_get_event(&e, 0);
    if (!e) {
      ++ran;
      continue;
    }
    // The reply decides what follows: the new orientation is announced after a yes and not after a
    // no.
    if (bps_event_get_code(e) == NAVIGATOR_ORIENTATION_CHECK) navigator_orientation_check_response(e, answerRotation);
    // Turned into text at once, so no event pointer is kept past the next bps_get_event.
    out.push_back(describe(e, kvplat::framesStarted()));
  }
  bps_shutdown();
  unsetenv("KV_SCRIPT");
  unsetenv("KV_SCRIPT_END");
  return out;
}

using Lines = std::vector<std::string>;

TEST(PlatformLayerTest, ScriptCommandsBecomeEventsAtTheirFrames) {
  struct Case {
    const char* script;
    Lines expected;
  };
  // A frame with a plus counts from the line before: 0, +2, +1 give frames 0, 2 and 3. One command
  // can spread over frames: a drag in 2 steps goes down in frame 0, is halfway at 5,10 in frame 1,
  // arrives in frame 2 and lifts in frame 3. A press lets go one frame later, and type sends one
  // character per frame. The last row shows that lines are played by frame and not by their place
  // in the script.
  const Case cases[] = {
      {"0 touch down 3 10 20\n+2 touch move 3 11 21\n+1 touch up 3 12 22\n",
       {"0 t100 3 10 20", "2 t101 3 11 21", "3 t102 3 12 22"}},
      {"1 tap 5 6  # a comment\n", {"1 t100 0 5 6", "2 t102 0 5 6"}},
      {"1 pointer 7 8 1\n", {"1 t6 1 7 8"}},
      {"0 drag 0 0 10 20 2\n", {"0 t100 0 0 0", "1 t101 0 5 10", "2 t101 0 10 20", "3 t102 0 10 20"}},
      {"0 press Escape\n", {"0 key f01b 1", "1 key f01b 0"}},
      {"0 key repeat Up\n0 key down 0xF00D\n", {"0 key f052 3", "0 key f00d 1"}},
      {"2 type hi\n", {"2 key 68 1", "2 key 68 0", "3 key 69 1", "3 key 69 0"}},
      {"0 nav back\n0 nav swipedown\n1 nav inactive\n1 nav active\n2 exit\n", {"0 n9", "0 n4", "1 n11", "1 n10", "2 n2"}},
      {"1 orientation 90\n", {"1 n7", "1 n8 90"}},
      {"0 bogus\nx tap 1 1\n0 tap 1\n1 nav back\n", {"1 n9"}},  // bad lines are reported and skipped
      {"3 nav back\n1 nav swipedown\n", {"1 n4", "3 n9"}},
  };
  // Six frames are enough, as the latest expected event is in frame 3.
  for (const Case& c : cases) EXPECT_EQ(drive(c.script, 6), c.expected) << c.script;
  EXPECT_EQ(drive("1 orientation 180\n", 3, false), (Lines{"1 n7"})) << "no change when the program refuses";
}

// KV_SCRIPT_END is left unset here to get the default ending. The last line plays in frame 2 and
// the exit arrives in frame 4, so the program gets a full frame to act on the last input.
TEST(PlatformLayerTest, ScriptEndSendsExitAfterTheLastFrame) {
  kvtest::TempDir dir;
  dir.write("s.txt", "2 nav back\n");
  setenv("KV_SCRIPT", dir.file("s.txt").c_str(), 1);
  bps_initialize();
  Lines seen;
  // Should the exit never come, the loop gives up after 100 calls and the comparison below fails
  // instead of the test hanging.
  for (int guard = 0; guard < 100; ++guard) {
    bps_event_t* e = nullptr;
    bps_get_event(&e, 0);
    if (e) {
      seen.push_back(describe(e, kvplat::framesStarted()));
      if (bps_event_get_code(e) == NAVIGATOR_EXIT) break;
    }
  }
  bps_shutdown();
  unsetenv("KV_SCRIPT");
  EXPECT_EQ(seen, (Lines{"2 n9", "4 n2"}));
}

TEST(PlatformLayerTest, WaitDeliversTheNextLineAtOnce) {
  kvtest::TempDir dir;
  dir.write("s.txt", "100 nav active\n");
  setenv("KV_SCRIPT", dir.file("s.txt").c_str(), 1);
  bps_initialize();
  bps_event_t* e = nullptr;
  // A timeout of -1 waits for an event. The script has nothing before frame 100, so the wait must
  // jump to that line rather than sit through a hundred frames.
  ASSERT_EQ(bps_get_event(&e, -1), BPS_SUCCESS);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(bps_event_get_code(e), static_cast<unsigned>(NAVIGATOR_WINDOW_ACTIVE));
  EXPECT_EQ(kvplat::framesStarted(), 0) << "frames do not advance while waiting";
  bps_shutdown();
  unsetenv("KV_SCRIPT");
}

TEST(PlatformLayerTest, KeysymTranslation) {
  struct Case {
    unsigned long keysym;
    int sym;
  };
  // Both the main and the keypad Enter (0xFF8D) become KEYCODE_RETURN, and printable characters
  // stand for themselves, upper and lower case kept apart.
  const Case cases[] = {{0xFF1B, KEYCODE_ESCAPE}, {0xFF51, KEYCODE_LEFT},   {0xFF52, KEYCODE_UP},
                        {0xFF53, KEYCODE_RIGHT},  {0xFF54, KEYCODE_DOWN},   {0xFF0D, KEYCODE_RETURN},
                        {0xFF8D, KEYCODE_RETURN}, {0xFF08, KEYCODE_BACKSPACE}, {0xFFFF, KEYCODE_DELETE},
                        {'a', 'a'},               {'Z', 'Z'},               {' ', ' '}};
  for (const Case& c : cases) EXPECT_EQ(kvplat::translateKeysym(c.keysym), c.sym) << std::hex << c.keysym;
}

TEST(PlatformLayerTest, LoopbackGuardAcceptsOnlyThisMachine) {
  struct Case {
    const char* host;
    bool loopback;
  };
  const Case cases[] = {
      {"127.0.0.1", true},   {"127.255.255.255", true}, {"127.1.2.3", true},     {"localhost", true},
      {"LOCALHOST.", true},  {"[::1]", true},           {"::1", true},           {"::ffff:127.0.0.1", true},
      {"10.0.0.1", false},   {"128.0.0.1", false},      {"example.com", false},  {"localhost.example.com", false},
      {"0x7f000001", false}, {"", false},               {"::", false},           {"[fe80::1]", false},
      {"127.0.0.1.nip.io", false},
  };
  for (const Case& c : cases) EXPECT_EQ(kvplat_host_is_loopback(c.host), c.loopback) << c.host;
  // The switch fails closed: only a plain "off" turns it off.
  struct Switch {
    const char* value;
    bool on;
  };
  // A misspelt "ture" and a "0" with a space before it both leave the guard on; "0", "false", "no"
  // and "off" turn it off in any letter case.
  const Switch switches[] = {{"1", true},     {"true", true},   {"YES", true},   {"On", true},
                             {"2", true},     {"enabled", true}, {"ture", true}, {" 0", true},
                             {"", false},     {"0", false},     {"false", false}, {"No", false},
                             {"OFF", false},  {"FaLsE", false}};
  for (const Switch& w : switches) {
    // The variable changes between calls within one process, so the guard has to read it afresh
    // each time.
    setenv("KV_NET_GUARD", w.value, 1);
    EXPECT_EQ(kvplat_net_guard(), w.on) << "'" << w.value << "'";
  }
  unsetenv("KV_NET_GUARD");
  EXPECT_FALSE(kvplat_net_guard());
}

// Under the guard no setting can make a link start a program: a stand-in xdg-open on the PATH
// records what it was given, and only the link opened without the guard reaches it.
TEST(PlatformLayerTest, TheGuardKeepsLinksFromOpening) {
  kvtest::TempDir dir;
  const std::string opened = dir.file("opened.txt");
  dir.write("xdg-open", "#!/bin/sh\necho \"$1\" >> '" + opened + "'\n");
  // A file that is not executable would be passed over in the search of the PATH.
  ASSERT_EQ(chmod(dir.file("xdg-open").c_str(), 0755), 0);
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (dir.path() + ":" + path).c_str(), 1);
  setenv("KV_INVOKE", "xdg-open", 1);
  setenv("KV_NET_GUARD", "on", 1);
  // The caller is told of success although nothing starts, so a program behaves the same with the
  // guard on.
  EXPECT_EQ(navigator_invoke("https://guarded.example/", nullptr), 0);
  unsetenv("KV_NET_GUARD");
  EXPECT_EQ(navigator_invoke("https://open.example/", nullptr), 0);
  setenv("PATH", path.c_str(), 1);
  unsetenv("KV_INVOKE");
  std::string all;
  // The opened program runs on its own, and its output may come after the call has returned. The
  // file is looked at every 10 ms, for at most about 5 seconds.
  for (int i = 0; i < 500 && all.find("open.example") == std::string::npos; ++i) {
    usleep(10000);
    std::ifstream in(opened);
    all.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  EXPECT_EQ(all, "https://open.example/\n");
}

TEST(PlatformLayerTest, LocaleAndDevice) {
  struct Case {
    const char* value;
    const char* language;
    const char* region;
  };
  // The encoding after the dot and the modifier after the @ are dropped. "C" and "POSIX" name no
  // language, so both answers stay null, and a language without a region leaves just the region
  // null.
  const Case cases[] = {{"de_DE.UTF-8", "de", "DE"}, {"fr", "fr", nullptr}, {"C.UTF-8", nullptr, nullptr},
                        {"POSIX", nullptr, nullptr}, {"pt_BR@x", "pt", "BR"}};
  for (const Case& c : cases) {
    setenv("KV_LANG", c.value, 1);
    char* language = nullptr;
    char* region = nullptr;
    ASSERT_EQ(locale_get(&language, &region), LOCALE_SUCCESS);
    // A std::string cannot be made from a null pointer, so null is compared as "(none)".
    EXPECT_EQ(language ? std::string(language) : "(none)", c.language ? c.language : "(none)") << c.value;
    EXPECT_EQ(region ? std::string(region) : "(none)", c.region ? c.region : "(none)") << c.value;
  }
  unsetenv("KV_LANG");
  setenv("KV_DEVICE_MODEL", "Test Tablet", 1);
  setenv("KV_DEVICE_OS", "TestOS", 1);
  deviceinfo_data_t d;
  ASSERT_EQ(deviceinfo_get_data(&d), DEVICEINFO_SUCCESS);
  EXPECT_STREQ(d.model_name, "Test Tablet");
  EXPECT_STREQ(d.os_name, "TestOS");
  EXPECT_NE(d.os_version, nullptr);
  // Releases the strings of the first answer before d is filled a second time.
  deviceinfo_free_data(&d);
  unsetenv("KV_DEVICE_MODEL");
  ASSERT_EQ(deviceinfo_get_data(&d), DEVICEINFO_SUCCESS);
  EXPECT_EQ(d.model_name, nullptr) << "no model unless one is given";
  unsetenv("KV_DEVICE_OS");
}

TEST(PlatformLayerTest, NetworkStatusAnswers) {
  bool available = false;
  setenv("KV_NET_AVAILABLE", "0", 1);
  ASSERT_EQ(netstatus_get_availability(&available), NETSTATUS_SUCCESS);
  EXPECT_FALSE(available);
  setenv("KV_NET_AVAILABLE", "1", 1);
  netstatus_get_availability(&available);
  EXPECT_TRUE(available);
  unsetenv("KV_NET_AVAILABLE");
  // KV_NET_AVAILABLE is unset by now, so this answer comes from the guard alone.
  setenv("KV_NET_GUARD", "1", 1);
  netstatus_get_availability(&available);
  EXPECT_TRUE(available) << "under the guard the stand-in servers are reachable";
  unsetenv("KV_NET_GUARD");
  // With nowhere to put the answer, the call reports failure instead of writing.
  EXPECT_EQ(netstatus_get_availability(nullptr), NETSTATUS_FAILURE);
}

TEST(PlatformLayerTest, KeyboardAndLinksAreRecorded) {
  kvtest::TempDir dir;
  setenv("KV_TRACE", dir.file("trace.txt").c_str(), 1);
  setenv("KV_NET_GUARD", "1", 1);  // links are only recorded, never opened
  // The counts and the list of links last for the whole process, and earlier tests have invoked
  // links too. Without the reset the exact counts below would depend on which tests ran before.
  kvplat::servicesReset();
  virtualkeyboard_show();
  EXPECT_TRUE(kvplat_keyboard_visible());
  virtualkeyboard_hide();
  EXPECT_FALSE(kvplat_keyboard_visible());
  EXPECT_EQ(kvplat_keyboard_show_count(), 1);
  EXPECT_EQ(kvplat_keyboard_hide_count(), 1);
  EXPECT_EQ(navigator_invoke("https://example.org/page?x=1", nullptr), 0);
  // Starts as a pointer that is not null, so finding null afterwards proves that the call wrote to
  // it. It is never followed.
  char* err = reinterpret_cast<char*>(1);
  EXPECT_EQ(navigator_invoke("file:///etc/passwd", &err), -1) << "only web links open";
  EXPECT_EQ(err, nullptr);
  EXPECT_EQ(navigator_invoke("http://a b", nullptr), -1) << "no spaces";
  // Refused links are on the list as well: one accepted and two refused make three. In the trace
  // they are told apart by the word invoke-refused.
  EXPECT_EQ(kvplat_invoked_links().size(), 3u);
  unsetenv("KV_TRACE");
  unsetenv("KV_NET_GUARD");
  std::ifstream in(dir.file("trace.txt"));
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(all.find("keyboard show"), std::string::npos) << all;
  EXPECT_NE(all.find("keyboard hide"), std::string::npos) << all;
  EXPECT_NE(all.find("invoke https://example.org/page?x=1"), std::string::npos) << all;
  EXPECT_NE(all.find("invoke-refused file:///etc/passwd"), std::string::npos) << all;
}

TEST(PlatformLayerTest, VirtualClockFollowsFrames) {
  // The first number is the starting time and the second the step per frame, both in milliseconds.
  setenv("KV_CLOCK", "virtual:1000000:100", 1);
  kvtest::TempDir dir;
  dir.write("s.txt", "3 clock advance 5000\n");
  setenv("KV_SCRIPT", dir.file("s.txt").c_str(), 1);
  setenv("KV_SCRIPT_END", "continue", 1);
  bps_initialize();
  struct timeval tv;
  kvplat_virtual_gettimeofday(&tv);
  EXPECT_EQ(tv.tv_sec * 1000 + tv.tv_usec / 1000, 1000000);
  // Only frames move the clock, so calls that return an event are not counted.
  for (int ran = 0; ran < 5;) {
    bps_event_t* e = nullptr;
    bps_get_event(&e, 0);
    if (!e) ++ran;
  }
  kvplat_virtual_gettimeofday(&tv);
  // Five frames of 100 ms and the 5000 ms jump from the script: 1000000 + 500 + 5000 = 1005500.
  EXPECT_EQ(tv.tv_sec * 1000 + tv.tv_usec / 1000, 1000000 + 5 * 100 + 5000);
  struct timespec ts;
  // The second clock call must agree with the first, though it answers in nanoseconds instead of
  // microseconds.
  kvplat_virtual_clock_gettime(&ts);
  EXPECT_EQ(ts.tv_sec * 1000 + ts.tv_nsec / 1000000, 1000000 + 5 * 100 + 5000);
  EXPECT_TRUE(kvplat_virtual_clock());
  bps_shutdown();
  unsetenv("KV_CLOCK");
  unsetenv("KV_SCRIPT");
  unsetenv("KV_SCRIPT_END");
  EXPECT_FALSE(kvplat_virtual_clock());
}

TEST(PlatformLayerTest, HeadlessScreenEmulatesTheDisplay) {
  // Both settings are in place before the context is created, so no X display is needed.
  setenv("KV_HEADLESS", "1", 1);
  setenv("KV_DISPLAY_SIZE", "800x480", 1);
  screen_context_t ctx = nullptr;
  ASSERT_EQ(screen_create_context(&ctx, 0), 0);
  EXPECT_TRUE(kvplat_headless());
  screen_window_t win = nullptr;
  ASSERT_EQ(screen_create_window(&win, ctx), 0);
  void* display = nullptr;
  ASSERT_EQ(screen_get_window_property_pv(win, SCREEN_PROPERTY_DISPLAY, &display), 0);
  int size[2], mm[2], buffer[2];
  ASSERT_EQ(screen_get_display_property_iv(static_cast<screen_display_t>(display), SCREEN_PROPERTY_SIZE, size), 0);
  ASSERT_EQ(screen_get_display_property_iv(static_cast<screen_display_t>(display), SCREEN_PROPERTY_PHYSICAL_SIZE, mm), 0);
  EXPECT_EQ(size[0], 800);
  EXPECT_EQ(size[1], 480);
  EXPECT_EQ(mm[0], 153);
  // The buffer may be upright on a display that is wide: its size is the program's choice and is
  // given back unchanged.
  const int portrait[2] = {480, 800};
  ASSERT_EQ(screen_set_window_property_iv(win, SCREEN_PROPERTY_BUFFER_SIZE, portrait), 0);
  ASSERT_EQ(screen_get_window_property_iv(win, SCREEN_PROPERTY_BUFFER_SIZE, buffer), 0);
  EXPECT_EQ(buffer[0], 480);
  EXPECT_EQ(buffer[1], 800);
  // The order matters, because 270 is the last angle accepted. The refused 45 must leave it in
  // place, which the query below checks.
  for (int angle : {0, 90, 180, 270}) EXPECT_EQ(screen_set_window_property_iv(win, SCREEN_PROPERTY_ROTATION, &angle), 0);
  const int bad = 45;
  EXPECT_EQ(screen_set_window_property_iv(win, SCREEN_PROPERTY_ROTATION, &bad), -1);
  int rotation = 0;
  screen_get_window_property_iv(win, SCREEN_PROPERTY_ROTATION, &rotation);
  EXPECT_EQ(rotation, 270);
  EXPECT_EQ(screen_create_window_buffers(win, 2), 0);
  EXPECT_EQ(screen_destroy_context(ctx), 0);
  unsetenv("KV_HEADLESS");
  unsetenv("KV_DISPLAY_SIZE");
}

}  // namespace
