// The player's journeys through the real game in a real X window (the test command's Xvfb):
// pointer clicks and key presses made with xdotool through XTEST, each step waiting for the screen the
// platform layer traces, what the window shows read back from the X server as a person would
// see it, and the save file the run leaves checked byte for byte.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "native/Settings.h"
#include "support/RunProgram.h"
#include "support/WebService.h"
#include "tools/art/Bitmap.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// The shipped story's regions, and slot 1 with them: header, version, music, effects, flags,
// progress, then a result per region.
constexpr size_t REGIONS = 12;
constexpr size_t SLOT_SIZE = 8 + 1 + 3 + 1 + 2 + 2 * REGIONS;

Bytes slotBody(uint8_t music, uint8_t effects) {
  Bytes body = {0x03, music, effects, 0xFF, 0, 0, static_cast<uint8_t>(REGIONS)};
  body.resize(SLOT_SIZE - 8, 0);
  return body;
}

std::string readAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool xdotool(const std::vector<std::string>& args, std::string* out = nullptr) {
  kvtest::TempDir dir;
  kvtest::RunResult r = kvtest::runProgram("/usr/bin/xdotool", args, {}, dir.file("out.txt"));
  if (out) *out = r.out;
  return r.exitCode == 0;
}

// The window's pixels as 0xRRGGBB, read from the X server.
struct Frame {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  uint32_t at(int x, int y) const { return px.at(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)); }
};

// A window read before it is mapped answers BadMatch; Xlib's default handler would end the test
// program, so errors are ignored and the read waits (bounded) until the window is viewable.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

Frame grab(unsigned long window, int x0 = 0, int y0 = 0, int w = 600, int h = 1024) {
  Frame f;
  Display* x = XOpenDisplay(nullptr);
  if (!x) return f;
  XErrorHandler previous = XSetErrorHandler(ignoreXError);
  const auto until = Clock::now() + std::chrono::seconds(10);
  XWindowAttributes a{};
  while ((!XGetWindowAttributes(x, window, &a) || a.map_state != IsViewable || a.width < x0 + w ||
          a.height < y0 + h) &&
         Clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (XImage* image = XGetImage(x, window, x0, y0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap)) {
    f.w = w;
    f.h = h;
    for (int y = 0; y < h; ++y) {
      for (int i = 0; i < w; ++i) f.px.push_back(static_cast<uint32_t>(XGetPixel(image, i, y)) & 0xFFFFFF);
    }
    XDestroyImage(image);
  }
  XSync(x, False);
  XSetErrorHandler(previous);
  XCloseDisplay(x);
  return f;
}

// Written as a PNG (the README's screenshots come from these runs).
void save(const Frame& f, const std::string& path) {
  art::Bitmap b(f.w, f.h, 4);
  for (int y = 0; y < f.h; ++y) {
    for (int x = 0; x < f.w; ++x) {
      uint8_t* p = b.at(x, y);
      const uint32_t c = f.at(x, y);
      p[0] = static_cast<uint8_t>(c >> 16);
      p[1] = static_cast<uint8_t>(c >> 8);
      p[2] = static_cast<uint8_t>(c);
      p[3] = 0xFF;
    }
  }
  const std::vector<uint8_t> png = art::encodePng(b);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

uint32_t pixel(unsigned long window, int x, int y) {
  Frame f = grab(window, x, y, 1, 1);
  return f.px.empty() ? 0xFFFFFFFFu : f.px[0];
}

// The title's entries are drawn in yellow-green.
bool menuText(uint32_t p) { return (p >> 16) > 0x90 && ((p >> 8) & 0xFF) > 0xD0 && (p & 0xFF) < 0x40; }

// One run of the game in a window of its own (a 600 x 1024 window over a canvas of the same size,
// so window pixels are canvas units), driven by the journey's steps.
class Journey : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server (DISPLAY is not set)";
    if (access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed";
    std::filesystem::create_directories(dir.file("sandbox/app/native"));
    std::filesystem::create_directory_symlink(KV_BINARY_DIR "/app/native/assets", dir.file("sandbox/app/native/assets"));
  }

  // Runs the game; `steps` gets the window once it is shown. Returns the exit.
  template <class F>
  kvtest::RunResult play(F steps) {
    std::error_code ec;
    std::filesystem::remove(trace(), ec);
    seen = 0;
    const std::map<std::string, std::string> env = {
        {"KV_HEADLESS", ""}, {"KV_SCRIPT", ""}, {"KV_INPUT", ""}, {"KV_FPS", "60"}, {"KV_MAX_FRAMES", "3000"},
        {"KV_CLOCK", clock}, {"KV_TRACE", trace()}, {"KV_SANDBOX", dir.file("sandbox")},
        {"KV_OUT_DIR", dir.path()}, {"KV_AUDIO", "none"}, {"KV_NET_GUARD", "1"}, {"KV_INVOKE", "log"},
        {"KV_DISPLAY_SIZE", ""}, {"KV_FAIL", ""}, {"HOME", dir.path()}, {"XDG_CACHE_HOME", dir.path()},
        {"MESA_SHADER_CACHE_DISABLE", "true"}, {"ASAN_OPTIONS", kvtest::childSanitizerOptions()}};
    return kvtest::runProgram(KV_BINARY_DIR "/app/velmarch", {}, env, dir.file("out.txt"), [&](pid_t pid) {
      std::string found;
      ASSERT_TRUE(xdotool({"search", "--sync", "--pid", std::to_string(pid), "--name", "Velmarch"}, &found));
      window = std::stoul(found.substr(0, found.find('\n')));
      steps();
    });
  }

  std::string trace() const { return dir.file("trace.txt"); }
  // The screens entered so far, in order.
  std::vector<std::string> screens() const {
    std::vector<std::string> names;
    std::istringstream in(readAll(trace()));
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::string frame, kind, name;
      words >> frame >> kind >> name;
      if (kind == "screen") names.push_back(name);
    }
    return names;
  }
  // Waits (at most 20 s) for the next screen entered and answers it; `watch` runs meanwhile.
  template <class W>
  std::string nextScreen(W watch) {
    const auto until = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < until) {
      std::vector<std::string> s = screens();
      if (s.size() > seen) return s[seen++];
      watch();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return "(none)";
  }
  std::string nextScreen() {
    return nextScreen([] {});
  }
  // A screen's fade takes 20 frames: taps during it are dropped, so a person waits.
  void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(1000)); }

  // The pointer moved over the window and the button pressed and released through XTEST, as a
  // person's mouse does; keys likewise go to the window under the pointer.
  void click(int x, int y) {
    ASSERT_TRUE(xdotool({"mousemove", "--sync", "--window", std::to_string(window), std::to_string(x), std::to_string(y)}));
    ASSERT_TRUE(xdotool({"click", "1"}));
  }
  void press(const char* key) { ASSERT_TRUE(xdotool({"key", key})); }
  // A tap that should open `screen`, then the wait for its fade; the screen it opened.
  std::string tapTo(int x, int y) {
    click(x, y);
    const std::string s = nextScreen();
    settle();
    return s;
  }
  // Back (Escape) to the screen before, then the wait for its fade.
  std::string back() {
    press("Escape");
    const std::string s = nextScreen();
    settle();
    return s;
  }
  // From the title, back to the start screen and the title, and out of the program.
  void leaveThroughTheStart() {
    ASSERT_EQ(back(), "velmarch_Start");
    ASSERT_EQ(back(), "velmarch_Title");
    press("Escape");
  }
  void reachTheTitle() {
    ASSERT_EQ(nextScreen(), "velmarch_Title");
    settle();
  }
  // Escape on the title ends the program: the run ends by itself, within 20 s.
  Bytes slot(int n) const {
    const std::string s = readAll(dir.file("sandbox/data/save" + std::to_string(n)));
    return {s.begin(), s.end()};
  }

  kvtest::TempDir dir;
  unsigned long window = 0;
  size_t seen = 0;
  // The virtual clock: 33 ms a frame from the epoch, or from a date the service's answers suit.
  std::string clock = "virtual:0:33";
};

TEST_F(Journey, LaunchShowsTheLogoThenTheLoadingPictureThenTheTitleAndBackThereQuitsWithTheSave) {
  bool sawLogo = false, sawLoading = false;
  Frame title, later;
  const kvtest::RunResult r = play([&] {
    // The logo's shield centred on white, then the loading picture's blue stretched to the edges.
    auto watch = [&] {
      const uint32_t centre = pixel(window, 300, 512), edge = pixel(window, 2, 512);
      sawLogo = sawLogo || (centre == 0xC0282D && edge == 0xFFFFFF);
      sawLoading = sawLoading || (centre == 0x1D3F8F && edge == 0x1D3F8F);
    };
    ASSERT_EQ(nextScreen(watch), "velmarch_Title");
    settle();
    title = grab(window);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    later = grab(window);
    ASSERT_EQ(tapTo(300, 387), "velmarch_Start");
    ASSERT_EQ(back(), "velmarch_Title");
    press("Escape");
  });
  ASSERT_EQ(r.exitCode, 0) << r.out;
  EXPECT_TRUE(sawLogo);
  EXPECT_TRUE(sawLoading);
  ASSERT_EQ(title.w, 600);
  int text = 0;
  for (uint32_t p : title.px) text += menuText(p);
  EXPECT_GT(text, 2000) << "the title's entries";
  EXPECT_NE(title.px, later.px) << "the title's background moves";
  save(title, KV_BINARY_DIR "/screenshots/title.png");
  const Bytes saved = slot(1);
  ASSERT_EQ(saved.size(), SLOT_SIZE);
  EXPECT_EQ(Bytes(saved.begin() + 8, saved.end()), slotBody(100, 100));
}

TEST_F(Journey, TheMusicTurnedOffInTheOptionsStaysOffOnTheNextLaunch) {
  uint32_t fullBar = 0, emptyBar = 0;
  const kvtest::RunResult first = play([&] {
    reachTheTitle();
    ASSERT_EQ(tapTo(300, 472), "velmarch_Options");
    fullBar = pixel(window, 300, 200);
    click(100, 200);  // the music slider's left end
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(back(), "velmarch_Title");
    press("Escape");
  });
  ASSERT_EQ(first.exitCode, 0) << first.out;
  const Bytes saved = slot(1);
  ASSERT_EQ(saved.size(), SLOT_SIZE);
  EXPECT_EQ(Bytes(saved.begin() + 8, saved.end()), slotBody(0, 100));

  const kvtest::RunResult second = play([&] {
    reachTheTitle();
    ASSERT_EQ(tapTo(300, 472), "velmarch_Options");
    emptyBar = pixel(window, 300, 200);
    ASSERT_EQ(back(), "velmarch_Title");
    press("Escape");
  });
  ASSERT_EQ(second.exitCode, 0) << second.out;
  EXPECT_GT((fullBar >> 16) & 0xFF, 0xC0u) << std::hex << fullBar << ": the full bar";
  EXPECT_LT((emptyBar >> 16) & 0xFF, 0xA0u) << std::hex << emptyBar << ": the empty bar";
  EXPECT_EQ(slot(1), saved) << "entering and leaving the options changes nothing";
}

TEST_F(Journey, PauseLeadsToTheOptionsBackAndQuitsTheStage) {
  const kvtest::RunResult r = play([&] {
    reachTheTitle();
    ASSERT_EQ(tapTo(300, 387), "velmarch_Start");
    const std::string stage = tapTo(300, 556);
    ASSERT_EQ(back(), "velmarch_Pause") << stage;
    ASSERT_EQ(tapTo(300, 598), "velmarch_Options");
    ASSERT_EQ(back(), "velmarch_Pause") << "the options return to the pause";
    ASSERT_EQ(tapTo(300, 680), "velmarch_Start") << "quit leaves the stage";
    ASSERT_EQ(back(), "velmarch_Title");
    press("Escape");
  });
  ASSERT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(slot(1).size(), SLOT_SIZE);
}

// The side frames drawn around units: the player's blue, the computer's red.
bool playerFrame(uint32_t p) { return (p & 0xFF) > 0xD0 && (p >> 16) < 0x80 && ((p >> 8) & 0xFF) > 0x60 && ((p >> 8) & 0xFF) < 0xA0; }
bool computerFrame(uint32_t p) { return (p >> 16) > 0xD0 && ((p >> 8) & 0xFF) < 0x70 && (p & 0xFF) < 0x70; }

TEST_F(Journey, TheFirstRegionOfTheStoryOpensItsStageWherePlacingACardBringsTheComputersAnswer) {
  Frame stage;
  const kvtest::RunResult r = play([&] {
    reachTheTitle();
    ASSERT_EQ(tapTo(300, 387), "velmarch_Start");
    ASSERT_EQ(tapTo(300, 478), "velmarch_Story");
    // Region 0 stands at design point (120, 250): map pixel (256, 534), the map not scrolled.
    click(256, 528);
    settle();
    click(530, 68);  // the start button, top right, once a region is chosen
    ASSERT_EQ(nextScreen(), "velmarch_Game");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    click(300, 600);  // the intro's only line
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    click(90, 948);   // the first card of the hand
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    click(190, 200);  // the top left cell
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    click(530, 68);   // confirm
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    stage = grab(window);
    ASSERT_EQ(back(), "velmarch_Pause");
    ASSERT_EQ(tapTo(300, 680), "velmarch_Story") << "quitting the stage goes back to the map";
    leaveThroughTheStart();
  });
  ASSERT_EQ(r.exitCode, 0) << r.out;
  ASSERT_EQ(stage.w, 600);
  // The card set on the top left cell, in either side's frame (the computer may capture it at
  // once), and the computer's answer: two framed units, at least one of them red.
  int placed = 0, framed = 0, theirs = 0;
  for (int y = 130; y < 270; ++y) {
    for (int x = 110; x < 270; ++x) placed += playerFrame(stage.at(x, y)) || computerFrame(stage.at(x, y));
  }
  for (int y = 0; y < 860; ++y) {
    for (int x = 0; x < 600; ++x) {
      framed += playerFrame(stage.at(x, y)) || computerFrame(stage.at(x, y));
      theirs += computerFrame(stage.at(x, y));
    }
  }
  EXPECT_GT(placed, 200) << "the card placed on the top left cell";
  EXPECT_GT(framed, 2 * 200) << "two units on the field";
  EXPECT_GT(theirs, 200) << "the computer's answer";
  save(stage, KV_BINARY_DIR "/screenshots/stage.png");
  const Bytes saved = slot(1);
  ASSERT_EQ(saved.size(), SLOT_SIZE);
  EXPECT_EQ(Bytes(saved.begin() + 8, saved.end()), slotBody(100, 100)) << "a stage left unfinished changes no progress";
}

TEST_F(Journey, ADuelFromTheDuelMapIsPlayedWithDecksDrawnForItAndQuitBackToTheMap) {
  Frame duel;
  const kvtest::RunResult r = play([&] {
    reachTheTitle();
    ASSERT_EQ(tapTo(300, 387), "velmarch_Start");
    ASSERT_EQ(tapTo(300, 635), "velmarch_Duel");
    // The first duel stands at design point (70, 290) of the 402 x 480 map: map pixel (149, 619).
    click(149, 619);
    settle();
    ASSERT_EQ(tapTo(530, 68), "velmarch_Game");
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    duel = grab(window);
    ASSERT_EQ(back(), "velmarch_Pause");
    ASSERT_EQ(tapTo(300, 680), "velmarch_Duel") << "quitting a duel goes back to the duel map";
    leaveThroughTheStart();
  });
  ASSERT_EQ(r.exitCode, 0) << r.out;
  ASSERT_EQ(duel.w, 600);
  // The duel's field: its hexagonal cells of grass.
  int grass = 0;
  for (uint32_t p : duel.px) grass += ((p >> 8) & 0xFF) > 0x90 && (p >> 16) < 0x90 && (p & 0xFF) < 0x70;
  EXPECT_GT(grass, 20000);
  const Bytes saved = slot(1);
  ASSERT_EQ(saved.size(), SLOT_SIZE);
  EXPECT_EQ(Bytes(saved.begin() + 8, saved.end()), slotBody(100, 100)) << "a duel changes no story progress";
}

// The service's leaderboard and news, from the stand-in web service on loopback: the player's
// row in green, the news button once the news has come, its entry; then the same entries with
// the service out of reach, which open and close without a crash.
bool playerRow(uint32_t p) { return (p >> 8 & 0xFF) > 0xC0 && (p >> 16) < 0x60 && (p & 0xFF) < 0x60; }

TEST_F(Journey, TheLeaderboardAndTheNewsComeFromTheServiceAndGoQuietlyWithoutIt) {
  WebService web;
  web.ok(R"({"cmd": "data", "leaderboard": [{"rank": 0, "score": 900, "name": "Ann"}, {"rank": 1, "score": 400, "name": "Me", "me": 1}], )"
         R"("news": [{"headline": "A new region", "message": "The marsh opens today.", "age": 120}]})");
  std::filesystem::create_directories(dir.file("sandbox/data"));
  dir.write("sandbox/data/settings", web.settings().serialise());
  clock = "virtual:1700000000000:33";
  Frame board;
  const kvtest::RunResult online = play([&] {
    reachTheTitle();
    ASSERT_EQ(tapTo(300, 556), "social_GlobalLeaderboard");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    board = grab(window);
    ASSERT_EQ(back(), "velmarch_Title");
    // The news button comes at the top left with the first news: a person waits for it.
    const auto until = Clock::now() + std::chrono::seconds(15);
    while (Clock::now() < until && (pixel(window, 40, 40) & 0xFFFFFF) < 0x202020) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(tapTo(40, 40), "social_News");
    ASSERT_EQ(back(), "velmarch_Title");
    press("Escape");
  });
  ASSERT_EQ(online.exitCode, 0) << online.out;
  int own = 0;
  for (uint32_t p : board.px) own += playerRow(p);
  EXPECT_GT(own, 30) << "the player's row of the leaderboard";

  // Offline: the service's address is a closed port of this machine.
  kv_settings closed = web.settings();
  closed.set("social.baseUrl", "http://127.0.0.1:9/ws/");
  dir.write("sandbox/data/settings", closed.serialise());
  const kvtest::RunResult offline = play([&] {
    reachTheTitle();
    ASSERT_EQ(tapTo(300, 556), "social_GlobalLeaderboard");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_EQ(back(), "velmarch_Title");
    EXPECT_LT(pixel(window, 40, 40) & 0xFFFFFF, 0x202020u) << "no news, no news button";
    press("Escape");
  });
  ASSERT_EQ(offline.exitCode, 0) << offline.out;
}

}  // namespace
