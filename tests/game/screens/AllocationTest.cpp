// A warmed-up stage allocates nothing per frame: effects and damage numbers come from their
// pools, texts are laid out once. This program counts every operator new.

#include "PlayHarness.h"
#include "support/CountingNew.h"

namespace {

using namespace play_test;

class PlayAllocations : public PlayHarness {};

TEST_F(PlayAllocations, NoneInSixHundredFramesOfAWarmedUpStage) {
  loadDatums(largeLevel("big", 8, 6));
  velmarch_Game* game = startGame("big");
  record.sounds.reserve(100000);
  for (int i = 0; i < 400; ++i) autoplayFrame();
  ASSERT_LT(game->phase, velmarch_Game::INTRO) << "still mid-stage after the warm-up";
  const int64_t before = kv_test::allocationCount();
  int fights = 0;
  for (int i = 0; i < 600; ++i) {
    autoplayFrame();
    fights += game->phase == velmarch_Game::HIT ? 1 : 0;
  }
  const int64_t made = kv_test::allocationCount() - before;
  EXPECT_LT(game->phase, velmarch_Game::INTRO) << "the window stayed mid-stage";
  EXPECT_GT(fights, 0) << "fights (and their effects) were shown in the window";
  EXPECT_EQ(made, 0);
}

}  // namespace
