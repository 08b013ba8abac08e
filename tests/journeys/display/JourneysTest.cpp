// The player's journeys through the game's window, one launch or more each: the screens met in
// order, what they show, and the save each launch leaves behind, byte for byte.
//
// The display is 1024 x 600, so the window is 600 x 1024 and its pixels are canvas units. Menu
// entries are centred at x 300: the title's at y 387 (play), 472 (options), 556 (leaderboard),
// 641 (link), 726 (about); the start screen's at 478 (story), 556 (tutorial), 635 (duel); the
// pause's at 433 (continue), 515 (restart), 598 (options), 680 (quit). The options' bars run from
// x 230 to 370 at y 206 (music) and 356 (effects); every screen's back button is at (44, 44).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "journeys/display/Journey.h"
#include "support/SolidPng.h"
#include "support/StandIn.h"
#include "support/WebService.h"

namespace {

using namespace journey;

bool menuText(uint32_t p) { return (p >> 16) > 0x90 && ((p >> 8) & 0xFF) > 0xD0 && (p & 0xFF) < 0x40; }
bool blueFrame(uint32_t p) { return (p & 0xFF) > 0xF4 && (p >> 16) < 0xC0 && (p >> 8 & 0xFF) > 0x60; }
bool newsButton(uint32_t p) { return (p & 0xFF) > 0xA0 && (p >> 16) * 10 < (p & 0xFF) * 6; }
bool playerRow(uint32_t p) { return (p >> 8 & 0xFF) > 0xC0 && (p >> 16) < 0x60 && (p & 0xFF) < 0x60; }
// The volume bars: full is bright gold, empty a dimmed copy.
constexpr int BAR_LEFT = 230, BAR_RIGHT = 370, MUSIC_Y = 206, EFFECTS_Y = 356;
bool barFull(uint32_t p) { return (p >> 16) > 0xC0 && (p >> 8 & 0xFF) > 0x90 && (p & 0xFF) < 0x60; }
bool barEmpty(uint32_t p) { return (p >> 16) > 0x60 && (p >> 16) < 0xA0 && (p & 0xFF) < 0x60; }

// The menu entry at row y is drawn in full (not under a fade).
Step entry(int y, const std::string& name) { return area(150, y - 20, 300, 40, menuText, 200, name); }
// What each menu shows of itself.
std::vector<Step> titleShown() { return {entry(387, "play"), entry(726, "about")}; }
std::vector<Step> pauseShown() { return {entry(433, "continue"), entry(680, "quit")}; }

std::vector<Step> join(std::initializer_list<std::vector<Step>> parts) {
  std::vector<Step> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

struct Journey {
  const char* name;
  std::vector<Step> steps;
  Bytes slot1;  // the body of save slot 1 afterwards
};
void PrintTo(const Journey& j, std::ostream* out) { *out << j.name; }

class Journeys : public ::testing::TestWithParam<Journey> {
 protected:
  void SetUp() override {
    if (access("/usr/bin/Xvfb", X_OK) != 0 || access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "no Xvfb or xdotool";
  }
};

// The screens a journey's steps name, in order.
std::vector<std::string> screensOf(const std::vector<Step>& steps) {
  std::vector<std::string> names;
  for (const Step& s : steps) {
    if (s.kind == Step::See) names.push_back(s.text);
  }
  return names;
}

TEST_P(Journeys, Plays) {
  Player player;
  ASSERT_TRUE(player.ready()) << "no X server";
  const kvtest::RunResult r = player.play(GetParam().steps);
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(player.trace().screens(), screensOf(GetParam().steps));
  EXPECT_EQ(player.slot(1), slotFile(GetParam().slot1));
}

const Journey JOURNEYS[] = {
    {"BackOnTheTitleQuitsAndSaves",
     join({{see("velmarch_Title")}, titleShown(), {shot("title.png"), key("Escape"), quits()}}), freshBody()},
    {"StoryStageThenBackToTheMapAndTheTitle",
     join({{see("velmarch_Title"), tap(300, 387), see("velmarch_Start"), tap(300, 478), see("velmarch_Story"),
            tap(256, 528), frames(30), tap(550, 40), see("velmarch_Game"), frames(90),
            key("Escape"), see("velmarch_Pause")},
           pauseShown(),
           {tap(300, 680), see("velmarch_Story"), key("Escape"), see("velmarch_Start"), key("Escape"),
            see("velmarch_Title"), key("Escape"), quits()}}),
     freshBody()},
    {"DuelStageThenBackToTheDuelMap",
     join({{see("velmarch_Title"), tap(300, 387), see("velmarch_Start"), tap(300, 635), see("velmarch_Duel"),
            tap(149, 619), frames(30), tap(550, 40), see("velmarch_Game"), frames(90), key("Escape"), see("velmarch_Pause"), tap(300, 680), see("velmarch_Duel"), key("Escape"),
            see("velmarch_Start"), key("Escape"), see("velmarch_Title"), key("Escape"), quits()}}),
     freshBody()},
    {"TutorialFirstMoveThenPauseAndQuit",
     join({{see("velmarch_Title"), tap(300, 387), see("velmarch_Start"), tap(300, 556), see("velmarch_Game"),
            frames(20), tap(300, 500), frames(20), tap(300, 500), frames(20), tap(300, 500), frames(30),
            none(230, 392, 160, 125, blueFrame, "an empty cell"), tap(91, 948), tap(308, 452), frames(5),
            area(230, 392, 160, 125, blueFrame, 100, "the card set on the cell, in its frame"),
            none(0, 262, 600, 520, near(0xFF4B3D), "nothing of the computer's yet"), tap(570, 30), frames(160),
            probe(240, 452, near(0x3D7BFF, 16), "the card placed, in the player's blue"),
            area(0, 262, 600, 520, near(0xFF4B3D), 50, "the computer's answer, in red"), shot("stage.png"), key("Escape"), see("velmarch_Pause"), tap(300, 680), see("velmarch_Start"),
            key("Escape"), see("velmarch_Title"), key("Escape"), quits()}}),
     freshBody()},
    {"TitleStartStageAndBackToTheTitle",
     join({{see("velmarch_Title")}, titleShown(),
           {tap(300, 387), see("velmarch_Start"), entry(478, "story"), entry(635, "duel"), tap(300, 556),
            see("velmarch_Game"), key("Escape"), see("velmarch_Pause")},
           pauseShown(),
           {tap(300, 680), see("velmarch_Start"), tap(44, 44), see("velmarch_Title"), key("Escape"), quits()}}),
     freshBody()},
    {"PauseRestartsOpensTheOptionsContinuesAndQuits",
     join({{see("velmarch_Title"), tap(300, 387), see("velmarch_Start"), tap(300, 556),
            see("velmarch_Game"), key("Escape"), see("velmarch_Pause"), tap(300, 515),
            see("velmarch_Game"), key("Escape"), see("velmarch_Pause"), tap(300, 598),
            see("velmarch_Options"), probe(300, MUSIC_Y, barFull, "the music bar, full"), tap(44, 44),
            see("velmarch_Pause")},
           pauseShown(),
           {tap(300, 433), see("velmarch_Game"), key("Escape"), see("velmarch_Pause"),
            tap(300, 680), see("velmarch_Start"), key("Escape"), see("velmarch_Title"), key("Escape"), quits()}}),
     freshBody()},
};

INSTANTIATE_TEST_SUITE_P(Display, Journeys, ::testing::ValuesIn(JOURNEYS),
                         [](const ::testing::TestParamInfo<Journey>& info) { return std::string(info.param.name); });

// The volumes set on the options screen are kept in the save and shown again by the next launch,
// which keeps them when it saves in turn.
TEST(VolumeJourney, TheVolumesSetInTheOptionsAreKeptAcrossARelaunch) {
  if (access("/usr/bin/Xvfb", X_OK) != 0 || access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "no Xvfb or xdotool";
  Player player;
  ASSERT_TRUE(player.ready()) << "no X server";
  const kvtest::RunResult first = player.play(
      {see("velmarch_Title"), tap(300, 472), see("velmarch_Options"), probe(300, MUSIC_Y, barFull, "the music bar, full"),
       tap(100, MUSIC_Y), tap(300, EFFECTS_Y), probe(300, MUSIC_Y, barEmpty, "the music bar, empty"),
       probe(BAR_LEFT + 20, EFFECTS_Y, barFull, "the effects bar's left part, full"),
       probe(BAR_RIGHT - 10, EFFECTS_Y, barEmpty, "the effects bar's right end, empty"), shot("set.png"),
       key("Escape"), see("velmarch_Title"), key("Escape"), quits()});
  ASSERT_EQ(first.exitCode, 0) << first.out;
  const Bytes saved = slotFile(freshBody(0, 60));
  ASSERT_EQ(player.slot(1), saved);

  const kvtest::RunResult second = player.play(
      {see("velmarch_Title"), tap(300, 472), see("velmarch_Options"), shot("again.png"), tap(44, 44),
       see("velmarch_Title"), key("Escape"), quits()});
  ASSERT_EQ(second.exitCode, 0) << second.out;
  EXPECT_EQ(player.slot(1), saved);
  // Both bars as the first launch left them, pixel for pixel.
  const kvtest::Frame set = kvtest::loadFrame(player.dir.file("set.png")), again = kvtest::loadFrame(player.dir.file("again.png"));
  ASSERT_EQ(set.w, 600);
  ASSERT_EQ(again.w, 600);
  for (int y : {MUSIC_Y, EFFECTS_Y}) {
    for (int x = BAR_LEFT; x <= BAR_RIGHT; ++x) ASSERT_EQ(again.at(x, y), set.at(x, y)) << x << ", " << y;
  }
}

// The title's news button and the leaderboard against the stand-in web service on loopback,
// then the same journey with the network down.
constexpr uint8_t ICON[3] = {0x20, 0x50, 0xFF};
bool icon(uint32_t p) { return p == (uint32_t{ICON[0]} << 16 | uint32_t{ICON[1]} << 8 | ICON[2]); }

TEST(SocialJourney, NewsAndTheLeaderboardFromTheWebService) {
  if (access("/usr/bin/Xvfb", X_OK) != 0 || access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "no Xvfb or xdotool";
  WebService web;
  StandIn images;
  images.script(R"({"path": "/icon.png", "status": 200, "type": "image/png", "body_hex": ")" +
                kvtest::hexOf(kvtest::solidPng(40, 40, ICON[0], ICON[1], ICON[2], 0xFF)) + "\"}");
  web.ok(R"({"cmd": "data", "leaderboard": [{"rank": 0, "score": 900, "name": "Ann"}, {"rank": 1, "score": 400, "name": "Me", "me": 1}], )"
         R"("news": [{"headline": "A new region", "message": "The marsh opens|today.", "age": 120, "picture": ")" +
         images.url("/icon.png") + "\"}]}");
  Player player;
  ASSERT_TRUE(player.ready()) << "no X server";
  player.putSettings(web.settings().serialise());
  const kvtest::RunResult r = player.play(
      {see("velmarch_Title"), until(area(0, 0, 100, 100, newsButton, 500, "the news button")), tap(300, 556),
       see("social_GlobalLeaderboard"), until(area(0, 128, 600, 400, playerRow, 30, "the player's row")), key("Escape"),
       see("velmarch_Title"), tap(40, 40), see("social_News"),
       until(area(0, 128, 600, 400, icon, 40 * 40, "the news picture, whole")), key("Escape"), see("velmarch_Title"),
       key("Escape"), quits()});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(player.trace().screens(), (std::vector<std::string>{"velmarch_Title", "social_GlobalLeaderboard", "velmarch_Title",
                                                                "social_News", "velmarch_Title"}));
  EXPECT_EQ(player.slot(1), slotFile(freshBody()));
  bool askedNews = false, askedBoard = false;
  kivo_util_ObjectList__ref log = web.log();
  for (int32_t i = 0; i < log->size(); ++i) {
    const std::string path = kivo_net_JSONUtils::getStringOr(kv_cast<kivo_util_ObjectMap>(log->get(i)).get(), S("path").get())->toUtf8();
    askedNews |= path.find("news") != std::string::npos;
    askedBoard |= path.find("leaderboard") != std::string::npos || path.find("scores") != std::string::npos;
  }
  EXPECT_TRUE(askedNews);
  EXPECT_TRUE(askedBoard);
}

bool white(uint32_t p) { return (p >> 16) > 0xE0 && (p >> 8 & 0xFF) > 0xE0 && (p & 0xFF) > 0xE0; }

TEST(SocialJourney, OfflineTheTitleHasNoNewsAndTheLeaderboardSaysSoUntilTapped) {
  if (access("/usr/bin/Xvfb", X_OK) != 0 || access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "no Xvfb or xdotool";
  Player player;
  ASSERT_TRUE(player.ready()) << "no X server";
  const kvtest::RunResult r = player.play(
      {see("velmarch_Title"), frames(60), none(0, 0, 100, 100, newsButton, "a news button"), tap(300, 556),
       see("social_GlobalLeaderboard"), until(area(100, 480, 400, 60, white, 300, "the message that the server is out of reach")),
       tap(300, 510), see("velmarch_Title"), tap(40, 40), frames(30), key("Escape"), quits()},
      {{"KV_NET_AVAILABLE", "0"}});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(player.trace().screens(),
            (std::vector<std::string>{"velmarch_Title", "social_GlobalLeaderboard", "velmarch_Title"}))
      << "no news button to tap";
  EXPECT_EQ(player.slot(1), slotFile(freshBody()));
}

}  // namespace
