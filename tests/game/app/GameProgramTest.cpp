// The game itself, started off screen with scripted input and the virtual clock: what launch
// shows and when, where every entry of the menus leads, the volumes set live and kept with the
// progress across launches, and the saves when the window is minimised and as the options close.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "native/audio/Audio.h"
#include "support/CapturedFrame.h"
#include "support/RunProgram.h"

namespace {


using Bytes = std::vector<uint8_t>;

// The display is 1024 x 600 unless a test asks for another: a 600 x 1024 window whose canvas is
// 600 x 1024, so window pixels are canvas units.
class GameProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.path().empty());
    std::filesystem::create_directories(dir.file("sandbox/app/native"));
    std::filesystem::create_directory_symlink(KV_BINARY_DIR "/app/native/assets", dir.file("sandbox/app/native/assets"));
  }

  kvtest::RunResult run(const std::string& script, std::map<std::string, std::string> extra = {}) {
    dir.write("script.txt", script);
    std::map<std::string, std::string> env = {
        {"KV_HEADLESS", "1"},
        {"KV_CLOCK", "virtual:0:33"},
        {"KV_SCRIPT", dir.file("script.txt")},
        {"KV_TRACE", dir.file("trace.txt")},
        {"KV_OUT_DIR", dir.path()},
        {"KV_SANDBOX", dir.file("sandbox")},
        {"KV_AUDIO", "none"},
        {"KV_NET_GUARD", "1"},
        {"KV_INVOKE", "log"},
        {"HOME", dir.path()},
        {"XDG_CACHE_HOME", dir.path()},
        {"MESA_SHADER_CACHE_DISABLE", "true"},
        {"ASAN_OPTIONS", kvtest::childSanitizerOptions()},
        {"KV_DISPLAY_SIZE", ""},
        {"KV_FAIL", ""},
        {"KV_MAX_FRAMES", ""},
    };
    for (const auto& [k, v] : extra) env[k] = v;
    std::error_code ec;
    std::filesystem::remove(dir.file("trace.txt"), ec);
    return kvtest::runProgram(KV_BINARY_DIR "/app/velmarch", {}, env, dir.file("out.txt"));
  }

  // The trace's lines of one kind, as "<frame> <details>".
  std::vector<std::string> traced(const std::string& what) const {
    std::vector<std::string> found;
    std::ifstream in(dir.file("trace.txt"));
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::string frame, kind;
      words >> frame >> kind;
      std::string rest;
      std::getline(words, rest);
      if (kind == what) found.push_back(frame + rest);
    }
    return found;
  }
  // The screens entered, without their frames.
  std::vector<std::string> screens() const {
    std::vector<std::string> names;
    for (const std::string& s : traced("screen")) names.push_back(s.substr(s.find(' ') + 1));
    return names;
  }

  Bytes slot(int n) const {
    std::ifstream in(dir.file("sandbox/data/save" + std::to_string(n)), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void putSlot(int n, const Bytes& b) const {
    std::filesystem::create_directories(dir.file("sandbox/data"));
    std::ofstream(dir.file("sandbox/data/save" + std::to_string(n)), std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }

  using Frame = kvtest::Frame;
  Frame frame(const std::string& name) const { return kvtest::loadFrame(dir.file(name)); }

  kvtest::TempDir dir;
};

bool menuText(uint32_t p) { return (p >> 16) > 0x90 && ((p >> 8) & 0xFF) > 0xD0 && (p & 0xFF) < 0x40; }

// The shipped story's regions, and the size of slot 1 with them: header, version, volumes and
// flags, progress, then a result per region.
constexpr size_t REGIONS = 12;
constexpr size_t SLOT_SIZE = 8 + 1 + 3 + 1 + 2 + 2 * REGIONS;

// Slot 1's body of format 3: volumes, flags, progress, and the results of the first two regions
// (the others 0).
Bytes progressBody(uint8_t music, uint8_t effects, uint8_t flags, uint8_t progress, uint8_t first, uint8_t second) {
  Bytes body = {0x03, music, effects, flags, progress, 0, static_cast<uint8_t>(REGIONS), 0, first, 0, second};
  body.resize(SLOT_SIZE - 8, 0);
  return body;
}

// The whole slot 1, framed.
Bytes progressSlot(uint8_t music, uint8_t effects, uint8_t flags, uint8_t progress, uint8_t first, uint8_t second);

TEST_F(GameProgram, LaunchShowsTheLogoThenTheLoadingPictureThenTheTitleInTime) {
  const kvtest::RunResult r = run(
      "5 capture logo.png\n58 capture logo-late.png\n67 capture fade.png\n100 capture loading.png\n"
      "185 capture loading-late.png\n230 capture title.png\n240 exit\n");
  ASSERT_EQ(r.exitCode, 0) << r.out;
  // The logo's shield and the hexagon on it; the loading picture's ground and its top hexagon.
  const uint32_t shield = 0xC0282D, hexagon = 0xF6D36B, loading = 0x1D3F8F;
  for (const char* name : {"logo.png", "logo-late.png"}) {
    Frame f = frame(name);
    ASSERT_EQ(f.w, 600) << name;
    EXPECT_EQ(f.at(2, 2), 0xFFFFFFu) << name << ": the logo is on white";
    EXPECT_EQ(f.at(300, 512), shield) << name << ": centred";
    EXPECT_EQ(f.at(300, 468), hexagon) << name;
  }
  Frame fade = frame("fade.png");
  ASSERT_EQ(fade.w, 600);
  const uint32_t corner = fade.at(2, 2);
  EXPECT_LT(corner & 0xFF, 0xF0u) << "the veil darkens the white";
  EXPECT_GT(corner & 0xFF, 0x10u);
  for (const char* name : {"loading.png", "loading-late.png"}) {
    Frame f = frame(name);
    ASSERT_EQ(f.w, 600) << name;
    EXPECT_EQ(f.at(300, 512), loading) << name << ": stretched over the canvas";
    EXPECT_EQ(f.at(2, 512), loading) << name << ": to the canvas edge";
    EXPECT_EQ(f.at(300, 334), hexagon) << name;
  }
  EXPECT_GT(frame("title.png").count(menuText), 2000) << "the title's entries";
  // The title comes 4 s after the loading picture (frame 71 at 33 ms a frame), then the fade.
  const std::vector<std::string> title = traced("screen");
  ASSERT_EQ(title.size(), 1u);
  const int at = std::stoi(title[0]);
  EXPECT_GE(at, 190);
  EXPECT_LE(at, 215);
}

TEST_F(GameProgram, EveryEntryLeadsWhereItShouldAndBackOnTheTitleQuitsWithTheSave) {
  // Title entries at y 387 (start), 472 (options), 556 (leaderboard), 641 (link), 726 (about);
  // start's at 478, 556 (tutorial), 635; the pause's at 433 (continue), 515, 598, 680 (quit).
  const kvtest::RunResult r = run(
      "240 tap 300 387\n"
      "250 tap 300 472\n"  // during the fade: dropped
      "280 tap 300 556\n"
      "320 press Escape\n"
      "360 tap 300 515\n"
      "400 press Escape\n"
      "440 tap 300 598\n"
      "480 tap 100 200\n"  // the music slider's left end
      "500 press Escape\n"
      "540 tap 300 433\n"
      "580 press Escape\n"
      "620 tap 300 680\n"
      "660 press Escape\n"
      "700 tap 300 726\n"
      "740 press Escape\n"
      "780 tap 300 556\n"
      "820 tap 44 44\n"
      // The leaderboard waits for the service (a real-time answer, so a frame count that varies
      // with the machine's load) and may drop the first back; a second one lands on the title's
      // empty corner.
      "860 tap 44 44\n"
      "900 tap 300 641\n"
      "940 press Escape\n"
      "1060 capture never.png\n");
  ASSERT_EQ(r.exitCode, 0) << r.out;
  const std::vector<std::string> expected = {
      "velmarch_Title", "velmarch_Start", "velmarch_Game", "velmarch_Pause",
      "velmarch_Game", "velmarch_Pause", "velmarch_Options", "velmarch_Pause",
      "velmarch_Game", "velmarch_Pause", "velmarch_Start", "velmarch_Title", "social_About",
      "velmarch_Title", "social_GlobalLeaderboard", "velmarch_Title"};
  EXPECT_EQ(screens(), expected);
  ASSERT_EQ(traced("invoke").size(), 1u);
  EXPECT_NE(traced("invoke")[0].find("https://"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.file("never.png"))) << "back on the title ends the program";
  // Music 0, effects 100, a fresh game's flags, no progress, the regions without results.
  const Bytes saved = slot(1);
  ASSERT_EQ(saved.size(), SLOT_SIZE);
  EXPECT_EQ(Bytes(saved.begin() + 8, saved.end()), progressBody(0, 100, 0xFF, 0, 0, 0));
}

TEST_F(GameProgram, TheVolumesChangeLiveAndComeBackWithTheProgressOnTheNextLaunch) {
  putSlot(1, progressSlot(100, 100, 0x7F, 1, 80, 0));
  // An 800 x 1280 window: the canvas is 640 wide, so the sliders have their end buttons (music
  // at y 253, effects at 430; the minimum buttons at x 110, the bars from 152 to 648).
  const std::string wav = dir.file("out.wav");
  const kvtest::RunResult first = run(
      "240 tap 375 590\n"
      "280 tap 110 430\n"
      "330 tap 110 253\n"
      "380 press Escape\n"
      "420 press Escape\n",
      {{"KV_DISPLAY_SIZE", "1280x800"}, {"KV_AUDIO", "loopback:wav=" + wav}});
  ASSERT_EQ(first.exitCode, 0) << first.out;
  EXPECT_EQ(screens(), (std::vector<std::string>{"velmarch_Title", "velmarch_Options", "velmarch_Title"}));
  const Bytes saved = slot(1);
  ASSERT_EQ(saved.size(), SLOT_SIZE);
  EXPECT_EQ(Bytes(saved.begin() + 8, saved.end()), progressBody(0, 0, 0x7F, 1, 80, 0));

  std::ifstream in(wav, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 44u);
  std::vector<int16_t> samples((bytes.size() - 44) / 2);
  std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
  auto loudest = [&](int from, int to) {
    int peak = 0;
    const size_t end = std::min(samples.size(), static_cast<size_t>(to) * NATIVE_AL_FRAME_SAMPLES * 2);
    for (size_t i = static_cast<size_t>(from) * NATIVE_AL_FRAME_SAMPLES * 2; i < end; ++i) {
      peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    }
    return peak;
  };
  EXPECT_GT(loudest(210, 238), 1000) << "the title music";
  EXPECT_GT(loudest(290, 325), 1000) << "the music with the effects off";
  EXPECT_LT(loudest(345, 375), 64) << "music and effects both off";

  const kvtest::RunResult second = run("240 tap 375 590\n290 capture options.png\n300 exit\n", {{"KV_DISPLAY_SIZE", "1280x800"}});
  ASSERT_EQ(second.exitCode, 0) << second.out;
  Frame options = frame("options.png");
  ASSERT_EQ(options.w, 800);
  // Both bars show empty: the tinted copy of the bar, darker than the full one.
  for (int y : {253, 430}) {
    const uint32_t p = options.at(400, y);
    EXPECT_NE(p, 0xF0C040u) << y;
    EXPECT_LT((p >> 16) & 0xFF, 0xA0u) << y;
  }
  const Bytes again = slot(1);
  ASSERT_EQ(again.size(), SLOT_SIZE);
  EXPECT_EQ(Bytes(again.begin() + 8, again.end()), progressBody(0, 0, 0x7F, 1, 80, 0));
}

TEST_F(GameProgram, TheShippedTutorialStoryAndDuelsPlayOnThePlayScreen) {
  // The tutorial's first stage: its three intro lines tapped through, the first hand card set
  // on a cell and confirmed; the computer answers. Then the story map's current region and its
  // start button, back to the map through the pause, and the duel map's first region.
  const kvtest::RunResult r = run(
      "240 tap 300 387\n"
      "280 tap 300 556\n"
      "340 tap 300 500\n"
      "370 tap 300 500\n"
      "400 tap 300 500\n"
      "445 capture before.png\n"
      "450 tap 91 948\n"
      "460 tap 308 452\n"  // the middle column's lower cell: the field is set 260 down (boardOffsetY)
      "470 capture placed.png\n"
      "480 tap 570 30\n"
      "640 capture answered.png\n"
      "660 press Escape\n"
      "700 tap 300 680\n"
      "740 tap 300 478\n"
      "800 capture story.png\n"
      "810 tap 256 528\n"
      "840 tap 550 40\n"
      "900 press Escape\n"
      "940 tap 300 680\n"  // quit: back to the map the stage came from
      "980 press Escape\n"
      "1020 tap 300 635\n"
      "1080 tap 149 619\n"
      "1110 tap 550 40\n"
      "1170 exit\n");
  ASSERT_EQ(r.exitCode, 0) << r.out;
  const std::vector<std::string> expected = {"velmarch_Title", "velmarch_Start", "velmarch_Game", "velmarch_Pause",
                                             "velmarch_Start", "velmarch_Story", "velmarch_Game", "velmarch_Pause",
                                             "velmarch_Story", "velmarch_Start", "velmarch_Duel", "velmarch_Game"};
  EXPECT_EQ(screens(), expected);
  // Pixels of the field (above the hand bar) that differ between two frames.
  auto changed = [](const Frame& a, const Frame& b) {
    int n = 0;
    for (int y = 0; y < 800; ++y) {
      for (int x = 0; x < a.w; ++x) n += a.at(x, y) != b.at(x, y);
    }
    return n;
  };
  Frame before = frame("before.png"), placed = frame("placed.png"), answered = frame("answered.png");
  EXPECT_GT(changed(before, placed), 3000) << "the tentative card is drawn on its cell";
  EXPECT_GT(changed(placed, answered), 3000) << "the computer's card and the placed one's frame";
}

// Two bytes that look like the old layout but would open every region of the shipped story are
// not progress: the game starts fresh and keeps the file beside the slot.
TEST_F(GameProgram, AGarbageSlotStartsFreshAndIsKeptAside) {
  putSlot(1, {0x01, static_cast<uint8_t>(REGIONS)});
  const kvtest::RunResult r = run("240 nav inactive\n250 exit\n");
  ASSERT_EQ(r.exitCode, 0) << r.out;
  const Bytes saved = slot(1);
  ASSERT_EQ(saved.size(), SLOT_SIZE);
  EXPECT_EQ(saved[8 + 4], 0) << "no progress";
  std::ifstream kept(dir.file("sandbox/data/save1.damaged"), std::ios::binary);
  EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()),
            (Bytes{0x01, static_cast<uint8_t>(REGIONS)}));
}

TEST_F(GameProgram, MinimisingTheWindowPausesAndSaves) {
  dir.write("script.txt", "240 nav inactive\n");
  const std::string save = dir.file("sandbox/data/save1");
  std::map<std::string, std::string> env = {
      {"KV_HEADLESS", "1"}, {"KV_CLOCK", "virtual:0:33"}, {"KV_SCRIPT", dir.file("script.txt")},
      {"KV_SCRIPT_END", "continue"}, {"KV_TRACE", dir.file("trace.txt")}, {"KV_SANDBOX", dir.file("sandbox")},
      {"KV_AUDIO", "none"}, {"KV_NET_GUARD", "1"}, {"HOME", dir.path()}, {"XDG_CACHE_HOME", dir.path()},
      {"MESA_SHADER_CACHE_DISABLE", "true"}, {"ASAN_OPTIONS", kvtest::childSanitizerOptions()},
      {"KV_DISPLAY_SIZE", ""}, {"KV_FAIL", ""}};
  bool savedWhilePaused = false;
  kvtest::runProgram(KV_BINARY_DIR "/app/velmarch", {}, env, dir.file("out.txt"), [&](pid_t pid) {
    for (int i = 0; i < 600 && !savedWhilePaused; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      savedWhilePaused = std::filesystem::exists(save);
    }
    // Killed, not asked to exit: the save must be the pause's.
    kill(pid, SIGKILL);
  });
  ASSERT_TRUE(savedWhilePaused);
  EXPECT_EQ(slot(1).size(), SLOT_SIZE);
  EXPECT_FALSE(traced("pause").empty());
}

// The volumes are saved as the options close: a program killed right after keeps them.
TEST_F(GameProgram, LeavingTheOptionsSavesTheVolumes) {
  // The title's options entry, the music slider's left end, back to the title.
  dir.write("script.txt", "240 tap 300 472\n280 tap 100 200\n320 press Escape\n");
  const std::string save = dir.file("sandbox/data/save1");
  std::map<std::string, std::string> env = {
      {"KV_HEADLESS", "1"}, {"KV_CLOCK", "virtual:0:33"}, {"KV_SCRIPT", dir.file("script.txt")},
      {"KV_SCRIPT_END", "continue"}, {"KV_TRACE", dir.file("trace.txt")}, {"KV_SANDBOX", dir.file("sandbox")},
      {"KV_AUDIO", "none"}, {"KV_NET_GUARD", "1"}, {"HOME", dir.path()}, {"XDG_CACHE_HOME", dir.path()},
      {"MESA_SHADER_CACHE_DISABLE", "true"}, {"ASAN_OPTIONS", kvtest::childSanitizerOptions()},
      {"KV_DISPLAY_SIZE", ""}, {"KV_FAIL", ""}};
  bool back = false;
  kvtest::runProgram(KV_BINARY_DIR "/app/velmarch", {}, env, dir.file("out.txt"), [&](pid_t pid) {
    // Back on the title, then a few frames more; killed, so no exit saves.
    for (int i = 0; i < 400 && !back; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      back = screens().size() >= 3;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(pid, SIGKILL);
  });
  ASSERT_TRUE(back) << "the options were left";
  EXPECT_EQ(screens(), (std::vector<std::string>{"velmarch_Title", "velmarch_Options", "velmarch_Title"}));
  const Bytes saved = slot(1);
  ASSERT_EQ(saved.size(), SLOT_SIZE);
  EXPECT_EQ(Bytes(saved.begin() + 8, saved.end()), progressBody(0, 100, 0xFF, 0, 0, 0));
}

Bytes progressSlot(uint8_t music, uint8_t effects, uint8_t flags, uint8_t progress, uint8_t first, uint8_t second) {
  Bytes out = {0xFA, 0xCE, 0, static_cast<uint8_t>(SLOT_SIZE), 0, 0, 0, 0};
  const Bytes body = progressBody(music, effects, flags, progress, first, second);
  out.insert(out.end(), body.begin(), body.end());
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 8; i < out.size(); ++i) {
    crc ^= out[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  crc = ~crc;
  for (int i = 0; i < 4; ++i) out[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  return out;
}

}  // namespace
