// The fight rules, one placement per row: the board before, the unit placed, the events and
// notifications in order, and the units afterwards.

#include <gtest/gtest.h>

#include <map>

#include "TextBoard.h"

namespace {

using rules_test::TextBoard;

// A unit is written type:health:attack:arrows:side. Health may be left/full, arrows are direction
// digits or "-" for none, "@" gives the turn of placing and "!" marks a unit that vanishes on
// death. So 0:2/4:0:-:1 is a unit of side 1 with 2 of 4 health, no attack and no arrows.
struct Row {
  const char* name;
  // Cells are parted by spaces and rows by "|"; "." is an empty cell and "#" a hole.
  const char* board;
  // Compared with a unit's "@" turn, this decides rules that depend on age: a wall placed at @0 no
  // longer blocks on turn 1.
  int32_t turn;
  // Cells are numbered from 0 along each row and then on to the next, holes included.
  int32_t cell;
  const char* placed;
  // Order matters, since the whole list is compared. "2>1 d0 f1" is cell 2 hitting cell 1 along
  // direction 0 with event flags 1; "skip" marks a queued attack dropped because its attacker fell
  // first.
  std::vector<std::string> trace;
  // Cells left out are not compared, so a row lists just those its rule is about; "." expects an
  // empty cell.
  std::map<int32_t, std::string> after;
};

// Health in the expected states follows from the hits. A unit of 3 struck for 2 has 1 left, and
// the next 2 captures it, so it stands on side 1 with its full 3 again. The finisher's attack of 1
// becomes 2 against a unit at 2/4, which is enough to capture it, and it returns with 4. In the
// last two rows the newcomer has 9: a counter-attack of 2 plus the aura's 1 leaves 6, while
// without the aura it leaves 7.
const Row ROWS[] = {
    {"attack 3 on an armoured unit does 2", "6:5:0:-:1 | .", 1, 1, "0:3:3:0:0",
     {"1>0 d0 f0", "buff 0"}, {{0, "1 hp3+0 at0 st0 bl0"}}},
    {"attack 1 on an armoured unit does nothing and blocks nothing", "6:5:0:-:1 | .", 1, 1, "0:3:1:0:0",
     {"1>0 d0 f0", "buff 0"}, {{0, "1 hp5+0 at0 st0 bl0"}}},
    {"a directional blocker stops what comes from where its arrows point", ". | 14:5:1:0:1", 1, 0, "0:5:2:3:0",
     {"1>0 d0 f1", "0>1 d3 f0", "buff 1"}, {{0, "0 hp4+0 at2 st0 bl0"}, {1, "1 hp5+0 at1 st0 bl1"}}},
    {"a directional blocker struck from behind takes the damage", "14:5:1:0:1 | .", 1, 1, "0:3:2:0:0",
     {"1>0 d0 f0"}, {{0, "1 hp3+0 at1 st0 bl0"}}},
    {"a shield wall blocks every counter-attack in its own turn", "0:3:2:3:1 | . | 0:3:2:0:1", 1, 1, "4:3:0:-:0",
     {"0>1 d3 f1", "buff 1", "2>1 d0 f1", "buff 1"}, {{1, "0 hp3+0 at0 st0 bl2"}}},
    {"a shield wall placed earlier takes damage", ". | 4:3:0:-:0@0", 1, 0, "0:3:2:3:1",
     {"0>1 d3 f1"}, {{1, "0 hp1+0 at0 st0 bl0"}}},
    {"a newcomer killed by the first counter-attack makes none of its attacks", "0:5:3:3:1 | .", 1, 1, "0:3:2:0:0",
     {"0>1 d3 f1", "captured 1", "skip 1>0 d0 f0"}, {{0, "1 hp5+0 at3 st0 bl0"}, {1, "1 hp3+0 at2 st0 bl0"}}},
    {"the second first striker strikes first too", "0:5:1:3:1 | .", 1, 1, "10:3:2:0:0",
     {"1>0 d0 f2", "debuff 0", "0>1 d3 f1"}, {{1, "0 hp2+0 at2 st1024 bl0"}}},
    {"a first striker attacks before the counter-attacks, and its target is shown weakened", "0:5:1:3:1 | .", 1, 1,
     "1:3:2:0:0", {"1>0 d0 f2", "debuff 0", "0>1 d3 f1"}, {{0, "1 hp3+0 at1 st0 bl0"}, {1, "0 hp2+0 at2 st2 bl0"}}},
    {"two hits of 2 kill a unit of 3 on the second, which stands again for the other side",
     "0:3:2:3:1 | . | 0:3:2:0:1", 1, 1, "0:3:0:-:0", {"0>1 d3 f1", "2>1 d0 f1", "captured 1"},
     {{1, "1 hp3+0 at0 st0 bl0"}}},
    {"a unit that vanishes on death leaves its cell empty", "0:3:2:3:1 | . | 0:3:2:0:1", 1, 1, "0:3:0:-:0!",
     {"0>1 d3 f1", "2>1 d0 f1", "captured 1"}, {{1, "."}}},
    {"a converter takes an adjacent convertible without arrows, keeping its wounds", "22:4/5:1:-:1 | .", 1, 1,
     "18:3:1:-:0", {"1>0 d0 f4", "captured 0"}, {{0, "0 hp4+0 at1 st0 bl0"}, {1, "0 hp3+0 at1 st262144 bl0"}}},
    {"two health auras give one point", "2:2:0:-:0 . 2:2:0:-:0", 1, 1, "0:3:1:-:0", {"buff 1"},
     {{1, "0 hp3+1 at1 st4 bl0"}}},
    {"a pack unit with two pack allies gains 2", "11:2:1:-:0 . 11:2:1:-:0 | . . .", 1, 1, "11:2:1:-:0",
     {"buff 0", "buff 1", "buff 2"}, {{0, "0 hp2+0 at2 st2048 bl0"}, {1, "0 hp2+0 at3 st2048 bl0"}}},
    {"a pack unit with three pack allies still gains 2", "11:2:1:-:0 . 11:2:1:-:0 | . 11:2:1:-:0 .", 1, 1,
     "11:2:1:-:0", {"buff 0", "buff 1", "buff 2", "buff 4"}, {{1, "0 hp2+0 at3 st2048 bl0"}}},
    {"a weakener leaves attack 1 as it is", "13:3:0:-:1 | .", 1, 1, "0:3:1:-:0", {"debuff 1"},
     {{1, "0 hp3+0 at1 st8192 bl0"}}},
    {"a weakener takes 1 from attack 3", "13:3:0:-:1 | .", 1, 1, "0:3:3:-:0", {"debuff 1"},
     {{1, "0 hp3+0 at2 st8192 bl0"}}},
    {"a finisher does 1 more to a wounded unit", "0:2/4:0:-:1 | .", 1, 1, "15:3:1:0:0",
     {"1>0 d0 f0", "buff 1", "captured 0"}, {{0, "0 hp4+0 at0 st0 bl0"}}},
    {"a finisher does nothing more to an unhurt unit", "0:4:0:-:1 | .", 1, 1, "15:3:1:0:0", {"1>0 d0 f0"},
     {{0, "1 hp3+0 at0 st0 bl0"}}},
    {"a bully does 1 more to an attack-1 unit", "0:4:1:-:1 | .", 1, 1, "12:3:1:0:0", {"1>0 d0 f0", "buff 1"},
     {{0, "1 hp2+0 at1 st0 bl0"}}},
    {"a healer heals two allies by 2, before the first fight only", "0:1/4:0:-:0 . 0:1/4:0:-:0 | . 0:5:0:-:1 .", 1, 1,
     "5:3:1:3:0", {"buff 0", "buff 2", "1>4 d3 f0"},
     {{0, "0 hp3+0 at0 st0 bl0"}, {2, "0 hp3+0 at0 st0 bl0"}, {4, "1 hp4+0 at0 st0 bl0"}}},
    {"losing an aura kills a unit whose health was only its bonus", "2:1:0:-:0 . | 0:0/2:0:-:0 .", 1, 1,
     "0:3:1:5:1", {"1>0 d5 f1", "captured 0", "buff 1", "captured 2"},
     {{0, "1 hp1+0 at0 st0 bl0"}, {1, "1 hp3+1 at1 st4 bl0"}, {2, "1 hp2+0 at0 st0 bl0"}}},
    {"a late bloomer gains 2 from the turn after its placing", ". | 3:3:1:-:0@0", 2, 0, "0:3:0:-:0",
     {}, {{1, "0 hp3+0 at3 st8 bl0"}}},
    {"an enraged unit gains 1 while wounded", "9:2/3:1:-:0 | .", 1, 1, "0:3:0:-:0", {}, {{0, "0 hp2+0 at2 st512 bl0"}}},
    {"an attack aura gives one point however many", "8:2:0:-:0 . 8:2:0:-:0", 1, 1, "0:3:1:-:0", {"buff 1"},
     {{1, "0 hp3+0 at2 st256 bl0"}}},
    // Cell 0 strikes back with its ally's aura on cell 1 counted in; in the next row the first
    // striker takes the aura first, and the later event from the earlier cell hits without it.
    {"a counter-attack with an ally's attack aura does its bonus", "0:5:2:3:1 8:5:0:-:1 | . #", 1, 2,
     "1:9:1:1:0", {"2>1 d1 f2", "debuff 1", "0>2 d3 f1"},
     {{0, "1 hp5+0 at3 st256 bl0"}, {1, "1 hp4+0 at0 st0 bl0"}, {2, "0 hp6+0 at1 st2 bl0"}}},
    {"an attack aura captured before a counter-attack no longer helps it", "0:5:2:3:1 8:1:0:-:1 | . #", 1, 2,
     "1:9:1:1:0", {"2>1 d1 f2", "debuff 1", "captured 1", "buff 2", "0>2 d3 f1"},
     {{0, "1 hp5+0 at2 st0 bl0"}, {1, "0 hp1+0 at0 st0 bl0"}, {2, "0 hp7+0 at2 st258 bl0"}}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Row;
// without it a failing row would be printed as raw bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// The fixture holds no state: each row builds its own board in the test body, so rows cannot
// affect one another.
class CombatTest : public testing::TestWithParam<Row> {};

TEST_P(CombatTest, PlaysOutAsTheRulesSay) {
  const Row& row = GetParam();
  TextBoard t(row.board, row.turn);
  // The placement has to be played out before the cells are described below, because those checks
  // read the board it leaves.
  EXPECT_EQ(t.place(row.cell, row.placed), row.trace);
  for (const auto& [cell, state] : row.after) EXPECT_EQ(t.describe(cell), state) << "cell " << cell;
  // The queue is spent and nothing is left pending.
  EXPECT_EQ(t.board->eventCount, 0);
  EXPECT_EQ(t.board->lastPlaced, nullptr);
  // This walks the whole field, not just the cells named in the row, so damage left waiting on an
  // unlisted unit is caught too.
  for (int32_t i = 0; i < t.board->width * t.board->height; ++i) EXPECT_EQ(t.cell(i)->pendingDamage, 0);
}

// GoogleTest accepts only letters, digits and underscores in parameter names and needs them
// unique, so two rows must differ in more than punctuation. "attack 3 on" becomes "attack_3_on".
std::string rowName(const testing::TestParamInfo<Row>& info) {
  std::string s;
  // The cast is needed because std::isalnum is undefined for negative char values.
  for (const char* c = info.param.name; *c; ++c) s += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return s;
}

INSTANTIATE_TEST_SUITE_P(Rules, CombatTest, testing::ValuesIn(ROWS), rowName);

// Each accepted event is applied whole before the next: the play screen reads the fight between
// nextEvent and processEvent.
TEST(CombatSteps, TheCurrentFightIsShownBeforeItIsApplied) {
  // The unit in cell 0 has no arrows and so does not strike back, which leaves exactly one fight
  // to step through.
  TextBoard t("0:5:0:-:1 | .");
  // The temporary from parseUnit lives until the end of this statement, so the raw card pointer
  // stays valid throughout the call.
  t.board->placeUnit(t.cell(1), rules_test::parseUnit("0:3:2:0:0").card.get(), 0);
  t.board->resolvePlacement(t.cell(1), false);
  EXPECT_EQ(t.board->lastPlaced, t.cell(1));
  // An assertion that stops the test, since the checks below mean nothing without a current fight.
  ASSERT_TRUE(t.board->nextEvent());
  EXPECT_EQ(t.board->currentAttacker, t.cell(1));
  EXPECT_EQ(t.board->currentTarget, t.cell(0));
  // nextEvent has worked out the damage, 2 from the attack of 2, but health stays at 5 until
  // processEvent takes it off and leaves 3.
  EXPECT_EQ(t.cell(0)->pendingDamage, 2);
  EXPECT_EQ(t.cell(0)->health, 5);
  EXPECT_EQ(t.cell(0)->turnLastHit, 1);
  t.board->processEvent();
  EXPECT_EQ(t.cell(0)->health, 3);
  EXPECT_EQ(t.board->eventsProcessed, 1);
  // This last call is part of the sequence: finding the queue empty is what clears the current
  // attacker and the last placed unit.
  EXPECT_FALSE(t.board->nextEvent());
  EXPECT_EQ(t.board->currentAttacker, nullptr);
  EXPECT_EQ(t.board->lastPlaced, nullptr);
}

// A placement from the deck takes the card from the side's own deck, never below 0, and only
// the first entry holding it.
TEST(CombatSteps, APlacementFromTheDeckTakesOneCopy) {
  // Two cells for a deck with a single copy, so the second placement meets a count already at 0.
  TextBoard t(". .");
  t.setDeck(0, {{"0:3:1:-", 1}});
  velmarch_Deck* deck = (*t.board->decks)[0].get();
  velmarch_Card* card = (*deck->cards)[0].get();
  // Putting the same card in the bonus deck as well would expose a count taken from the wrong
  // deck.
  t.board->setBonusCard(card);
  for (int32_t i = 0; i < 2; ++i) {
    t.board->placeUnit(t.cell(i), card, 0);
    // Passing true charges the card to the deck; the stepping test above passes false for a unit
    // that comes from none.
    t.board->resolvePlacement(t.cell(i), true);
    while (t.board->nextEvent()) t.board->processEvent();
  }
  // The count goes from 1 to 0 on the first placement and stays there on the second.
  EXPECT_EQ((*deck->counts)[0], 0);
  EXPECT_EQ((*t.board->bonusDeck->counts)[0], 1);  // the bonus deck is not the side's deck
}

}  // namespace
