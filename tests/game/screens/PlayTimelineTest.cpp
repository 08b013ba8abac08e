// A stage on the play screen frame by frame: when each phase starts, what sounds play, and how
// the stage ends and leaves.

#include "PlayHarness.h"

namespace {

using namespace play_test;

const char* const TINY =
    "deck.player: {class: Deck, entries: [[soldier, 2], [replacer, 1]]}\n"
    "deck.computer: {class: Deck, entries: [[wall, 2]]}\n"
    "tiny: {class: Level, mode: 0, width: 3, height: 1, boardOffsetY: 300, playerStrategy: plan,"
    " opponentStrategy: plan, playerDeck: deck.player, opponentDeck: deck.computer, layout: [[0, 0, 0]]}\n";

class PlayTimeline : public PlayHarness {};

TEST_F(PlayTimeline, Smoke) {
  loadDatums(TINY);
  velmarch_Game* game = startGame("tiny");
  EXPECT_EQ(game->phase, 0);
  EXPECT_EQ(game->scrollX, 60);
  EXPECT_EQ(game->scrollY, 15);
  frames(30);
  EXPECT_EQ(game->phase, 0);
  frame();
  EXPECT_EQ(game->phase, 1);
}

}  // namespace
