// A stage on the play screen frame by frame: when each phase starts, what sounds play, how the
// stage is counted and ended, and where it goes afterwards.

#include "PlayHarness.h"

namespace {

using namespace play_test;

// Three cells in a row (the middle one half a cell lower); the computer has only walls.
const char* const TINY =
    "deck.player: {class: Deck, entries: [[soldier, 2], [replacer, 1]]}\n"
    "deck.computer: {class: Deck, entries: [[wall, 2]]}\n"
    "tiny: {class: Level, mode: 0, width: 3, height: 1, boardOffsetY: 300, playerStrategy: plan,"
    " opponentStrategy: plan, playerDeck: deck.player, opponentDeck: deck.computer, layout: [[0, 0, 0]]}\n"
    "intro: {class: Level, mode: 0, width: 3, height: 1, boardOffsetY: 300, playerStrategy: plan,"
    " opponentStrategy: plan, playerDeck: deck.player, opponentDeck: deck.computer, layout: [[0, 0, 0]],"
    " introText: [one, two]}\n";

class PlayTimeline : public PlayHarness {
 protected:
  // Runs frames until the phase is `phase` (at most `limit`); the frame it started on.
  int32_t until(int32_t phase, int limit = 400) {
    for (int i = 0; i < limit && game()->phase != phase; ++i) frame();
    EXPECT_EQ(game()->phase, phase);
    return velmarch_Game::currentFrame;
  }
  velmarch_Game* game() { return velmarch_Game::instance.get(); }
  // Where the unit of cell i is on the screen.
  std::pair<int, int> cellOnScreen(int32_t i) {
    velmarch_Unit* u = (*game()->cells)[i].get();
    return {u->x + game()->boardX - game()->scrollX, u->y + game()->boardY - game()->scrollY};
  }
  void tapCell(int32_t i) {
    auto [x, y] = cellOnScreen(i);
    tap(x, y);
  }
  void tapHandCard(int32_t i) { tap(91 + 143 * i - game()->handScroll, H - 76); }
  void tapConfirm() { tap(W - 20, 15); }
  int32_t frameOf(int32_t sound) {
    for (const auto& [f, id] : record.sounds) {
      if (id == sound) return f;
    }
    return -1;
  }
};

TEST_F(PlayTimeline, AStageRunsItsPhasesOnTheirFrames) {
  loadDatums(TINY);
  velmarch_Game* g = startGame("tiny");
  EXPECT_EQ(g->scrollX, 60);
  EXPECT_EQ(g->scrollY, 15);
  // Without intro lines the first turn begins on update 31.
  EXPECT_EQ(until(velmarch_Game::WAITING), 31);
  EXPECT_TRUE(g->handShown);
  EXPECT_TRUE(g->pauseShown);
  EXPECT_EQ(g->hintTime, 31 + 90);
  EXPECT_EQ(g->currentSide, 0);

  tapHandCard(0);
  tapCell(1);
  EXPECT_EQ(takeSounds(), (std::vector<int32_t>{175, 182}));
  EXPECT_EQ(g->previewCell, 1);
  EXPECT_TRUE(g->confirmShown);
  tapConfirm();
  EXPECT_EQ(takeSounds(), (std::vector<int32_t>{186}));
  const int32_t confirmed = velmarch_Game::currentFrame;
  EXPECT_EQ(g->phase, velmarch_Game::PLACED);
  EXPECT_EQ(until(velmarch_Game::NEXT_ATTACK), confirmed + 21);
  // Nothing to fight: the computer moves in the next update and its placement shows for 41.
  EXPECT_EQ(until(velmarch_Game::COMPUTER_PLACED), confirmed + 22);
  EXPECT_EQ(takeSounds(), (std::vector<int32_t>{174}));
  const int32_t placed = velmarch_Game::currentFrame;
  ASSERT_GE(g->previewCell, 0);
  velmarch_Unit* wall = (*g->cells)[g->previewCell].get();
  EXPECT_EQ(wall->displayFlags, velmarch_Game::FLAG_COMPUTER);
  EXPECT_EQ(until(velmarch_Game::PLACED), placed + 41);
  EXPECT_EQ(wall->displayFlags, 0);
  // The soldier strikes back at the wall: a lunge, a hit, then the fight applies.
  const int32_t lunge = until(velmarch_Game::LUNGE);
  EXPECT_EQ(lunge, placed + 41 + 22);
  EXPECT_EQ(until(velmarch_Game::HIT), lunge + 25);
  EXPECT_EQ(frameOf(179), lunge + 8);
  EXPECT_EQ(frameOf(180), lunge + 25);
  EXPECT_EQ(g->effectCount, 2);  // the hit's sprite and its damage number
  EXPECT_EQ(until(velmarch_Game::APPLY_ATTACK), lunge + 25 + 9);
  EXPECT_EQ(wall->health, 5);
  frame();
  EXPECT_EQ(wall->health, 3);
  EXPECT_EQ(until(velmarch_Game::WAITING), lunge + 25 + 11);
  EXPECT_EQ(g->currentSide, 0);
}

TEST_F(PlayTimeline, IntroLinesHoldTheFirstTurnUntilTheyEnd) {
  loadDatums(TINY);
  velmarch_Game* g = startGame("intro");
  EXPECT_EQ(g->phase, velmarch_Game::INTRO);
  EXPECT_TRUE(g->confirmShown);  // outside tutorials the top-right button skips
  frames(17);
  EXPECT_EQ(g->messageState, velmarch_Game::MESSAGE_SHOWN);
  // Shown for 8 updates: the tap moves to the next line without a visible fade.
  tap(W / 2, 200);
  frames(2);
  EXPECT_EQ(g->lineIndex, 2);
  EXPECT_EQ(g->phase, velmarch_Game::INTRO);
  tapConfirm();  // skips the rest
  EXPECT_EQ(takeSounds(), (std::vector<int32_t>{174}));
  const int32_t skipped = velmarch_Game::currentFrame;
  frame();
  EXPECT_EQ(g->phase, velmarch_Game::WAITING);
  EXPECT_EQ(velmarch_Game::currentFrame, skipped + 1);
  EXPECT_TRUE(g->handShown);
}

// Each row: a field already decided (2 x 1, both cells filled), the mode and which side holds
// what, and how the stage ends.
struct EndCase {
  const char* what;
  int mode;
  const char* layout;
  bool tutorialNext;  // mode 2: a later tutorial stage exists
  bool tallied;
  std::string title;
  uint32_t colour;
  int32_t sound;
  std::string line;  // the first line shown ("" for none)
  int saves;
  const char* after;  // "back", "restart", "next"
};

TEST_F(PlayTimeline, TheEndOfAStageFollowsItsModeAndResult) {
  std::string yaml =
      "none: {class: Deck}\n"
      "story: {class: Story, index: 130, mapImages: [1], regions: [[100, 400, m1.won]]}\n"
      "tutorial: {class: Tutorial, stages: [m2.won, m2.lost, m2.last]}\n";
  const char* layouts[][2] = {{"won", "[[2, 2]]"}, {"lost", "[[3, 3]]"}, {"tie", "[[2, 3]]"}, {"last", "[[2, 2]]"}};
  for (int mode = 0; mode <= 3; ++mode) {
    for (const auto& [name, layout] : layouts) {
      const bool tutorialOnly = std::string(name) == "last", twoPlayersOnly = std::string(name) == "tie";
      if ((tutorialOnly && mode != 2) || (twoPlayersOnly && mode != 3)) continue;
      yaml += "m" + std::to_string(mode) + "." + name + ": {class: Level, mode: " + std::to_string(mode) +
              ", width: 2, height: 1, boardOffsetY: 300, playerStrategy: plan, opponentStrategy: plan, playerDeck: none,"
              " opponentDeck: none, layout: " + layout + ", victoryText: [" + (mode == 1 ? "well done" : "") +
              "], defeatText: [" + (mode == 0 ? "too bad" : "") + "]}\n";
    }
  }
  loadDatums(yaml);
  velmarch_Story::instance = get<velmarch_Story>("story");
  velmarch_Story::instance->selectedRegion = 0;
  velmarch_Story::instance->selectedStage = get<velmarch_Level>("m1.won");
  const EndCase rows[] = {
      {"duel won", 0, "won", false, true, "Victory!", 0xFF1F6B22, 178, "", 0, "back"},
      {"duel lost", 0, "lost", false, true, "Defeat", 0xFFA3201A, 176, "too bad", 0, "back"},
      {"story won", 1, "won", false, true, "Victory!", 0xFF1F6B22, 178, "well done", 1, "back"},
      {"story lost", 1, "lost", false, true, "Defeat", 0xFFA3201A, 176, "lost", 0, "back"},
      {"tutorial won", 2, "won", true, false, "Victory!", 0xFF1F6B22, 178, "", 0, "next"},
      {"tutorial lost", 2, "lost", true, false, "Defeat", 0xFFA3201A, 176, "lost", 0, "restart"},
      {"last tutorial stage won", 2, "last", false, true, "Victory!", 0xFF1F6B22, 178, "", 0, "finish"},
      {"two players, first won", 3, "won", false, true, "Stage over", 0xFF1F6B22, 178, "first player won", 0, "back"},
      {"two players, second won", 3, "lost", false, true, "Stage over", 0xFFA3201A, 176, "second player won", 0, "back"},
      {"two players, half each", 3, "tie", false, true, "A draw!", 0xFF1F6B22, 178, "first player won", 0, "back"},
  };
  for (const EndCase& r : rows) {
    SCOPED_TRACE(r.what);
    record = {};
    app->setCurrentActivity(nullptr);
    velmarch_Tutorial::instance->stageIndex = std::string(r.layout) == "won" ? 0 : std::string(r.layout) == "lost" ? 1 : 2;
    velmarch_Level__ref level = get<velmarch_Level>("m" + std::to_string(r.mode) + "." + r.layout);
    velmarch_Game* g = startGame("m" + std::to_string(r.mode) + "." + r.layout);
    frames(31);
    EXPECT_EQ(g->phase, r.tallied ? velmarch_Game::TALLY : velmarch_Game::END_MESSAGE);
    int guard = 0;
    while (g->phase == velmarch_Game::TALLY && guard++ < 100) frame();
    ASSERT_EQ(g->phase, velmarch_Game::END_MESSAGE);
    EXPECT_EQ(g->titleColour, static_cast<int32_t>(r.colour));
    EXPECT_EQ(kivo_Application::instance != nullptr, true);
    std::vector<int32_t> sounds = takeSounds();
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.back(), r.sound);
    if (r.tallied && r.sound == 178) {
      EXPECT_EQ(sounds.front(), 177);
    }
    EXPECT_EQ(record.saves, r.saves);
    ArrayRef<lang_String__ref> lines = g->lines;
    EXPECT_EQ(lines && lines->length > 0 ? (*lines)[0]->toUtf8() : std::string(), r.line);
    // The message ends (at once when it has no line, or skipped), then the stage leaves.
    tapConfirm();
    if (r.mode == 2) {
      // Tutorials have no skip: each line is tapped through.
      for (int i = 0; i < 40 && g->phase == velmarch_Game::END_MESSAGE; ++i) {
        if (g->messageState == velmarch_Game::MESSAGE_SHOWN) tap(W / 2, 200);
        frame();
      }
    } else {
      frame();
    }
    const std::string after = r.after;
    if (after == "back") {
      EXPECT_EQ(screen(), back.get());
    } else if (after == "restart") {
      EXPECT_EQ(g->level, level);
      EXPECT_EQ(g->phase, velmarch_Game::OPENING);
    } else if (after == "next") {
      EXPECT_EQ(g->level, get<velmarch_Level>("m2.lost"));
      EXPECT_EQ(g->phase, velmarch_Game::OPENING);
    } else {
      EXPECT_EQ(velmarch_Tutorial::instance->stageIndex, 3);
      EXPECT_EQ(screen(), back.get());
    }
  }
  EXPECT_EQ(velmarch_Story::instance->progress, 1);
  EXPECT_EQ((*velmarch_Story::instance->scores)[0], 100);
}

TEST_F(PlayTimeline, TheTallyShowsOneCellEveryTenUpdates) {
  loadDatums(
      "none: {class: Deck}\n"
      "wide: {class: Level, mode: 0, width: 4, height: 1, boardOffsetY: 300, playerStrategy: plan,"
      " opponentStrategy: plan, playerDeck: none, opponentDeck: none, winPercent: 50, layout: [[2, 3, 2, 4]]}\n");
  velmarch_Game* g = startGame("wide");
  frames(31);
  ASSERT_EQ(g->phase, velmarch_Game::TALLY);
  EXPECT_EQ(g->occupiedCells, 4);
  EXPECT_EQ(takeSounds(), (std::vector<int32_t>{177}));
  // The first step runs in the first update of the count: cell 0; then cells 2 and 3, ten apart.
  std::vector<std::pair<int32_t, int32_t>> counted;
  while (g->phase == velmarch_Game::TALLY) {
    const int32_t before = g->countedCells;
    frame();
    if (g->countedCells != before) counted.push_back({velmarch_Game::currentFrame, g->countedCells});
  }
  EXPECT_EQ(counted, (std::vector<std::pair<int32_t, int32_t>>{{32, 1}, {42, 2}, {52, 3}}));
  EXPECT_EQ(velmarch_Game::currentFrame, 62);  // ten updates after the last counted cell
  EXPECT_EQ(g->phase, velmarch_Game::END_MESSAGE);
  EXPECT_EQ(g->titleColour, static_cast<int32_t>(0xFF1F6B22));
}

TEST_F(PlayTimeline, ASideWithNothingToPlacePassesAndAFieldNobodyCanFillIsDecided) {
  loadDatums(TINY);
  velmarch_Game* g = startGame("tiny");
  frames(31);
  ASSERT_EQ(g->currentSide, 0);
  // The computer's deck runs dry (deaths and replacements can do that to valid data).
  velmarch_Deck* computer = (*g->board->decks)[1].get();
  for (int32_t& c : *computer->counts) c = 0;
  tapHandCard(0);
  tapCell(0);
  tapConfirm();
  // No fight, no computer move: the player's turn comes straight back.
  EXPECT_EQ(until(velmarch_Game::WAITING), velmarch_Game::currentFrame);
  EXPECT_EQ(g->currentSide, 0);
  EXPECT_EQ(g->hand, (*g->board->decks)[0]);
  // With the player out of cards too, the field is decided as if it were full.
  velmarch_Deck* player = (*g->board->decks)[0].get();
  tapHandCard(0);
  tapCell(2);
  tapConfirm();
  for (int32_t& c : *player->counts) c = 0;
  until(velmarch_Game::TALLY);
  EXPECT_EQ(g->occupiedCells, 2);
  EXPECT_EQ(g->result, velmarch_GameBoard::WON);
}

// A side that spends a card without filling a cell (a replacer over the enemy scout) runs out
// while cells are still empty: it passes every later turn, the other side fills the field and
// the stage ends. Against the computer the player runs out; with two players the second one.
// A human side replaces the scout when it can, and otherwise plays the hint.
TEST_F(PlayTimeline, ASideWhoseHandEmptiesPassesUntilTheStageEnds) {
  loadDatums(
      "spender: {class: Deck, entries: [[replacer, 1], [wall, 1]]}\n"
      "walls: {class: Deck, entries: [[wall, 4]]}\n"
      "against: {class: Level, mode: 0, width: 5, height: 1, boardOffsetY: 300, playerStrategy: plan,"
      " opponentStrategy: plan, playerDeck: spender, opponentDeck: walls, layout: [[11, 0, 0, 0, 0]]}\n"
      "pair: {class: Level, mode: 3, width: 6, height: 1, boardOffsetY: 300, playerStrategy: plan,"
      " opponentStrategy: plan, playerDeck: walls, opponentDeck: spender, layout: [[10, 0, 0, 0, 0, 0]]}\n");
  struct Row {
    const char* level;
    std::vector<int32_t> placements;  // the side of each unit set down, in order
  } rows[] = {{"against", {0, 1, 0, 1, 1}}, {"pair", {0, 1, 0, 1, 0, 0}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.level);
    velmarch_Game* g = startGame(r.level);
    const int32_t n = g->board->width;
    auto unitOn = [&](int32_t c) {
      velmarch_Unit* u = (*g->cells)[c].get();
      return u->card ? u->card->name->toUtf8() + std::to_string(u->side) : std::string();
    };
    std::vector<std::string> seen;
    for (int32_t c = 0; c < n; ++c) seen.push_back(unitOn(c));
    std::vector<int32_t> placed;
    // The stage takes some 300 updates.
    for (int i = 0; i < 1000 && g->phase != velmarch_Game::END_MESSAGE; ++i) {
      if (g->phase == velmarch_Game::WAITING && g->messageState == velmarch_Game::MESSAGE_NONE &&
          (g->currentSide == 0 || !g->computerOpponent)) {
        velmarch_Deck* hand = g->hand.get();
        if ((*hand->counts)[0] > 0 && (*hand->cards)[0]->name->toUtf8() == "Replacer" &&
            (*g->cells)[0]->side != g->currentSide) {
          tapHandCard(0);
          tapCell(0);
        } else {
          g->showHint();  // nothing when the hand is empty
        }
        tapConfirm();
      }
      frame();
      for (int32_t c = 0; c < n; ++c) {
        if (unitOn(c) == seen[static_cast<size_t>(c)]) continue;
        seen[static_cast<size_t>(c)] = unitOn(c);
        placed.push_back((*g->cells)[c]->side);
      }
    }
    EXPECT_EQ(g->phase, velmarch_Game::END_MESSAGE);
    EXPECT_EQ(placed, r.placements);
    EXPECT_EQ(g->occupiedCells, n);
    app->setCurrentActivity(nullptr);
  }
}

TEST_F(PlayTimeline, TheBackKeyAndThePauseButtonOpenThePauseScreen) {
  loadDatums(TINY);
  velmarch_Game* g = startGame("tiny");
  frames(31);
  key(kivo_Activity::KEY_BACK);
  EXPECT_EQ(takeSounds(), (std::vector<int32_t>{174}));
  EXPECT_EQ(screen(), app->pause.get());
  EXPECT_EQ(app->pause->backActivity.get(), g);
  app->setCurrentActivity(g);
  tap(10, 10);
  EXPECT_EQ(screen(), app->pause.get());
  // The pause screen's restart starts the stage again.
  app->setCurrentActivity(g);
  g->restartStage();
  EXPECT_EQ(g->phase, velmarch_Game::OPENING);
  EXPECT_FALSE(g->handShown);
}

}  // namespace
