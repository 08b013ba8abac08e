// The computer opponent: it leaves the board as it was, picks among its n best moves, chooses its
// weights by how the stage stands, and scores as hand-checked on small boards.

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>

#include "TextBoard.h"
#include "framework/util/MathUtils.h"

namespace {

using rules_test::TextBoard;

void setWeights(velmarch_AITactics* t, std::initializer_list<int32_t> w) {
  auto v = w.begin();
  t->baseWeight = v[0];
  t->healthWeight = v[1];
  t->attackWeight = v[2];
  t->arrowWeight = v[3];
  t->openArrowWeight = v[4];
  t->specialWeight = v[5];
}

// The same weights in every phase, for both sides.
void setAllWeights(TextBoard& t, std::initializer_list<int32_t> w) {
  for (velmarch_AIStrategy* s : {t.level->playerStrategy.get(), t.level->opponentStrategy.get()}) {
    for (velmarch_AITactics* tactics : {s->openingTactics.get(), s->aheadTactics.get(), s->behindTactics.get()}) {
      setWeights(tactics, w);
    }
  }
}

// Every field of every record of the field and every live queue entry.
std::string deepState(velmarch_GameBoard* b) {
  std::ostringstream s;
  for (int32_t i = 0; i < b->width * b->height; ++i) {
    velmarch_Unit* u = (*b->cells)[i].get();
    s << i << ":" << u->card.get() << "," << u->cell << "," << u->x << "," << u->y << "," << u->displayFlags << ","
      << u->side << "," << u->health << "," << u->healthBonus << "," << u->attackBonus << "," << u->firstStrike << ","
      << u->blocksUsed << "," << u->pendingDamage << "," << u->turnPlaced << "," << u->turnLastHit << ","
      << u->lastEventFlags << "," << u->combatFlags << "," << u->status << ";";
  }
  s << "q" << b->eventCount << "," << b->eventCursor << ":";
  for (int32_t k = 0; k < b->eventCount; ++k) {
    s << (*b->eventAttackers)[k].get() << ">" << (*b->eventTargets)[k].get() << "," << (*b->eventDirections)[k] << ","
      << (*b->eventFlags)[k] << ";";
  }
  s << "l" << b->lastPlaced.get() << "," << b->currentAttacker.get() << "," << b->currentTarget.get() << ","
    << b->eventsProcessed << ",t" << b->turn << ",s" << b->side;
  for (int32_t side = 0; side < 2; ++side) {
    for (int32_t c : *(*b->decks)[side]->counts) s << "," << c;
  }
  return s.str();
}

std::string randomUnit(std::mt19937& rng, bool withSide) {
  std::string arrows;
  for (int d = 0; d < 6; ++d) {
    if (rng() % 3 == 0) arrows += static_cast<char>('0' + d);
  }
  int32_t health = 1 + static_cast<int32_t>(rng() % 5);
  int32_t left = 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(health));
  std::string s = std::to_string(rng() % 26) + ":" + std::to_string(left) + "/" + std::to_string(health) + ":" +
                  std::to_string(rng() % 4) + ":" + (arrows.empty() ? "-" : arrows);
  if (withSide) s += ":" + std::to_string(rng() % 2) + "@" + std::to_string(rng() % 3);
  if (rng() % 4 == 0) s += "!";
  return s;
}

TEST(OpponentSnapshot, TheBoardIsAsItWasAndNothingIsShown) {
  std::mt19937 rng(2026);
  for (int trial = 0; trial < 300; ++trial) {
    int32_t w = 1 + static_cast<int32_t>(rng() % 4), h = 1 + static_cast<int32_t>(rng() % 4);
    std::string text;
    for (int32_t r = 0; r < h; ++r) {
      if (r) text += " | ";
      for (int32_t c = 0; c < w; ++c) {
        uint32_t roll = rng() % 10;
        text += (c ? " " : "") + (roll == 0 ? std::string("#") : roll < 5 ? std::string(".") : randomUnit(rng, true));
      }
    }
    TextBoard t(text, 2);
    t.board->side = static_cast<int32_t>(rng() % 2);
    std::vector<std::pair<std::string, int32_t>> deck;
    for (uint32_t k = 0, n = 1 + rng() % 4; k < n; ++k) deck.push_back({randomUnit(rng, false), static_cast<int32_t>(rng() % 3)});
    t.setDeck(t.board->side, deck);
    setAllWeights(t, {static_cast<int32_t>(rng() % 5), 3, 2, 1, -1, 4});
    kivo_util_MathUtils::setSeed(trial);
    std::string before = deepState(t.board.get());
    t.board->chooseMove(1 + static_cast<int32_t>(rng() % 3));
    ASSERT_EQ(deepState(t.board.get()), before) << text;
    EXPECT_TRUE(t.recorder.calls.empty()) << text;
    EXPECT_FALSE(t.board->simulating);
  }
}

// The look-ahead also runs with fights still queued: they are put back as they were.
TEST(OpponentSnapshot, AQueuedFightSurvivesTheLookAhead) {
  TextBoard t("0:5:1:3:1 | . | 0:3:1:0:1 | .");
  t.board->placeUnit(t.cell(1), rules_test::parseUnit("0:4:2:03:0").card.get(), 0);
  t.board->resolvePlacement(t.cell(1), false);
  ASSERT_TRUE(t.board->nextEvent());
  t.setDeck(0, {{"7:3:2:0", 1}, {"5:2:1:-", 1}});
  setAllWeights(t, {1, 1, 1, 1, 1, 1});
  std::string before = deepState(t.board.get());
  ASSERT_NE(t.board->chooseMove(3), nullptr);
  EXPECT_EQ(deepState(t.board.get()), before);
}

TEST(OpponentSelection, ZeroWeightsPlayOneOfTheFirstNMoves) {
  TextBoard t("0:2:0:-:1 . # | . . .");
  t.setDeck(0, {{"0:1:0:-", 0}, {"0:1:0:-", 2}, {"0:2:0:-", 1}});
  velmarch_Deck* deck = t.board->currentDeck.get();
  // Deck entry 0 has no copies: the first moves are entry 1 on cells 1, 3 and 4.
  kivo_util_MathUtils::setSeed(1);
  velmarch_Unit* move = t.board->chooseMove(1);
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(move->card, deck->cards->at(1));
  EXPECT_EQ(move->cell, 1);
  EXPECT_EQ(move->side, 0);
  std::set<int32_t> picked;
  for (int64_t seed = 0; seed < 64; ++seed) {
    kivo_util_MathUtils::setSeed(seed);
    move = t.board->chooseMove(3);
    EXPECT_EQ(move->card, deck->cards->at(1));
    picked.insert(move->cell);
  }
  EXPECT_EQ(picked, (std::set<int32_t>{1, 3, 4}));
}

TEST(OpponentSelection, ThreeBestOfTwoLegalMovesIsAlwaysOneOfThem) {
  TextBoard t("0:2:0:-:1 . | 0:1:0:-:0 .");
  t.setDeck(0, {{"0:1:0:-", 1}});
  std::set<int32_t> picked;
  for (int64_t seed = 0; seed < 64; ++seed) {
    kivo_util_MathUtils::setSeed(seed);
    velmarch_Unit* move = t.board->chooseMove(3);
    ASSERT_NE(move, nullptr);
    picked.insert(move->cell);
  }
  EXPECT_EQ(picked, (std::set<int32_t>{1, 3}));
}

// A replacing card (type 7) is tried on every unit of either side with 1 or 2 hit points left.
TEST(OpponentSelection, AReplacerIsTriedOnWeakUnitsOfEitherSide) {
  TextBoard t("0:1/3:0:-:0 0:2/3:0:-:1 0:3:0:-:0 | 0:1/3:0:-:1 2:3:0:-:0 #");
  // Cell 3 stands at 1 + the aura's 1 = 2; the aura itself has 3.
  ASSERT_EQ(t.cell(3)->hitPoints(), 1);
  t.setDeck(0, {{"7:2:0:-", 1}});
  std::set<int32_t> picked;
  for (int64_t seed = 0; seed < 64; ++seed) {
    kivo_util_MathUtils::setSeed(seed);
    picked.insert(t.board->chooseMove(3)->cell);
  }
  EXPECT_EQ(picked, (std::set<int32_t>{0, 1, 3}));
  t.setDeck(0, {{"0:2:0:-", 1}});
  EXPECT_EQ(t.board->chooseMove(1), nullptr);  // a plain card has no cell on a full field
}

// When the side to move has nothing to place the look-ahead says so, leaving the generator
// alone, and the turn passes.
TEST(OpponentSelection, NoLegalMoveGivesNoMoveAndTheTurnPasses) {
  TextBoard t(". . | 0:1:0:-:0 .");
  t.setDeck(0, {{"0:1:0:-", 0}});
  t.setDeck(1, {{"0:1:0:-", 2}});
  kivo_util_MathUtils::setSeed(99);
  std::string before = deepState(t.board.get());
  EXPECT_EQ(t.board->chooseMove(2), nullptr);
  EXPECT_EQ(kivo_util_MathUtils::getSeed(), 99);
  EXPECT_EQ(deepState(t.board.get()), before);
  EXPECT_FALSE(t.board->canMove(0));
  EXPECT_TRUE(t.board->canMove(1));
  EXPECT_EQ(t.board->outcome(), velmarch_GameBoard::PLAYING);
  t.board->endTurn();
  ASSERT_NE(t.board->chooseMove(1), nullptr);
}

TEST(OpponentTactics, ChosenByHowFullTheFieldIsAndWhoIsAhead) {
  struct Case {
    const char* name;
    int32_t own, other, empty;  // of 20 cells
    int32_t openingPercent;
    int32_t sideToMove;
    const char* expected;
  } cases[] = {
      {"75 filled under 80: opening", 8, 7, 5, 80, 0, "opening"},
      {"80 filled at 80: no longer", 8, 8, 4, 80, 0, "behind"},
      {"0 never opens", 0, 0, 20, 0, 0, "behind"},
      {"101 always opens", 10, 10, 0, 101, 0, "opening"},
      {"6 against 6 is behind", 6, 6, 8, 0, 0, "behind"},
      {"7 against 5 is ahead", 7, 5, 8, 0, 0, "ahead"},
      {"side 1 ahead by its own units", 7, 5, 8, 0, 1, "ahead"},
      {"side 1 behind by its own units", 5, 7, 8, 0, 1, "behind"},
  };
  for (const Case& c : cases) {
    std::string text;
    for (int32_t i = 0; i < 20; ++i) {
      text += i % 5 == 0 && i ? " | " : i ? " " : "";
      text += i < c.own ? "0:1:0:-:0" : i < c.own + c.other ? "0:1:0:-:1" : ".";
    }
    TextBoard t(text);
    t.board->side = c.sideToMove;
    velmarch_AIStrategy* s = c.sideToMove == 0 ? t.level->playerStrategy.get() : t.level->opponentStrategy.get();
    s->openingPercent = c.openingPercent;
    ASSERT_EQ(t.board->countEmptyCells(), c.empty) << c.name;
    // The side to move is the one whose units are `own`.
    if (c.sideToMove == 1) {
      for (int32_t i = 0; i < 20; ++i) {
        if (t.cell(i)->card) t.cell(i)->side ^= 1;
      }
    }
    velmarch_AITactics* got = t.board->chooseTactics();
    std::string name = got == s->openingTactics.get() ? "opening" : got == s->aheadTactics.get() ? "ahead"
                       : got == s->behindTactics.get() ? "behind" : "other";
    EXPECT_EQ(name, c.expected) << c.name;
  }
}

// Hand-checked best moves (n = 1) with non-zero weights.
TEST(OpponentScoring, HandCheckedBestMoves) {
  struct Case {
    const char* name;
    const char* board;
    int32_t sideToMove;
    std::vector<std::pair<std::string, int32_t>> deck;
    std::initializer_list<int32_t> weights;  // base, health, attack, arrow, openArrow, special
    int32_t deckIndex, cell;
  } cases[] = {
      // Cell 1's north is a hole; cell 2's north is an empty cell of the field.
      {"an arrow at a hole counts for nothing", "# | . | .", 0, {{"0:1:0:0", 1}}, {0, 0, 0, 1, 0, 0}, 0, 2},
      // Open arrows: at cell 2 the arrow points at an empty cell, at cell 1 at a unit.
      {"open arrows are the empty ones", "0:1:0:-:0 | . | .", 0, {{"0:1:0:0", 1}}, {0, 0, 0, 0, 1, 0}, 0, 2},
      {"arrows at units count too", "0:1:0:-:0 | . | .", 0, {{"0:1:0:0", 1}}, {0, 0, 0, 1, -1, 0}, 0, 1},
      // Side 1 kills the unit of side 0 at cell 0 and takes it over: +1 +3 against -3 at cell 2.
      {"the side to move scores its own units", "0:3:1:-:0 | . | .", 1, {{"0:1:3:0", 1}}, {0, 1, 0, 0, 0, 0}, 0, 1},
      // Next to the health aura at cell 2 the new unit has 2 hit points.
      {"health bonuses count", ". . 2:1:0:-:0", 0, {{"0:1:1:-", 1}}, {0, 1, 0, 0, 0, 0}, 0, 1},
      {"attack bonuses count", ". . 8:1:0:-:0", 0, {{"0:1:1:-", 1}}, {0, 0, 1, 0, 0, 0}, 0, 1},
      {"special cards are worth their weight", ". .", 0, {{"0:1:1:-", 1}, {"19:1:1:-", 1}}, {0, 0, 0, 0, 0, 5}, 1, 0},
      // Placing at cell 1 draws the enemy's counter-attack: 2 damage to the newcomer.
      {"a move that costs health is avoided", "0:3:2:3:1 | . | .", 0, {{"0:3:0:-", 1}}, {0, 1, 0, 0, 0, 0}, 0, 2},
  };
  for (const Case& c : cases) {
    TextBoard t(c.board);
    t.board->side = c.sideToMove;
    t.setDeck(c.sideToMove, c.deck);
    setAllWeights(t, c.weights);
    velmarch_Unit* move = t.board->chooseMove(1);
    ASSERT_NE(move, nullptr) << c.name;
    EXPECT_EQ(move->card, t.board->currentDeck->cards->at(c.deckIndex)) << c.name;
    EXPECT_EQ(move->cell, c.cell) << c.name;
  }
}

TEST(OpponentScoring, TheBestListKeepsTheFirstLowestOverwritten) {
  TextBoard t(".");
  for (int32_t k = 0; k < 3; ++k) (*t.board->candidates)[3 * k] = INT32_MIN;
  EXPECT_EQ(t.board->insertCandidate(3, 5, 0, 0), INT32_MIN);
  EXPECT_EQ(t.board->insertCandidate(3, 7, 0, 1), INT32_MIN);
  EXPECT_EQ(t.board->insertCandidate(3, 6, 0, 2), 5);
  EXPECT_EQ(t.board->insertCandidate(3, 9, 1, 3), 6);  // replaces the 5 in slot 0
  EXPECT_EQ((*t.board->candidates)[0], 9);
  EXPECT_EQ((*t.board->candidates)[2], 3);
}

}  // namespace
