// The field: geometry, set-up from a level, outcome, turns and the dimmed arrows.

#include <gtest/gtest.h>

#include "TextBoard.h"
#include "support/Expect.h"

namespace {

using rules_test::TextBoard;

// Lists what neighbours() finds as "cell:direction" pairs. A hexagon has at most six neighbours,
// hence the two parallel arrays of six; the entries from n on are not filled in and must not be
// read.
std::string neighbourList(TextBoard& t, int32_t cell, bool occupiedOnly) {
  ArrayRef<int32_t> cells = Array<int32_t>::make(6), dirs = Array<int32_t>::make(6);
  int32_t n = t.board->neighbours(t.cell(cell), cells.get(), dirs.get(), occupiedOnly);
  std::string s;
  for (int32_t k = 0; k < n; ++k) s += (k ? " " : "") + std::to_string((*cells)[k]) + ":" + std::to_string((*dirs)[k]);
  return s;
}

// Cells are numbered row by row, y * width + x. Directions run clockwise from north: 0 N, 1 NE, 2
// SE, 3 S, 4 SW, 5 NW. The expected strings also fix this order, so a change in the order of the
// search fails here even if the same cells are found.
TEST(BoardGeometry, NeighboursInDirectionOrder) {
  struct Case {
    const char* board;
    int32_t cell;
    bool occupiedOnly;
    const char* expected;  // cell:direction
  } cases[] = {
      {". . . | . . .", 3, false, "0:0 1:1 4:2"},           // NE of (0, 1) is (1, 0)
      {". . . | . . .", 4, false, "1:0 5:1 3:5"},           // NE of (1, 1) is (2, 1)
      {". . . | . . .", 0, false, "1:2 3:3"},               // a corner
      {". . . | . . .", 2, false, "5:3 1:4"},
      {". . . | . . .", 1, false, "2:1 5:2 4:3 3:4 0:5"},   // an odd column reaches both rows
      {"# . . | . . .", 1, false, "2:1 5:2 4:3 3:4"},       // never a hole
      {"0:1:0:-:0 . . | . . 0:1:0:-:1", 1, true, "5:2 0:5"},
      {". . . | . . . | . . .", 4, false, "1:0 5:1 8:2 7:3 6:4 3:5"},
      {".", 0, false, ""},
  };
  for (const Case& c : cases) {
    TextBoard t(c.board);
    EXPECT_EQ(neighbourList(t, c.cell, c.occupiedOnly), c.expected) << c.board << " cell " << c.cell;
  }
}

// Columns are 116 apart and rows 128, with odd columns 64 lower. Cell 4 is column 1, row 1: x =
// 116, y = 128 + 64 = 192.
TEST(BoardGeometry, OddColumnsSitHalfACellLower) {
  TextBoard t(". . . | . . .");
  const int32_t expected[][2] = {{0, 0}, {116, 64}, {232, 0}, {0, 128}, {116, 192}, {232, 128}};
  for (int32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(t.cell(i)->x, expected[i][0]) << i;
    EXPECT_EQ(t.cell(i)->y, expected[i][1]) << i;
  }
  // A cell does not count as its own neighbour.
  EXPECT_TRUE(t.board->isNeighbour(t.cell(3), t.cell(3)) == false);
}

// keyCards names datum ids; the cases put the key card at index 0 of a small loaded table.
TEST(BoardOutcome, DecidedOnAFullFieldFromSide0sShare) {
  // Each a is a unit of side 0 and each b one of side 1: six of ten cells, a share of 60 percent.
  // In the expected column 0 means the game goes on, 1 that side 0 wins and 2 that it loses.
  const char* six4 = "a a a a a | a b b b b";
  struct Case {
    const char* name;
    const char* board;
    int32_t winPercent;
    bool keyOnSide1, keyOnSide0;
    bool deck0, deck1;
    int32_t expected;
  } cases[] = {
      {"60 of 100 at 60 wins", six4, 60, false, false, true, true, 1},
      {"60 of 100 at 61 loses", six4, 61, false, false, true, true, 2},
      {"a key card on side 1 loses", six4, 60, true, false, true, true, 2},
      {"a key card on side 0 is no matter", six4, 60, false, true, true, true, 1},
      {"an empty cell goes on", "a a a a a | a b b b .", 0, false, false, true, true, 0},
      {"an empty cell goes on while one side can place", "a a a a a | a b b b .", 0, false, false, false, true, 0},
      {"nobody can place: decided as full", "a a a a a | a b b b .", 60, false, false, false, false, 1},
      {"nobody can place and no unit stands: side 0 holds nothing", ". .", 50, false, false, false, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.board;
    // The letters first become one-character marks, then each mark grows into a unit's text ending
    // in its side. Blanks, bars, dots and holes pass through both steps unchanged.
    for (char& ch : text) ch = ch == 'a' ? '\x01' : ch == 'b' ? '\x02' : ch;
    std::string expanded;
    for (char ch : text) expanded += ch == '\x01' ? "0:1:0:-:0" : ch == '\x02' ? "0:1:0:-:1" : std::string(1, ch);
    TextBoard t(expanded);
    velmarch_Card__ref key = rules_test::parseUnit("0:1:0:-").card;
    kivo_Datum::table = Array<kivo_Datum__ref>::of({key});
    t.level->winPercent = c.winPercent;
    t.level->keyCards = Array<int16_t>::of({0});
    // Cell 6 already belongs to side 1 and cell 0 to side 0, so setting the key card there leaves
    // the 60 percent share as it was and the key card alone decides the case.
    if (c.keyOnSide1) t.board->placeUnit(t.cell(6), key.get(), 1);
    if (c.keyOnSide0) t.board->placeUnit(t.cell(0), key.get(), 0);
    // A count of 0 keeps the card in the deck's list with no copy left, which makes that side
    // unable to place.
    t.setDeck(0, {{"0:1:0:-", c.deck0 ? 1 : 0}});
    t.setDeck(1, {{"0:1:0:-", c.deck1 ? 1 : 0}});
    EXPECT_EQ(t.board->outcome(), c.expected);
    // The table is shared by all datums, so it is cleared before the next case builds its own.
    kivo_Datum::table = nullptr;
  }
}

// The result has bit 1 << direction set for a dimmed arrow: 63 is all six. An empty north-east
// cell clears bit 2, giving 61; an enemy placed this turn to the south-east clears bit 4, giving
// 59.
TEST(BoardArrows, DimmedWhereTheArrowHasNothingLeftToDo) {
  // The unit at cell 1; its north leads off the field. Turn 1.
  struct Case {
    const char* name;
    const char* board;
    int32_t expected;
  } cases[] = {
      {"surrounded by allies", "a a a | a a a", 63},
      {"an empty cell north-east", "a a . | a a a", 61},
      {"an enemy placed this turn south-east", "a a a | a a e@1", 59},
      {"an enemy placed earlier", "a a a | a a e", 63},
      {"a hole north-west stays dimmed", "# a a | a a a", 63},
  };
  for (const Case& c : cases) {
    std::string s;
    // Other characters are copied as they stand, so "e@1" becomes "0:1:0:-:1@1", an enemy placed
    // on turn 1.
    for (const char* p = c.board; *p; ++p) {
      s += *p == 'a' ? "0:1:0:-:0" : *p == 'e' ? "0:1:0:-:1" : std::string(1, *p);
    }
    TextBoard t(s);
    EXPECT_EQ(t.board->inactiveArrows(t.cell(1)), c.expected) << c.name;
  }
  // The enemy to the south-east is an old one, which alone would dim the arrow; the unit's own
  // placement this turn keeps bit 4 clear.
  TextBoard fresh("0:1:0:-:0 0:1:0:-:0@1 . | . . 0:1:0:-:1");
  EXPECT_EQ(fresh.board->inactiveArrows(fresh.cell(1)) & 4, 0);  // the unit itself was placed this turn
}

// Installs a catalogue of two cards as the global one for the length of a test. It has to be
// declared before the first levelOf() or setupLevel() call, since levelOf() reads its cards
// through the static instance.
struct Catalogue {
  Catalogue() {
    bestiary = new velmarch_Bestiary();
    bestiary->cards = Array<velmarch_Card__ref>::of({rules_test::parseUnit("0:3:1:-").card, rules_test::parseUnit("6:4:2:-").card});
    velmarch_Bestiary::instance = bestiary;
  }
  ~Catalogue() { velmarch_Bestiary::instance = nullptr; }
  velmarch_Bestiary__ref bestiary;
};

// Makes a level with the player holding three copies of card 0 and the opponent two. The layout is
// not checked against w * h, so that faulty levels can be built too. Both sides share one strategy
// object and one card list, while the counts are separate.
velmarch_Level__ref levelOf(int32_t w, int32_t h, std::initializer_list<int8_t> layout, int32_t firstSide = 0) {
  velmarch_Level__ref l = new velmarch_Level();
  l->width = w;
  l->height = h;
  l->layout = Array<int8_t>::of(layout);
  l->firstSide = firstSide;
  l->playerDeck = new velmarch_Deck();
  l->playerDeck->cards = Array<velmarch_Card__ref>::of({velmarch_Bestiary::instance->cards->at(0)});
  l->playerDeck->counts = Array<int32_t>::of({3});
  l->opponentDeck = new velmarch_Deck();
  l->opponentDeck->cards = l->playerDeck->cards;
  l->opponentDeck->counts = Array<int32_t>::of({2});
  l->playerStrategy = l->opponentStrategy = new velmarch_AIStrategy();
  l->keyCards = Array<int16_t>::make(0);
  return l;
}

TEST(BoardSetup, LayoutCodesPlaceCatalogueCardsAndTheFirstTurnGoesToTheFirstSide) {
  Catalogue catalogue;
  velmarch_GameBoard__ref board = new velmarch_GameBoard();
  // Code 0 is an empty cell and -1 a hole. From 2 up, code - 2 holds the card times two plus the
  // side: 5 gives 3, which is card 1 for side 1. With two cards the highest code is 5.
  velmarch_Level__ref level = levelOf(2, 2, {2, 5, -1, 0}, 1);
  board->setupLevel(level.get());
  velmarch_Unit* c0 = board->cells->at(0).get();
  velmarch_Unit* c1 = board->cells->at(1).get();
  EXPECT_EQ(c0->card, catalogue.bestiary->cards->at(0));
  EXPECT_EQ(c0->side, 0);
  EXPECT_EQ(c1->card, catalogue.bestiary->cards->at(1));
  EXPECT_EQ(c1->side, 1);
  EXPECT_EQ(c1->health, 4);
  EXPECT_EQ(board->cells->at(2)->cell, -1);
  // The hole is left out: four positions, three cells, and one of those is empty.
  EXPECT_EQ(board->cellCount, 3);
  EXPECT_EQ(board->countEmptyCells(), 1);
  EXPECT_EQ(board->turn, 0);
  EXPECT_EQ(board->side, 0);  // inverted until the first endTurn
  board->endTurn();
  EXPECT_EQ(board->turn, 1);
  EXPECT_EQ(board->side, 1);  // firstSide 1: the computer moves first
  EXPECT_EQ(board->currentDeck, board->decks->at(1));
  // The board plays from copies that share the card list.
  EXPECT_EQ(board->decks->at(1)->cards, level->opponentDeck->cards);
  // Taking a card lowers the board's count from 2 to 1 and leaves the level's at 2, so the same
  // level can be set up again with a full deck.
  board->removeFromDeck(1, level->opponentDeck->cards->at(0).get());
  EXPECT_EQ(board->decks->at(1)->counts->at(0), 1);
  EXPECT_EQ(level->opponentDeck->counts->at(0), 2);
}

// A good level is set up first, to give each refused one a known state to leave intact. Some
// faults come after a valid first code, as in {0, 6}, so the whole layout has to be checked before
// any cell is written.
TEST(BoardSetup, BadFieldsAreRefusedAndChangeNothing) {
  Catalogue catalogue;
  velmarch_GameBoard__ref board = new velmarch_GameBoard();
  velmarch_Level__ref good = levelOf(2, 1, {2, 0});
  board->setupLevel(good.get());
  struct Case {
    const char* name;
    velmarch_Level__ref level;
  } cases[] = {
      {"no columns", levelOf(0, 1, {0})},
      {"a short layout", levelOf(2, 2, {0, 0, 0})},
      {"code 1", levelOf(2, 1, {1, 0})},
      {"a code past the catalogue", levelOf(2, 1, {0, 6})},
      {"a code below -1", levelOf(2, 1, {-2, 0})},
      {"a first side of 2", levelOf(2, 1, {0, 0}, 2)},
  };
  for (const Case& c : cases) {
    KV_EXPECT_THROW(board->setupLevel(c.level.get()), lang_IllegalArgumentException);
    EXPECT_EQ(board->level, good) << c.name;
    EXPECT_EQ(board->width, 2) << c.name;
    EXPECT_EQ(board->cells->at(0)->card, catalogue.bestiary->cards->at(0)) << c.name;
  }
}

// A second, smaller stage reuses the larger cell array; the records past its field are stale
// and no count, test or move ever looks at them.
TEST(BoardSetup, ASmallerStageAfterALargerOneIgnoresTheRecordsBeyondIt) {
  Catalogue catalogue;
  velmarch_GameBoard__ref board = new velmarch_GameBoard();
  std::initializer_list<int8_t> full = {2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3};
  velmarch_Level__ref big = levelOf(5, 4, full);
  board->setupLevel(big.get());
  EXPECT_TRUE(board->isFull());
  // Held to show below that the second set-up keeps the very same array and does not make a new
  // one.
  ArrayRef<velmarch_Unit__ref> records = board->cells;
  velmarch_Level__ref small = levelOf(3, 2, {0, 0, 0, 0, 0, -1});
  board->setupLevel(small.get());
  EXPECT_EQ(board->cells, records);
  EXPECT_NE(board->cells->at(19)->card, nullptr);  // stale, never visited
  EXPECT_EQ(board->countUnits(0) + board->countUnits(1), 0);
  // Three by two makes six positions, less the hole at the end.
  EXPECT_EQ(board->countCells(), 5);
  EXPECT_EQ(board->cellCount, 5);
  EXPECT_FALSE(board->isFull());
  // No turn has begun after setupLevel(); this call starts the first one, so that chooseMove() has
  // a side to move for.
  board->endTurn();
  velmarch_Unit* move = board->chooseMove(1);
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(move->cell, 0);
  // Sides alternate over the five open cells: side 0 gets cells 0, 2 and 4, side 1 gets 1 and 3.
  // The hole at 5 does not keep the field from being full, and three of five units are enough for
  // side 0 to win.
  for (int32_t i = 0; i < 5; ++i) board->placeUnit(board->cells->at(i).get(), catalogue.bestiary->cards->at(0).get(), i % 2);
  EXPECT_TRUE(board->isFull());
  EXPECT_EQ(board->countUnits(0), 3);
  EXPECT_EQ(board->outcome(), velmarch_GameBoard::WON);
  // Starts at 6 because record 5 is the smaller stage's hole and now holds -1. The later records
  // still carry their own index from the larger stage.
  for (int32_t i = 6; i < 20; ++i) EXPECT_EQ(board->cells->at(i)->cell, i);  // untouched
}

// What counts is the bits set after and not before. From 8192 to 8192 | 2048 the gain is 2048
// alone, so one buff is shown and the effect already held is not announced again; losing a bit
// shows nothing.
TEST(BoardNotifications, OnlyNewlyGainedHelpfulOrHarmfulBitsAreShown) {
  TextBoard t(".");
  struct Case {
    int32_t before, after;
    std::vector<std::string> calls;
  } cases[] = {
      {0, 0, {}},
      {0, 4, {"buff 0"}},
      {4, 4, {}},
      {4, 0, {}},
      {0, 2, {}},                          // first strike is no buff
      {0, 8192 | 32, {"buff 0", "debuff 0"}},  // buff first
      {0, 1 << 14, {}},                    // bits 14 and up are ignored
      {8192, 8192 | 2048, {"buff 0"}},
  };
  for (const Case& c : cases) {
    // All cases share one board and recorder, so the calls of the case before must be dropped
    // first.
    t.recorder.calls.clear();
    t.board->notifyStatusChange(t.cell(0), c.before, c.after);
    EXPECT_EQ(t.recorder.calls, c.calls) << c.before << " -> " << c.after;
  }
}

}  // namespace
