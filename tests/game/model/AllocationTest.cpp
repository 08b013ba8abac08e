// After warm-up neither the look-ahead nor a real placement allocates: the snapshot, the queue,
// the modifiers and the move list are made once. This program counts every operator new.

#include <gtest/gtest.h>

#include "TextBoard.h"
#include "framework/util/MathUtils.h"
#include "support/CountingNew.h"

namespace {

// Hears the notifications without keeping anything.
struct Counter : velmarch_BoardListener {
  void showUnitBuff(velmarch_Unit*) override { ++calls; }
  void showUnitDebuff(velmarch_Unit*) override { ++calls; }
  void showUnitCaptured(velmarch_Unit*) override { ++calls; }
  int calls = 0;
};

TEST(ModelAllocations, NonePerMoveOrPlacementAfterWarmUp) {
  rules_test::TextBoard t(
      "1:3:2:024:0 . . 6:4:1:135:1 . | . 14:3:1:03:1 . . 5:2:1:-:0 | 4:3:1:012345:0 . 18:2:1:-:1 . . | "
      ". 22:3:1:3:0 . 11:2:1:0:1 .");
  t.setDeck(0, {{"11:3:2:0", 4}, {"7:2:3:345", 2}, {"2:2:1:12", 3}, {"15:3:2:03", 3}});
  t.setDeck(1, {{"13:3:1:0", 4}, {"10:2:2:24", 3}, {"9:3:1:5", 3}, {"12:2:2:13", 3}});
  for (velmarch_AIStrategy* s : {t.level->playerStrategy.get(), t.level->opponentStrategy.get()}) {
    s->openingPercent = 50;
    s->openingTactics->healthWeight = 2;
    s->aheadTactics->openArrowWeight = 1;
    s->behindTactics->attackWeight = 3;
  }
  kivo_util_MathUtils::setSeed(7);
  velmarch_GameBoard* board = t.board.get();
  Counter counter;
  board->setListener(&counter);
  auto playOneTurn = [&](int32_t n) {
    velmarch_Unit* move = board->chooseMove(n);
    if (!move) {
      board->endTurn();
      return;
    }
    velmarch_Unit* cell = (*board->cells)[move->cell].get();
    board->placeUnit(cell, move->card.get(), move->side);
    board->resolvePlacement(cell, true);
    while (board->nextEvent()) board->processEvent();
    if (board->outcome() == velmarch_GameBoard::PLAYING) board->endTurn();
  };
  playOneTurn(3);  // warm-up: the snapshot records are made here
  int64_t before = kv_test::allocationCount();
  int32_t turns = 0;
  for (; turns < 12 && board->outcome() == velmarch_GameBoard::PLAYING; ++turns) playOneTurn(1 + turns % 3);
  int64_t made = kv_test::allocationCount() - before;
  EXPECT_GE(turns, 8);
  EXPECT_EQ(made, 0);
  EXPECT_GT(counter.calls, 0);  // the real placements did notify
  board->setListener(&t.recorder);
}

}  // namespace
