// The shipped stages play to an end through the rules: every story, tutorial and duel stage
// finishes with either side's moves chosen by the computer, and the first story stage can be
// won by following the hints and lost by placing without thought, and the tutorial's fights are
// won by the hints and often by plain play, with units taken from the computer (fixed seeds);
// the difficulty of every stage stays inside the balance bounds, and the tutorial's rule text
// says what the board decides.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShippedPack.h"
#include "StagePlay.h"
#include "framework/util/MathUtils.h"
#include "game/model/Bestiary.h"
#include "game/model/GameBoard.h"
#include "game/model/Level.h"
#include "game/screens/Story.h"
#include "game/screens/Tutorial.h"

namespace {

enum class Player { Hints, FirstFreeCell };

// Plays the stage to its end: side 1 as the computer does (one of its three best moves), side 0
// as `player` says. Returns the outcome for side 0; `taken`, when given, gets the units side 0
// holds at the end beyond those it placed.
int32_t play(velmarch_Level* level, Player player, int64_t seed, int32_t* taken = nullptr) {
  kivo_util_MathUtils::setSeed(seed);
  velmarch_GameBoard__ref board = new velmarch_GameBoard();
  board->setupLevel(level);
  board->endTurn();
  int32_t placed = 0;
  for (int32_t placements = 0; board->outcome() == velmarch_GameBoard::PLAYING; ++placements) {
    EXPECT_LT(placements, 400) << "the stage does not end";
    if (placements >= 400) break;
    const int32_t side = board->side;
    velmarch_Unit* cell = nullptr;
    velmarch_Card* card = nullptr;
    if (side == 0 && player == Player::FirstFreeCell) {
      velmarch_Deck* deck = board->currentDeck.get();
      for (int32_t k = 0; k < deck->cards->length && !card; ++k) {
        if ((*deck->counts)[k] > 0) card = (*deck->cards)[k].get();
      }
      for (int32_t i = 0; card && i < board->width * board->height && !cell; ++i) {
        velmarch_Unit* u = (*board->cells)[i].get();
        if (board->isLegalPlacement(u, card)) cell = u;
      }
    } else if (velmarch_Unit* move = board->chooseMove(side == 0 ? 1 : 3)) {
      cell = (*board->cells)[move->cell].get();
      card = move->card.get();
    }
    if (cell && card) {
      placed += side == 0;
      board->placeUnit(cell, card, side);
      board->resolvePlacement(cell, true);
      while (board->nextEvent()) board->processEvent();
    }
    board->endTurn();
  }
  if (taken) {
    *taken = -placed;
    for (int32_t i = 0; i < board->width * board->height; ++i) {
      velmarch_Unit* u = (*board->cells)[i].get();
      *taken += u->cell >= 0 && u->card && u->side == 0;
    }
  }
  return board->outcome();
}

velmarch_Level* levelAt(int32_t index) { return kv_cast<velmarch_Level>(kivo_Datum::get(index)).get(); }

TEST(ShippedStagesTest, EveryStageEndsAndTheFirstCanBeWonAndLost) {
  kv_test::ShippedPack pack;
  pack.loadTable("resources");
  ASSERT_NE(velmarch_Bestiary::instance, nullptr);
  velmarch_Story__ref story = kv_cast<velmarch_Story>(kivo_Datum::get(velmarch_Story::DATUM));
  ASSERT_NE(story, nullptr);
  ASSERT_GE(story->regionStage->length, 12);
  int32_t levels = 0;
  for (int32_t i = 0; i < kivo_Datum::table->length; ++i) {
    velmarch_Level* level = levelAt(i);
    if (!level) continue;
    ++levels;
    SCOPED_TRACE(level->title->toUtf8());
    EXPECT_NE(play(level, Player::Hints, 1), velmarch_GameBoard::PLAYING);
  }
  EXPECT_GE(levels, 12 + 3 + 1);
  velmarch_Level* first = levelAt((*story->regionStage)[0]);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(play(first, Player::Hints, 7), velmarch_GameBoard::WON);
  EXPECT_EQ(play(first, Player::FirstFreeCell, 7), velmarch_GameBoard::LOST);
}

// The fighting and capturing stages: a beginner who takes the hints wins almost always (the stage
// is never a coin toss), one who takes the first free cell still wins a fair share, and every win
// by the hints holds units taken from the computer (the stage teaches fighting, not placing).
TEST(ShippedStagesTest, TheTutorialsFightsAreWonByTheHintsAndOftenByPlainPlay) {
  kv_test::ShippedPack pack;
  pack.loadTable("resources");
  ASSERT_NE(velmarch_Tutorial::stages, nullptr);
  ASSERT_EQ(velmarch_Tutorial::stages->length, 3);
  constexpr int32_t SEEDS = 20;
  for (int32_t k = 1; k < velmarch_Tutorial::stages->length; ++k) {
    velmarch_Level* level = (*velmarch_Tutorial::stages)[k].get();
    SCOPED_TRACE(level->title->toUtf8());
    int32_t byHints = 0, plainly = 0;
    for (int32_t seed = 1; seed <= SEEDS; ++seed) {
      int32_t taken = 0;
      if (play(level, Player::Hints, seed, &taken) == velmarch_GameBoard::WON) {
        ++byHints;
        EXPECT_GE(taken, 1) << "seed " << seed << ": won without a fight";
      }
      plainly += play(level, Player::FirstFreeCell, seed) == velmarch_GameBoard::WON;
    }
    EXPECT_GE(byHints, SEEDS - 1);
    EXPECT_GE(plainly, SEEDS / 4);
  }
}

// The balance of the shipped content on a few fixed seeds, as bench_balance measures it at 1000:
// the bounds are those of docs/content.md widened by the noise of 50 seeds, so a fair retuning
// keeps them and a stage that turns into a wall or a walk-over does not.
TEST(ShippedStagesTest, EveryStageKeepsItsDifficultyInsideTheBalanceBounds) {
  kv_test::ShippedPack pack;
  pack.loadTable("resources");
  constexpr int32_t SEEDS = 50;
  stage_play::StagePlayer player;
  // Win % of a player over the seeds.
  auto wins = [&](const stage_play::Stage& stage, stage_play::Player p) {
    int32_t n = 0;
    for (int32_t seed = 1; seed <= SEEDS; ++seed) {
      const stage_play::Result r = player.play(stage, p, seed);
      EXPECT_FALSE(r.stalled) << stage.name << ", seed " << seed << ": the field was left unfilled";
      n += r.outcome == velmarch_GameBoard::WON;
    }
    return 100 * n / SEEDS;
  };
  std::vector<int32_t> story;
  int32_t tutorials = 0, duels = 0;
  for (const stage_play::Stage& stage : stage_play::shippedStages()) {
    ASSERT_NE(stage.level, nullptr) << stage.name;
    SCOPED_TRACE(stage.name);
    const int32_t hint = wins(stage, stage_play::Player::Hint);
    if (stage.name.rfind("tutorial", 0) == 0) {
      ++tutorials;
      EXPECT_EQ(hint, 100);
    } else if (stage.story()) {
      const int32_t greedy = wins(stage, stage_play::Player::Greedy);
      EXPECT_GE(hint, 40);
      EXPECT_GE(greedy, 10);
      if (!story.empty()) {
        EXPECT_LE(greedy - story.back(), 25) << "a stage much easier than the one before";
      }
      story.push_back(greedy);
    } else {
      ++duels;
      const int32_t greedy = wins(stage, stage_play::Player::Greedy);
      EXPECT_GE(greedy, 20);
      EXPECT_LE(greedy, 90);
    }
  }
  EXPECT_EQ(tutorials, 3);
  EXPECT_EQ(duels, 3);
  ASSERT_EQ(story.size(), 12u);
  for (size_t i = 0; i < 3; ++i) EXPECT_GE(story[i], 70) << "story " << i + 1 << " is a beginner's stage";
  for (size_t i = 9; i < 12; ++i) {
    EXPECT_GE(story[i], 10) << "story " << i + 1;
    EXPECT_LE(story[i], 60) << "story " << i + 1 << " is one of the last";
  }
}

// The placing stage says an exact half of the full field wins, and the board agrees.
TEST(ShippedStagesTest, ThePlacingStageSaysWhatTheBoardDecides) {
  kv_test::ShippedPack pack;
  pack.loadTable("resources");
  ASSERT_NE(velmarch_Tutorial::stages, nullptr);
  velmarch_Level* placing = (*velmarch_Tutorial::stages)[0].get();
  std::string intro;
  for (const lang_String__ref& line : *placing->introText) intro += line->toUtf8() + "\n";
  EXPECT_NE(intro.find("at least half"), std::string::npos) << intro;
  EXPECT_EQ(intro.find("more than half"), std::string::npos) << intro;
  velmarch_GameBoard__ref board = new velmarch_GameBoard();
  board->setupLevel(placing);
  velmarch_Card* card = (*placing->playerDeck->cards)[0].get();
  const int32_t cells = board->width * board->height;
  ASSERT_EQ(cells % 2, 0);
  for (int32_t i = 0; i < cells; ++i) board->placeUnit((*board->cells)[i].get(), card, i % 2);
  EXPECT_EQ(board->outcome(), velmarch_GameBoard::WON) << "half of the units each";
}

}  // namespace
