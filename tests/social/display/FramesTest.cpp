// The game in a window on the X server, its social service on the stand-in web service: the
// global leaderboard and the news list as they are drawn, probed pixel by pixel.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "native/Settings.h"
#include "support/CapturedFrame.h"
#include "support/RunProgram.h"
#include "support/SolidPng.h"
#include "support/StandIn.h"
#include "support/WebService.h"

namespace {

constexpr uint8_t ICON[3] = {0x20, 0x50, 0xFF};

std::string iconHex() { return kvtest::hexOf(kvtest::solidPng(40, 40, ICON[0], ICON[1], ICON[2], 0xFF)); }

bool green(uint32_t p) { return (p >> 8 & 0xFF) > 0xC0 && (p >> 16) < 0x60 && (p & 0xFF) < 0x60; }
bool white(uint32_t p) { return (p >> 16) > 0xE0 && (p >> 8 & 0xFF) > 0xE0 && (p & 0xFF) > 0xE0; }
bool orange(uint32_t p) { return (p >> 16) > 0xE0 && (p >> 8 & 0xFF) > 0x30 && (p >> 8 & 0xFF) < 0x80 && (p & 0xFF) < 0x30; }
bool icon(uint32_t p) { return p == (uint32_t{ICON[0]} << 16 | uint32_t{ICON[1]} << 8 | ICON[2]); }

TEST(SocialFrames, TheLeaderboardAndTheNewsAsDrawn) {
  WebService web;
  StandIn images;
  images.script(R"({"path": "/icon.png", "status": 200, "type": "image/png", "body_hex": ")" + iconHex() + "\"}");
  web.ok(R"({"cmd": "data", "leaderboard": [{"rank": 0, "score": 900, "name": "Ann"}, {"rank": 1, "score": 400, "name": "Me", "me": 1}], )"
         R"("news": [{"headline": "A new region", "message": "The marsh opens|today.", "age": 120, "picture": ")" +
         images.url("/icon.png") + "\"}]}");
  kvtest::TempDir dir;
  std::filesystem::create_directories(dir.file("sandbox/app/native"));
  std::filesystem::create_directories(dir.file("sandbox/data"));
  std::filesystem::create_directory_symlink(KV_BINARY_DIR "/app/native/assets", dir.file("sandbox/app/native/assets"));
  dir.write("sandbox/data/settings", web.settings().serialise());
  // The title shows from frame 215; its news button once the news has come.
  dir.write("script.txt",
            "300 tap 300 556\n"
            "420 capture board.png\n"
            "430 press Escape\n"
            "500 tap 40 40\n"
            "620 capture news.png\n"
            "630 exit\n");
  const kvtest::RunResult r = kvtest::runProgram(
      KV_BINARY_DIR "/app/velmarch", {},
      {{"KV_HEADLESS", ""}, {"KV_CLOCK", "virtual:1700000000000:33"}, {"KV_FPS", "60"},
       {"KV_SCRIPT", dir.file("script.txt")}, {"KV_OUT_DIR", dir.path()}, {"KV_SANDBOX", dir.file("sandbox")},
       {"KV_AUDIO", "none"}, {"KV_NET_GUARD", "1"}, {"KV_INVOKE", "log"}, {"KV_DISPLAY_SIZE", ""},
       {"HOME", dir.path()}, {"XDG_CACHE_HOME", dir.path()}, {"MESA_SHADER_CACHE_DISABLE", "true"},
       {"ASAN_OPTIONS", kvtest::childSanitizerOptions() + ":detect_leaks=0"}},
      dir.file("out.txt"));
  ASSERT_EQ(r.exitCode, 0) << r.out;

  const kvtest::Frame board = kvtest::loadFrame(dir.file("board.png"));
  ASSERT_EQ(board.w, 600) << r.out;
  // The player's row in green below the header, the other row in white above it.
  int playerTop = -1, otherTop = -1;
  for (int y = 128; y < board.h && (playerTop < 0 || otherTop < 0); ++y) {
    for (int x = 0; x < board.w; ++x) {
      if (playerTop < 0 && green(board.at(x, y))) playerTop = y;
      if (otherTop < 0 && white(board.at(x, y)) && x > 20) otherTop = y;
    }
  }
  EXPECT_GT(board.count(green), 30) << "the player's row";
  ASSERT_GE(playerTop, 0);
  ASSERT_GE(otherTop, 0);
  EXPECT_LT(otherTop, playerTop) << "rows in the page's order";

  const kvtest::Frame news = kvtest::loadFrame(dir.file("news.png"));
  ASSERT_EQ(news.w, 600);
  EXPECT_EQ(news.count(icon), 40 * 40) << "the entry's picture, whole";
  EXPECT_GT(news.count(orange), 30) << "its title";
  // The picture starts the row, the title stands to its right.
  int iconX = news.w, titleX = news.w;
  for (int y = 128; y < 400; ++y) {
    for (int x = 0; x < news.w; ++x) {
      if (icon(news.at(x, y))) iconX = std::min(iconX, x);
      if (orange(news.at(x, y))) titleX = std::min(titleX, x);
    }
  }
  EXPECT_LT(iconX, titleX);
}

}  // namespace
