// The player's journeys through the game's window, one launch or more each: the screens met in
// order, what they show, and the save each launch leaves behind, byte for byte.
//
// The display is 1024 x 600, so the window is 600 x 1024 and its pixels are canvas units. Menu
// entries are centred at x 300: the title's at y 387 (play), 472 (options), 556 (leaderboard),
// 641 (link), 726 (about); the start screen's at 478 (story), 556 (tutorial), 635 (duel); the
// pause's at 433 (continue), 515 (restart), 598 (options), 680 (quit). The options' bars run from
// x 230 to 370 at y 206 (music) and 356 (effects); every screen's back button is at (44, 44).
// On a stage the hint button is at the top's middle and the confirm button at its right, the
// hand's cards at y 948 from x 91 on, 143 apart; the trace names the empty cells where they are.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "journeys/display/Journey.h"
#include "native/Settings.h"
#include "support/SolidPng.h"
#include "support/StandIn.h"
#include "support/WebService.h"

namespace {

using namespace journey;

bool menuText(uint32_t p) { return (p >> 16) > 0x90 && ((p >> 8) & 0xFF) > 0xD0 && (p & 0xFF) < 0x40; }
// The start-up's logo (a shield centred on white) and loading picture.
constexpr uint32_t LOGO_RED = 0xC0282D, LOADING_BLUE = 0x1D3F8F;
bool grass(uint32_t p) { return (p >> 8 & 0xFF) > 0x90 && (p >> 16) < 0x90 && (p & 0xFF) < 0x70; }
bool playerUnit(uint32_t p) { return near(0x3D7BFF)(p); }
bool blueFrame(uint32_t p) { return (p & 0xFF) > 0xF4 && (p >> 16) < 0xC0 && (p >> 8 & 0xFF) > 0x60; }
// The news button: orange while the newest news is unseen, blue once seen.
bool newsUnseen(uint32_t p) { return (p >> 16) > 0xC0 && (p >> 8 & 0xFF) < 0x80 && (p & 0xFF) < 0x50; }
bool newsSeen(uint32_t p) { return (p & 0xFF) > 0xA0 && (p >> 16) * 10 < (p & 0xFF) * 6; }
bool newsButton(uint32_t p) { return newsUnseen(p) || newsSeen(p); }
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

// ---- Playing a stage ----

constexpr int HINT_X = 300, CONFIRM_X = 550, TOP_Y = 40, HAND_Y = 948;
int cardX(int entry) { return 91 + 143 * entry; }
// A tap that closes the line of a message in the message panel (not the confirm button, which
// would close them all).
Step nextLine() { return tap(300, 600); }

// The game's trace of a turn: "<side> cards <entry>... cells <cell>@<x>,<y>...", the hand's
// entries with copies left and the empty cells with their centres on the window.
struct Cell {
  int index, x, y;
};
struct Turn {
  int side = -1;
  std::vector<int> cards;
  std::vector<Cell> cells;
};
Turn turnOf(const std::string& details) {
  Turn t;
  std::istringstream in(details);
  std::string word;
  in >> t.side >> word;
  bool cells = false;
  while (in >> word) {
    if (word == "cells") {
      cells = true;
    } else if (!cells) {
      t.cards.push_back(std::stoi(word));
    } else {
      const size_t at = word.find('@'), comma = word.find(',');
      t.cells.push_back({std::stoi(word.substr(0, at)), std::stoi(word.substr(at + 1, comma - at - 1)),
                         std::stoi(word.substr(comma + 1))});
    }
  }
  return t;
}

// The player's move: the hint's, or a hand entry set on an empty cell.
struct Move {
  bool hint = false;
  int entry = -1;
  Cell cell{-1, 0, 0};
};
// Chooses the move for a turn of the stage (the trace's "stage <mode> <stage number>").
using Moves = std::function<Move(int stage, const Turn&)>;

// The hint's move, confirmed (once the hint is offered, 90 frames into the turn).
Move hint(int, const Turn&) { return {true}; }
// The first entry with copies left on the first empty cell.
Move firstFree(int, const Turn& t) { return {false, t.cards.front(), t.cells.front()}; }
// The first of the stage's (entry, cell) pairs whose entry has copies left and whose cell is
// empty and on the window (a wide field scrolls); else the first entry on the first such cell.
Moves preferring(std::map<int, std::vector<std::pair<int, int>>> byStage) {
  return [byStage](int stage, const Turn& t) {
    const auto tappable = [&t](int cell) {
      return std::find_if(t.cells.begin(), t.cells.end(),
                          [cell](const Cell& c) { return (cell < 0 || c.index == cell) && c.x >= 30 && c.x <= 570; });
    };
    const auto list = byStage.find(stage);
    for (size_t k = 0; list != byStage.end() && k < list->second.size(); ++k) {
      const auto [entry, cell] = list->second[k];
      const bool held = std::find(t.cards.begin(), t.cards.end(), entry) != t.cards.end();
      const auto free = tappable(cell);
      if (held && free != t.cells.end()) return Move{false, entry, *free};
    }
    const auto free = tappable(-1);
    return free != t.cells.end() ? Move{false, t.cards.front(), *free} : firstFree(stage, t);
  };
}

// Plays on from the start of the stage last traced until the game opens another screen: each
// line of a message tapped away, the player's turns played as `how` says, the computer's
// awaited; a lost tutorial stage starts again, a won one is followed by the next. With
// `turns` >= 0 it stops once the computer has answered that many of the player's moves.
Step playOn(Moves how, int turns = -1) {
  return act([how, turns](Player& p) {
    p.rewind("stage");
    int moves = 0, stage = 0, lost = 0;
    for (int lines = 0; lines < 500; ++lines) {
      const Trace::Line l = p.await({"stage", "message", "turn", "place", "end", "screen"});
      if (l.kind.empty() || (l.kind == "screen" && l.details != "velmarch_Game")) return;
      if (l.kind == "stage") stage = std::stoi(l.details.substr(l.details.find(' ') + 1));
      if (l.kind == "end") lost = l.details.rfind("lost", 0) == 0 ? lost + 1 : 0;
      ASSERT_LT(lost, 3) << "stage " << stage << " lost three times over";
      if (l.kind == "message" && !p.run(nextLine())) return;
      if (l.kind == "place" && l.details.rfind("1 ", 0) == 0 && moves == turns) {
        p.untilFrame(l.frame + 2);  // drawn and on the window
        return;
      }
      if (l.kind != "turn") continue;
      const Turn t = turnOf(l.details);
      if (t.side != 0) continue;
      ++moves;
      ASSERT_FALSE(t.cards.empty() || t.cells.empty()) << "nothing to play: " << l.details;
      const Move m = how(stage, t);
      if (m.hint) {
        p.untilFrame(l.frame + 92);
        if (!p.run(tap(HINT_X, TOP_Y))) return;
      } else {
        if (!p.run(tap(cardX(m.entry), HAND_Y))) return;
        if (!p.run(tap(m.cell.x, m.cell.y))) return;
      }
      if (!p.run(tap(CONFIRM_X, TOP_Y))) return;
    }
    ADD_FAILURE() << "the stage never ended";
  });
}

// The tutorial's fighting and capturing stages played to a win: moves that won every one of 1000
// seeds against the computer's choices at the rules level, first free cells after them (the
// tutorial offers no hint button).
const std::map<int, std::vector<std::pair<int, int>>> TUTORIAL_MOVES = {
    {1, {{0, 0}, {1, 6}, {0, 7}}},
    {2, {{0, 0}, {1, 9}}},
};

// The stages' ends as traced: "won" or "lost", then the units counted of those on the field.
std::vector<std::string> endsOf(const Trace& trace) {
  std::vector<std::string> ends;
  for (const Trace::Line& l : trace.of("end")) ends.push_back(l.details.substr(0, l.details.find(' ')));
  return ends;
}

struct Journey {
  const char* name;
  std::vector<Step> steps;
  Bytes slot1;  // the body of save slot 1 afterwards
  std::vector<std::string> ends = {};  // the stages' ends met, in order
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

void playJourney(const Journey& j, const std::string& screen) {
  Player player(screen);
  ASSERT_TRUE(player.ready()) << "no X server";
  const kvtest::RunResult r = player.play(j.steps);
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(player.trace().screens(), screensOf(j.steps));
  EXPECT_EQ(player.slot(1), slotFile(j.slot1));
  EXPECT_EQ(endsOf(player.trace()), j.ends);
}

TEST_P(Journeys, Plays) { playJourney(GetParam(), journeyScreen()); }

// On a screen smaller than the window (a laptop's): the window is made smaller and shows the
// display scaled, and the same taps and probes hold.
class ScaledJourneys : public Journeys {};

TEST_P(ScaledJourneys, Plays) { playJourney(GetParam(), "1280x800"); }

// The story map's markers: the current region's gold star disc, the done regions' green ones.
bool currentMarker(uint32_t p) { return (p >> 16) > 0xD8 && (p >> 8 & 0xFF) > 0xA8 && (p >> 8 & 0xFF) < 0xD8 && (p & 0xFF) < 0x60; }
bool doneMarker(uint32_t p) { return near(0x3FAE49, 20)(p); }
// Region 0 of the unscrolled map, and region 1.
constexpr int REGION0_X = 256, REGION0_Y = 534, REGION1_Y = 448;
Step markerAt(int x, int y, Pixel test, const std::string& what) { return area(x - 30, y - 30, 60, 60, test, 300, what); }
// Title -> start -> story map, the first region chosen and its stage started.
std::vector<Step> intoTheFirstStage() {
  return {see("velmarch_Title"), tap(300, 387), see("velmarch_Start"), tap(300, 478), see("velmarch_Story"),
          markerAt(REGION0_X, REGION0_Y, currentMarker, "the first region, current"), tap(REGION0_X, 528), frames(30),
          tap(CONFIRM_X, TOP_Y), see("velmarch_Game")};
}
// From the story map back to the title, and out.
std::vector<Step> outOfTheMap() {
  return {key("Escape"), see("velmarch_Start"), key("Escape"), see("velmarch_Title"), key("Escape"), quits()};
}

const Journey JOURNEYS[] = {
    {"LaunchLogoLoadingTitleAndBackOnTheTitleQuitsAndSaves",
     join({{until(probe(300, 512, exactly(LOGO_RED), "the logo's shield")), probe(2, 512, exactly(0xFFFFFF), "the logo's white"),
            until(probe(300, 512, exactly(LOADING_BLUE), "the loading picture")),
            probe(2, 512, exactly(LOADING_BLUE), "the loading picture, stretched to the edges"), see("velmarch_Title")},
           titleShown(),
           {changes(0, 0, 600, 1024, 20, "the title's background"), shot("title.png"), key("Escape"), quits()}}),
     freshBody()},
    {"StoryStageThenBackToTheMapAndTheTitle",
     join({{see("velmarch_Title"), tap(300, 387), see("velmarch_Start"), tap(300, 478), see("velmarch_Story"),
            tap(256, 528), frames(30), tap(550, 40), see("velmarch_Game"), traced("message"),
            key("Escape"), see("velmarch_Pause")},
           pauseShown(),
           {tap(300, 680), see("velmarch_Story"), key("Escape"), see("velmarch_Start"), key("Escape"),
            see("velmarch_Title"), key("Escape"), quits()}}),
     freshBody()},
    {"DuelStageThenBackToTheDuelMap",
     join({{see("velmarch_Title"), tap(300, 387), see("velmarch_Start"), tap(300, 635), see("velmarch_Duel"),
            tap(149, 619), frames(30), tap(550, 40), see("velmarch_Game"),
            area(0, 0, 600, 1024, grass, 20000, "the duel's field of grass"), key("Escape"), see("velmarch_Pause"),
            tap(300, 680), see("velmarch_Duel"), key("Escape"),
            see("velmarch_Start"), key("Escape"), see("velmarch_Title"), key("Escape"), quits()}}),
     freshBody()},
    {"TutorialFirstMoveThenPauseAndQuit",
     join({{see("velmarch_Title"), tap(300, 387), see("velmarch_Start"), tap(300, 556), see("velmarch_Game"),
            traced("message"), nextLine(), traced("message"), nextLine(), traced("message"), nextLine(), traced("turn"),
            none(230, 392, 160, 125, blueFrame, "an empty cell"), tap(91, 948), tap(308, 452), frames(5),
            area(230, 392, 160, 125, blueFrame, 100, "the card set on the cell, in its frame"),
            none(0, 262, 600, 520, near(0xFF4B3D), "nothing of the computer's yet"), tap(570, 30), traced("place"), traced("place"), frames(2),
            probe(240, 452, near(0x3D7BFF, 16), "the card placed, in the player's blue"),
            area(0, 262, 600, 520, near(0xFF4B3D), 50, "the computer's answer, in red"), shot("tutorial.png"), key("Escape"), see("velmarch_Pause"), tap(300, 680), see("velmarch_Start"),
            key("Escape"), see("velmarch_Title"), key("Escape"), quits()}}),
     freshBody()},
    {"StoryStageLost",
     join({intoTheFirstStage(),
           {playOn(firstFree), see("velmarch_Story"),
            markerAt(REGION0_X, REGION0_Y, currentMarker, "the first region, still current")},
           outOfTheMap()}),
     freshBody(), {"lost"}},
    {"TheWholeTutorialBackToTheStartScreen",
     {see("velmarch_Title"), tap(300, 387), see("velmarch_Start"), tap(300, 556), see("velmarch_Game"),
      playOn(preferring(TUTORIAL_MOVES)), see("velmarch_Start"), key("Escape"), see("velmarch_Title"), key("Escape"), quits()},
     freshBody(), {"won", "won", "won"}},
    {"TitleStartStageAndBackToTheTitle",
     join({{see("velmarch_Title")}, titleShown(),
           {tap(300, 387), see("velmarch_Start"), entry(478, "story"), entry(635, "duel"), tap(300, 556),
            see("velmarch_Game"), key("Escape"), see("velmarch_Pause")},
           pauseShown(),
           {tap(300, 680), see("velmarch_Start"), tap(44, 44), see("velmarch_Title"), key("Escape"), quits()}}),
     freshBody()},
    {"PauseRestartsTheStagePlayedOnOpensTheOptionsContinuesAndQuits",
     join({{see("velmarch_Title"), tap(300, 387), see("velmarch_Start"), tap(300, 556), see("velmarch_Game"),
            playOn(firstFree, 1), area(0, 262, 600, 520, playerUnit, 50, "the player's unit"), key("Escape"),
            see("velmarch_Pause"), tap(300, 515), see("velmarch_Game"),
            none(0, 262, 600, 520, playerUnit, "a unit left from before the restart"), playOn(firstFree, 1),
            area(0, 262, 600, 520, playerUnit, 50, "the player's unit"),
            area(0, 262, 600, 520, near(0xFF4B3D), 50, "the computer's answer, in red"), key("Escape"),
            see("velmarch_Pause"), tap(300, 598), see("velmarch_Options"),
            probe(300, MUSIC_Y, barFull, "the music bar, full"), tap(44, 44), see("velmarch_Pause")},
           pauseShown(),
           {tap(300, 433), see("velmarch_Game"), key("Escape"), see("velmarch_Pause"),
            tap(300, 680), see("velmarch_Start"), key("Escape"), see("velmarch_Title"), key("Escape"), quits()}}),
     freshBody()},
};

INSTANTIATE_TEST_SUITE_P(Display, Journeys, ::testing::ValuesIn(JOURNEYS),
                         [](const ::testing::TestParamInfo<Journey>& info) { return std::string(info.param.name); });
// The launch (the logo and loading pictures to their edges, the title's menu) and a stage's
// first move (cards and cells probed, taps on the hand and the board).
INSTANTIATE_TEST_SUITE_P(SmallerScreen, ScaledJourneys, ::testing::Values(JOURNEYS[0], JOURNEYS[3]),
                         [](const ::testing::TestParamInfo<Journey>& info) { return std::string(info.param.name); });

// The window destroyed by another client, or its client's connection killed by the server: the
// program ends as when the window is closed, saving on the way out, with status 0.
class LostWindowJourney : public ::testing::TestWithParam<const char*> {};

TEST_P(LostWindowJourney, TheProgramSavesAndEnds) {
  if (access("/usr/bin/Xvfb", X_OK) != 0 || access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "no Xvfb or xdotool";
  Player player;
  ASSERT_TRUE(player.ready()) << "no X server";
  const kvtest::RunResult r = player.play({see("velmarch_Title"), frames(5), outside(GetParam()), quits()});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(r.signal, 0) << r.out;
  EXPECT_FALSE(player.trace().of("saved").empty());
  EXPECT_EQ(player.slot(1), slotFile(freshBody()));
}

INSTANTIATE_TEST_SUITE_P(Window, LostWindowJourney, ::testing::Values("windowclose", "windowkill"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param) == "windowclose" ? "DestroyedByAnotherClient" : "ItsClientKilled";
                         });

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

// progress and the stage's result are saved at once, and the next launch shows and keeps them.
TEST(StoryJourney, AStageWonIsSavedShownOnTheMapAndKeptAcrossARelaunch) {
  if (access("/usr/bin/Xvfb", X_OK) != 0 || access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "no Xvfb or xdotool";
  Player player;
  ASSERT_TRUE(player.ready()) << "no X server";
  // Won, the map scrolls on to region 1 (the view's middle), now current; region 0, done, at the
  // view's left edge.
  const std::vector<Step> mapAfterTheWin = {markerAt(300, REGION1_Y, currentMarker, "the second region, current"),
                                            area(0, REGION0_Y - 30, 30, 60, doneMarker, 150, "the first region, done"),
                                            none(0, REGION0_Y - 30, 30, 60, currentMarker, "the first region, current")};
  const kvtest::RunResult first = player.play(join({intoTheFirstStage(),
                                                    {playOn(hint, 1),
                                                     area(0, 262, 600, 520, near(0xFF4B3D), 50, "the computer's answer, in red"),
                                                     shot("stage.png"), playOn(hint), see("velmarch_Story")},
                                                    mapAfterTheWin, outOfTheMap()}));
  ASSERT_EQ(first.exitCode, 0) << first.out;
  ASSERT_EQ(endsOf(player.trace()), std::vector<std::string>{"won"});
  // The result is the share of the field's units the player held: "won <held>/<units>".
  const std::string end = player.trace().of("end")[0].details;
  const int held = std::stoi(end.substr(4)), units = std::stoi(end.substr(end.find('/') + 1));
  ASSERT_GT(units, 0);
  const int result = held * 100 / units;
  EXPECT_GE(result, 50) << end;
  // Saved when the stage was won, before the map came.
  const std::vector<Trace::Line> saves = player.trace().of("saved");
  ASSERT_FALSE(saves.empty());
  EXPECT_LT(saves[0].frame, player.trace().of("screen").back().frame);
  Bytes body = freshBody();
  body[4] = 1;  // progress
  body[7] = static_cast<uint8_t>(result >> 8);
  body[8] = static_cast<uint8_t>(result);
  const Bytes saved = slotFile(body);
  EXPECT_EQ(player.slot(1), saved);

  const kvtest::RunResult second = player.play(
      join({{see("velmarch_Title"), tap(300, 387), see("velmarch_Start"), tap(300, 478), see("velmarch_Story")},
            mapAfterTheWin, outOfTheMap()}));
  ASSERT_EQ(second.exitCode, 0) << second.out;
  EXPECT_EQ(player.slot(1), saved);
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
      {see("velmarch_Title"), until(area(0, 0, 100, 100, newsUnseen, 500, "the news button, unseen")), tap(300, 556),
       see("social_GlobalLeaderboard"), until(area(0, 128, 600, 400, playerRow, 30, "the player's row")), key("Escape"),
       see("velmarch_Title"), tap(40, 40), see("social_News"),
       until(area(0, 128, 600, 400, icon, 40 * 40, "the news picture, whole")), key("Escape"), see("velmarch_Title"),
       until(area(0, 0, 100, 100, newsSeen, 500, "the news button, seen")), key("Escape"), quits()});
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

// Offline, the network said to be down or the service's address a closed port of this machine.
class OfflineJourney : public ::testing::TestWithParam<bool> {};

TEST_P(OfflineJourney, TheTitleHasNoNewsAndTheLeaderboardSaysSoUntilTapped) {
  if (access("/usr/bin/Xvfb", X_OK) != 0 || access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "no Xvfb or xdotool";
  Player player;
  ASSERT_TRUE(player.ready()) << "no X server";
  std::map<std::string, std::string> network = {{"KV_NET_AVAILABLE", "0"}};
  if (GetParam()) {
    WebService web;
    kv_settings closed = web.settings();
    closed.set("social.baseUrl", "http://127.0.0.1:9/ws/");
    player.putSettings(closed.serialise());
    network.clear();
  }
  const kvtest::RunResult r = player.play(
      {see("velmarch_Title"), frames(60), none(0, 0, 100, 100, newsButton, "a news button"), tap(300, 556),
       see("social_GlobalLeaderboard"), until(area(100, 480, 400, 60, white, 300, "the message that the server is out of reach")),
       tap(300, 510), see("velmarch_Title"), tap(40, 40), frames(30), key("Escape"), quits()},
      network);
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(player.trace().screens(),
            (std::vector<std::string>{"velmarch_Title", "social_GlobalLeaderboard", "velmarch_Title"}))
      << "no news button to tap";
  EXPECT_EQ(player.slot(1), slotFile(freshBody()));
}

INSTANTIATE_TEST_SUITE_P(SocialJourney, OfflineJourney, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "TheServiceOnAClosedPort" : "TheNetworkDown");
                         });

}  // namespace
