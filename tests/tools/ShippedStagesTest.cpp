// The shipped stages play to an end through the rules: every story, tutorial and duel stage
// finishes with either side's moves chosen by the computer, and the first story stage can be
// won by following the hints and lost by placing without thought (fixed seeds).

#include <gtest/gtest.h>

#include <string>

#include "ShippedPack.h"
#include "framework/util/MathUtils.h"
#include "game/model/Bestiary.h"
#include "game/model/GameBoard.h"
#include "game/model/Level.h"
#include "game/screens/Story.h"

namespace {

enum class Player { Hints, FirstFreeCell };

// Plays the stage to its end: side 1 as the computer does (one of its three best moves), side 0
// as `player` says. Returns the outcome for side 0.
int32_t play(velmarch_Level* level, Player player, int64_t seed) {
  kivo_util_MathUtils::setSeed(seed);
  velmarch_GameBoard__ref board = new velmarch_GameBoard();
  board->setupLevel(level);
  board->endTurn();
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
      board->placeUnit(cell, card, side);
      board->resolvePlacement(cell, true);
      while (board->nextEvent()) board->processEvent();
    }
    board->endTurn();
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

}  // namespace
