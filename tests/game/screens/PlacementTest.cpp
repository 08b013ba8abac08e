// Touches on the board and the hand during the player's turn: tentative placements, the card
// panel, replacements, the hint, confirming and bonus placements; and the cell under a point.

#include <functional>

#include "PlayHarness.h"

namespace {

using namespace play_test;

// Five cells in a row; the player holds every kind of card, the computer walls.
const char* const ROW =
    "deck.player: {class: Deck, entries: [[soldier, 3], [replacer, 2], [twin, 2], [caller19, 1], [caller20, 1]]}\n"
    "deck.computer: {class: Deck, entries: [[wall, 5]]}\n"
    "row: {class: Level, mode: 0, width: 5, height: 1, boardOffsetY: 300, playerStrategy: plan,"
    " opponentStrategy: plan, playerDeck: deck.player, opponentDeck: deck.computer, layout: [[0, 0, 0, 0, 0]]}\n"
    "full: {class: Level, mode: 3, width: 2, height: 1, boardOffsetY: 300, playerStrategy: plan,"
    " opponentStrategy: plan, playerDeck: deck.player, opponentDeck: deck.computer, layout: [[0, 0]]}\n";

enum Hand { SOLDIER = 0, REPLACER = 1, TWIN = 2, CALLER19 = 3, CALLER20 = 4 };

class Placement : public PlayHarness {
 protected:
  velmarch_Game* begin(const char* level = "row") {
    loadDatums(ROW);
    velmarch_Game* g = startGame(level);
    frames(31);
    EXPECT_EQ(g->phase, velmarch_Game::WAITING);
    takeSounds();
    return g;
  }
  velmarch_Game* g() { return velmarch_Game::instance.get(); }
  velmarch_Unit* at(int32_t i) { return (*g()->cells)[i].get(); }
  void tapCell(int32_t i) {
    velmarch_Unit* u = at(i);
    tap(u->x + g()->boardX - g()->scrollX, u->y + g()->boardY - g()->scrollY);
  }
  void select(int32_t card) { tap(91 + 143 * card - g()->handScroll, H - 76); }
  // Puts a unit of the card on cell i as if it had been there.
  void put(int32_t i, const char* card, int32_t side, int32_t hp) {
    g()->board->placeUnit(at(i), get<velmarch_Card>(card).get(), side);
    at(i)->health = hp;
  }
  std::string cardOn(int32_t i) { return at(i)->card ? at(i)->card->name->toUtf8() : "-"; }
  // Whose turn it is and in what phase, the board's turn, the player's deck and every cell.
  std::string state() {
    std::string s = "phase " + std::to_string(g()->phase) + " side " + std::to_string(g()->currentSide) + " turn " +
                    std::to_string(g()->board->turn) + " bonus " + std::to_string(g()->bonusPlacement) + " deck";
    for (int32_t n : *(*g()->board->decks)[0]->counts) s += " " + std::to_string(n);
    for (int32_t i = 0; i < 5; ++i) {
      s += " | " + cardOn(i) + " " + std::to_string(at(i)->side) + " " + std::to_string(at(i)->health);
    }
    return s;
  }
};

TEST_F(Placement, TapsOnTheBoardPlaceTentativelyOrOpenThePanel) {
  struct Row {
    const char* what;
    int32_t first;         // a tentative placement made first on cell 2 with this hand card (-1 none)
    const char* occupant;  // what stands on cell 2 before that ("" empty)
    int32_t occupantSide, occupantHp;
    int32_t selected;      // the hand card selected for the tap (-1 none)
    std::string placed;    // the card on cell 2 after the tap
    bool panel;
    std::vector<int32_t> sounds;
    bool confirm;
  } rows[] = {
      {"a card on an empty cell", -1, "", 0, 0, SOLDIER, "Soldier", false, {182}, true},
      {"no card selected", -1, "", 0, 0, -1, "-", false, {}, false},
      {"a card on an enemy", -1, "wall", 1, 5, SOLDIER, "Wall", true, {174}, false},
      {"a replacer on an enemy with 1", -1, "wall", 1, 1, REPLACER, "Replacer", false, {182}, true},
      {"a replacer on an enemy with 2", -1, "wall", 1, 2, REPLACER, "Replacer", false, {182}, true},
      {"a replacer on an enemy with 3", -1, "wall", 1, 3, REPLACER, "Wall", true, {174}, false},
      {"a replacer on an own unit with 2", -1, "wall", 0, 2, REPLACER, "Replacer", false, {182}, true},
      {"the tentative cell again, same card", SOLDIER, "", 0, 0, SOLDIER, "Soldier", true, {174}, true},
      {"the tentative cell again, another card", SOLDIER, "", 0, 0, TWIN, "Twin", false, {182}, true},
      // Another card onto a replacer's tentative cell over an enemy: the replacer stays.
      {"over an enemy's replacement", REPLACER, "wall", 1, 1, SOLDIER, "Replacer", true, {174}, true},
      // Over an own weakened unit the other card would land on that unit: the unit comes back
      // and nothing is placed.
      {"over an own unit's replacement", REPLACER, "wall", 0, 1, SOLDIER, "Wall", true, {174}, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    velmarch_Game* game = begin();
    if (*r.occupant) put(2, r.occupant, r.occupantSide, r.occupantHp);
    if (r.first >= 0) {
      select(r.first);
      tapCell(2);
      if (r.first == SOLDIER) {
        ASSERT_EQ(cardOn(2), "Soldier");
      }
      takeSounds();
    }
    if (r.selected >= 0 && r.selected != r.first) {
      select(r.selected);
    } else if (r.selected < 0) {
      game->selectedCard = nullptr;
    }
    takeSounds();
    game->hideCardPanel();
    tapCell(2);
    EXPECT_EQ(cardOn(2), r.placed);
    EXPECT_EQ(game->cardPanelShown, r.panel);
    EXPECT_EQ(takeSounds(), r.sounds);
    EXPECT_EQ(game->confirmShown, r.confirm);
    EXPECT_EQ(game->previewCell, r.confirm ? 2 : -1);
    if (r.placed == "Wall") {
      EXPECT_EQ(at(2)->health, r.occupantHp);
    }
    TearDown();
    SetUp();
  }
}

TEST_F(Placement, HandTapsSelectThenOpenThePanelAndAnEmptyHandDoesNothing) {
  velmarch_Game* game = begin();
  select(TWIN);
  EXPECT_EQ(game->selectedCard, get<velmarch_Card>("twin"));
  EXPECT_FALSE(game->cardPanelShown);
  select(TWIN);
  EXPECT_TRUE(game->cardPanelShown);
  EXPECT_EQ(game->panelUnit->card, get<velmarch_Card>("twin"));
  EXPECT_EQ(game->areas->find(10, 100), velmarch_Game::AREA_PANEL);
  select(SOLDIER);  // the open panel follows the selection
  EXPECT_EQ(game->panelUnit->card, get<velmarch_Card>("soldier"));
  EXPECT_EQ(takeSounds(), (std::vector<int32_t>{175, 175, 175}));
  tap(10, 100);  // a tap on the panel closes it
  EXPECT_FALSE(game->cardPanelShown);
  EXPECT_NE(game->areas->find(10, 100), velmarch_Game::AREA_PANEL);
  // A deck of no entries is valid data: tapping its hand selects nothing.
  game->hand = new velmarch_Deck();
  game->hand->cards = Array<velmarch_Card__ref>::make(0);
  game->hand->counts = Array<int32_t>::make(0);
  game->selectedCard = nullptr;
  select(0);
  EXPECT_EQ(game->selectedCard, nullptr);
  EXPECT_EQ(takeSounds(), std::vector<int32_t>{});
}

TEST_F(Placement, TheHintSuggestsOnTheBoardWithoutTheTentativeUnit) {
  velmarch_Game* game = begin();
  game->level->hintEnabled = true;
  select(SOLDIER);
  tapCell(0);
  ASSERT_EQ(game->previewCell, 0);
  tap(W / 2, 10);  // the hint button is not shown yet
  EXPECT_EQ(game->previewCell, 0);
  frames(91);
  ASSERT_LT(game->hintTime, velmarch_Game::currentFrame);
  takeSounds();
  tap(W / 2, 10);
  EXPECT_EQ(takeSounds(), (std::vector<int32_t>{174}));
  ASSERT_GE(game->previewCell, 0);
  EXPECT_TRUE(game->confirmShown);
  EXPECT_EQ(at(game->previewCell)->card, game->selectedCard);
  // Only the suggestion stands on the board: the earlier tentative unit is gone.
  int units = 0;
  for (int32_t i = 0; i < 5; ++i) units += at(i)->card ? 1 : 0;
  EXPECT_EQ(units, 1);
  // Tapping the suggestion again with its card selected opens the panel, as for any tentative unit.
  game->hideCardPanel();
  tapCell(game->previewCell);  // same card: the panel
  EXPECT_TRUE(game->cardPanelShown);
}

TEST_F(Placement, ConfirmingAPlacementMayGrantABonusPlacement) {
  struct Row {
    const char* what;
    const char* level;
    int32_t card;
    int32_t twinsLeft;   // copies of card 9 in the deck before confirming
    bool alreadyBonus;
    int32_t side;        // whose turn (side 1 only on the two-player field, or the computer)
    int32_t phase;
    std::string hand;    // the one card of a bonus hand ("" when none)
  } rows[] = {
      {"a twin with another twin left", "row", TWIN, 2, false, 0, velmarch_Game::WAITING, "Twin"},
      {"the last twin", "row", TWIN, 1, false, 0, velmarch_Game::PLACED, ""},
      {"a caller of type 19", "row", CALLER19, 2, false, 0, velmarch_Game::WAITING, "Scout"},
      {"a caller of type 20", "row", CALLER20, 2, false, 0, velmarch_Game::WAITING, "Guard"},
      {"a plain card", "row", SOLDIER, 2, false, 0, velmarch_Game::PLACED, ""},
      {"a bonus placement grants no other", "row", TWIN, 2, true, 0, velmarch_Game::PLACED, ""},
      {"a caller that fills the field", "full", CALLER19, 2, false, 0, velmarch_Game::PLACED, ""},
      {"the computer's twin: it places again at once", "row", TWIN, 2, false, 1, velmarch_Game::COMPUTER_PLACED, "Twin"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    velmarch_Game* game = begin(r.level);
    if (std::string(r.level) == "full") put(1, "wall", 1, 5);
    (*game->hand->counts)[TWIN] = r.twinsLeft;
    velmarch_Card__ref card = (*game->hand->cards)[r.card];
    game->selectedCard = card;
    game->bonusPlacement = r.alreadyBonus;
    if (r.side == 1) {
      game->currentSide = 1;
      game->board->side = 1;
    }
    game->board->placeUnit(at(0), card.get(), r.side);
    game->previewCell = 0;
    game->commitPlacement(at(0));
    EXPECT_EQ(game->phase, r.phase);
    EXPECT_EQ(game->bonusPlacement, !r.hand.empty());
    if (!r.hand.empty()) {
      ASSERT_EQ(game->hand->cards->length, 1);
      EXPECT_EQ((*game->hand->cards)[0]->name->toUtf8(), r.hand);
      EXPECT_EQ(game->selectedCard, (*game->hand->cards)[0]);
      EXPECT_EQ(game->confirmShown, r.side == 0);
    }
    TearDown();
    SetUp();
  }
}

// With nothing placed tentatively a tap where the confirm button shows passes no turn and
// changes nothing: at the start of a turn, with a card chosen, with the card panel open, and
// after a tentative placement was taken back.
TEST_F(Placement, ConfirmWithoutATentativePlacementChangesNothing) {
  struct Row {
    const char* what;
    std::function<void()> before;
  } rows[] = {
      {"the start of a turn", [] {}},
      {"a card chosen", [this] { select(SOLDIER); }},
      {"the card panel open", [this] {
         select(TWIN);
         select(TWIN);
         EXPECT_TRUE(g()->cardPanelShown);
       }},
      // The replacer's tentative unit goes when the soldier cannot take the cell: the wall is back.
      {"a tentative placement taken back", [this] {
         put(2, "wall", 0, 1);
         select(REPLACER);
         tapCell(2);
         EXPECT_EQ(cardOn(2), "Replacer");
         select(SOLDIER);
         tapCell(2);
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    velmarch_Game* game = begin();
    r.before();
    ASSERT_EQ(game->previewCell, -1);
    takeSounds();
    const std::string before = state();
    tap(W - 20, 15);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(takeSounds(), std::vector<int32_t>{});
    frames(60);
    EXPECT_EQ(state(), before);
    // The same tap with a card placed tentatively confirms it.
    game->hideCardPanel();
    game->selectedCard = (*game->hand->cards)[SOLDIER];
    tapCell(0);
    ASSERT_EQ(game->previewCell, 0);
    tap(W - 20, 15);
    EXPECT_EQ(game->phase, velmarch_Game::PLACED);
    TearDown();
    SetUp();
  }
}

TEST_F(Placement, ConfirmingABonusPlacementWithNothingPlacedPasses) {
  velmarch_Game* game = begin();
  select(TWIN);
  tapCell(0);
  tap(W - 20, 15);
  ASSERT_TRUE(game->bonusPlacement);
  ASSERT_EQ(game->phase, velmarch_Game::WAITING);
  EXPECT_EQ(takeSounds(), (std::vector<int32_t>{175, 182, 186}));
  tap(W - 20, 15);
  EXPECT_EQ(game->phase, velmarch_Game::PLACED);
  EXPECT_FALSE(game->bonusPlacement);
}

TEST_F(Placement, TheCellUnderAPointRoundsToTheNearestHex) {
  loadDatums(
      "six.soldiers: {class: Deck, entries: [[soldier, 6]]}\n"
      "six.walls: {class: Deck, entries: [[wall, 6]]}\n"
      "grid: {class: Level, width: 4, height: 3, playerStrategy: plan, opponentStrategy: plan, playerDeck: six.soldiers,"
      " opponentDeck: six.walls, layout: [[0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0]]}\n");
  velmarch_Game* game = startGame("grid");
  for (int32_t i = 0; i < 12; ++i) {
    const int32_t column = i % 4, row = i / 4;
    const int32_t cx = 116 * column, cy = 128 * row + 64 * (column % 2);
    SCOPED_TRACE(i);
    EXPECT_EQ(game->cellAt(cx, cy), i);
    // Just inside the hexagon's edges: top, bottom, left and right points.
    EXPECT_EQ(game->cellAt(cx, cy - 63), i);
    EXPECT_EQ(game->cellAt(cx, cy + 63), i);
    EXPECT_EQ(game->cellAt(cx - 56, cy), i);
    EXPECT_EQ(game->cellAt(cx + 56, cy), i);
  }
  const struct {
    int32_t x, y, cell;
  } outside[] = {
      {0, -128, -1},       // the hex above row 0 (truncating division would give row 0)
      {0, -70, -1},        // just above cell 0
      {-116, 0, -1},       // the column left of the first
      {-80, 0, -1},        // past cell 0's left corner
      {116 * 4, 0, -1},    // right of the last column
      {0, 128 * 3, -1},    // below the last row
      {116, -4, -1},       // just above an odd column's first cell
      {116, 4, 1},         // just inside its top edge
  };
  for (const auto& o : outside) EXPECT_EQ(game->cellAt(o.x, o.y), o.cell) << o.x << ", " << o.y;
  // A tap above the field places nothing.
  frames(31);
  game->selectedCard = get<velmarch_Card>("soldier");
  tap(game->boardX - game->scrollX, game->boardY - game->scrollY - 128);
  EXPECT_EQ(takeSounds(), std::vector<int32_t>{});
}

}  // namespace
