// Duel recipes and the duel map, the tutorial's stages in order, and the records of both with
// the rules that keep the play screen from indexing past their data.

#include <set>

#include "PlayHarness.h"

namespace {

using namespace play_test;

// Entry i names card c plus i and holds i % 9 + 1 copies, so c0 has 1, c8 has 9 and c9 is back to
// 1. Decks built here overlap: c0 to c5 stand in both a deck of 6 and a deck of 10.
std::string deckOf(const std::string& name, int entries) {
  std::string s = name + ": {class: Deck, entries: [";
  for (int i = 0; i < entries; ++i) s += std::string(i ? ", " : "") + "[c" + std::to_string(i) + ", " + std::to_string(i % 9 + 1) + "]";
  return s + "]}\n";
}

// Defines c0 to c(n - 1). deckOf names cards by the same scheme, so n must be at least the entry
// count of the largest deck in the same YAML.
std::string cards(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    s += "c" + std::to_string(i) + ": {class: Card, name: C" + std::to_string(i) +
         ", type: 0, health: 1, attack: 0, arrows: [], sprites: [0, 1]}\n";
  }
  return s;
}

// Both sides name the deck six, so YAML that includes this stage must define that deck as well. It
// sets no mode, unlike the tutorial stages, which set mode 2.
const char* const DUEL_STAGE =
    "duel.stage: {class: Level, width: 3, height: 1, boardOffsetY: 300, playerStrategy: plan, opponentStrategy: plan,"
    " playerDeck: six, opponentDeck: six, layout: [[0, 0, 0]]}\n";

// Returns the parse errors, or the compile errors when parsing gave none: content that failed to
// parse is not compiled, so the two kinds do not mix. An empty list means the YAML was accepted.
std::vector<std::string> compileErrors(const std::string& yaml) {
  std::vector<std::string> errors;
  contentc::Content content =
      contentc::parseContent({{"pack.yaml", "filler: {class: Deck}\n"}, {"datums/a.yaml", baseDatums() + yaml}}, errors);
  if (errors.empty()) contentc::compile(content, contentc::Schema::standard(), errors);
  return errors;
}

class Duels : public PlayHarness {};

TEST_F(Duels, ARecipeDrawsDistinctEntriesOfEachSourceInSourceOrder) {
  loadDatums(cards(16) + deckOf("six", 6) + deckOf("ten", 10) + deckOf("sixteen", 16) + DUEL_STAGE +
             "duel: {class: Duel, index: 35, mapImages: [1], regions: [[0, 480, duel.stage, [[3, six], [5, ten]]],"
             " [402, 0, duel.stage, []], [201, 240, duel.stage, [[16, sixteen]]], [100, 100, duel.stage, [[0, six]]]]}\n");
  Ref<velmarch_Duel> duel = get<velmarch_Duel>("duel");
  ASSERT_NE(duel, nullptr);
  EXPECT_EQ(duel->progress, 1000);
  // x' = x * 858 / 402, y' = 1024 - (480 - y) * 1024 / 480.
  EXPECT_EQ(std::vector<int16_t>(duel->regionX->begin(), duel->regionX->end()), (std::vector<int16_t>{0, 858, 429, 213}));
  // The division truncates before the subtraction. For y = 100, 380 * 1024 / 480 gives 810 and
  // 1024 - 810 = 214, where scaling y directly would give 213.
  EXPECT_EQ(std::vector<int16_t>(duel->regionY->begin(), duel->regionY->end()), (std::vector<int16_t>{1024, 0, 512, 214}));
  velmarch_DuelDeck* recipe = (*duel->stageDecks)[0].get();
  EXPECT_EQ(recipe->cardCount, 8);
  Ref<velmarch_Deck> six = get<velmarch_Deck>("six"), ten = get<velmarch_Deck>("ten");
  std::vector<std::vector<int32_t>> draws;
  for (int draw = 0; draw < 2; ++draw) {
    velmarch_Deck__ref d = recipe->buildDeck();
    ASSERT_EQ(d->cards->length, 8);
    std::vector<int32_t> picked;
    // One set per source, because a draw may hold the same card from six and from ten. A single
    // set could then have fewer than 8 members in a correct draw.
    std::set<int32_t> fromSix, fromTen;
    for (int32_t k = 0; k < 8; ++k) {
      velmarch_Deck* source = k < 3 ? six.get() : ten.get();
      const int32_t e = source->indexOf((*d->cards)[k].get());
      ASSERT_GE(e, 0) << "entry " << k << " comes from its source, in source order";
      EXPECT_EQ((*d->counts)[k], (*source->counts)[e]) << "with the source's copies";
      (k < 3 ? fromSix : fromTen).insert(e);
      picked.push_back(e);
    }
    // Repeats collapse in a set, so full sizes of 3 and 5 show that no entry was drawn twice from
    // one source.
    EXPECT_EQ(fromSix.size(), 3u);
    EXPECT_EQ(fromTen.size(), 5u);
    EXPECT_NE(d->cards, six->cards);
    draws.push_back(picked);
  }
  // The lists keep the order of the picks, so the same cards in another order also count as a new
  // draw.
  EXPECT_NE(draws[0], draws[1]) << "each draw is new";
  EXPECT_EQ((*duel->stageDecks)[1]->buildDeck()->cards->length, 0) << "no sources: an empty deck";
  EXPECT_EQ((*duel->stageDecks)[3]->buildDeck()->cards->length, 0) << "a count of 0 takes nothing";
  velmarch_Deck__ref all = (*duel->stageDecks)[2]->buildDeck();
  std::set<int32_t> whole;
  for (int32_t k = 0; k < 16; ++k) whole.insert(get<velmarch_Deck>("sixteen")->indexOf((*all->cards)[k].get()));
  EXPECT_EQ(whole.size(), 16u) << "a count of the source's size shuffles the whole source";
}

TEST_F(Duels, StartingADuelDrawsBothDecksAnewAndTurnsHintsOff) {
  loadDatums(cards(6) + deckOf("six", 6) + DUEL_STAGE +
             "duel: {class: Duel, index: 35, mapImages: [1], regions: [[100, 300, duel.stage, [[2, six], [3, six]]]]}\n");
  Ref<velmarch_Duel> duel = get<velmarch_Duel>("duel");
  new velmarch_Game();
  duel->backActivity = back;
  app->setCurrentActivity(duel.get());
  duel->onEnter();
  Ref<velmarch_Level> stage = get<velmarch_Level>("duel.stage");
  // Checked before the first start, so that the false found in the loop comes from starting the
  // duel and not from the record.
  EXPECT_TRUE(stage->hintEnabled);
  std::vector<velmarch_Deck*> seen;
  for (int round = 0; round < 2; ++round) {
    // Starting a stage leaves the game as the current screen, so each round goes back to the map
    // before it taps.
    app->setCurrentActivity(duel.get());
    duel->onEnter();
    // Region coordinates are in map space, and taking off the scroll gives the screen point. The
    // record's (100, 300) is (213, 640) on the map: 85800 / 402 = 213 and 1024 - 180 * 1024 / 480
    // = 640.
    tap(duel->regionX->at(0) - duel->scrollX, duel->regionY->at(0) - duel->scrollY);
    ASSERT_EQ(duel->selectedRegion, 0);
    // The first tap selects the region; this one, on the corner button, starts its stage.
    tap(W - 20, 15);
    EXPECT_EQ(screen(), velmarch_Game::instance.get());
    EXPECT_FALSE(stage->hintEnabled);
    // The recipe takes 2 + 3 entries. The level's own deck six has 6, so a length of 6 would mean
    // that no draw replaced it.
    EXPECT_EQ(stage->playerDeck->cards->length, 5);
    EXPECT_EQ(stage->opponentDeck->cards->length, 5);
    // Both sides use one recipe but need a deck object each; a shared one would give them the same
    // cards and counts.
    EXPECT_NE(stage->playerDeck, stage->opponentDeck);
    EXPECT_NE(stage->playerDeck, get<velmarch_Deck>("six"));
    seen.push_back(stage->playerDeck.get());
    EXPECT_EQ(velmarch_Game::instance->backActivity.get(), duel.get());
    EXPECT_EQ(velmarch_Game::instance->areas->find(W / 2, 10), velmarch_Game::AREA_BOARD) << "no hint button";
  }
  EXPECT_NE(seen[0], seen[1]);
}

TEST_F(Duels, TheTutorialPlaysItsStagesInOrderAndEndsOnTheStartScreen) {
  std::string yaml = "five: {class: Deck, entries: [[soldier, 5]]}\n";
  for (int i = 0; i < 3; ++i) {
    yaml += "t" + std::to_string(i) + ": {class: Level, mode: 2, width: 3, height: 1, playerStrategy: plan,"
            " opponentStrategy: plan, playerDeck: five, opponentDeck: five, layout: [[0, 0, 0]]}\n";
  }
  loadDatums(yaml + "tutorial: {class: Tutorial, stages: [t0, t1, t2]}\n");
  velmarch_Tutorial* t = velmarch_Tutorial::instance.get();
  ASSERT_NE(t, nullptr);
  for (int i = 0; i < 3; ++i) {
    Ref<velmarch_Level> level = get<velmarch_Level>("t" + std::to_string(i));
    // Neither value is in the YAML: loading numbers the stages by their position in the tutorial
    // and turns their hints off.
    EXPECT_EQ(level->regionIndex, i);
    EXPECT_FALSE(level->hintEnabled);
  }
  kivo_Activity__ref start = new Marker();
  velmarch_Tutorial::finishActivity = start;
  velmarch_Game* g = new velmarch_Game();
  // The second run begins with stageIndex at 3, left by the first, so it shows that startStage
  // goes back to t0.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    t->startStage();
    app->setCurrentActivity(g);
    // (result of the stage, the stage played next): a loss plays the same stage again.
    const struct {
      int32_t result;
      const char* next;
      bool hasNext;
    } steps[] = {{2, "t0", true}, {1, "t1", true}, {2, "t1", true}, {1, "t2", false}};
    EXPECT_EQ(g->level, get<velmarch_Level>("t0"));
    // The steps lose t0, win t0, lose t1 and win t1, which leaves t2 on screen. hasNextStage is
    // false there because t2 is the last stage, although it is still to be played.
    for (const auto& s : steps) {
      g->leaveStage(s.result);
      EXPECT_EQ(g->level, get<velmarch_Level>(s.next));
      EXPECT_EQ(t->hasNextStage(), s.hasNext);
      EXPECT_EQ(screen(), g);
    }
    // Winning t2 moves stageIndex to 3, one past the last stage, and the screen changes to
    // finishActivity.
    g->leaveStage(1);
    EXPECT_EQ(t->stageIndex, 3);
    EXPECT_EQ(screen(), start.get());
  }
}

TEST(DuelRecords, TheCompilerRefusesWhatThePlayScreenCouldNotPlay) {
  // The base holds t0, a mode 2 level, which is refused outside a tutorial. Rows about duels
  // therefore add a tutorial with t0 to avoid a second error, while the row with empty YAML gets
  // its error from the base alone. With 17 cards defined, the deck of 17 fails for its size and
  // not for an unknown card.
  const std::string base = cards(17) + deckOf("six", 6) + deckOf("seventeen", 17) + DUEL_STAGE +
                           "t0: {class: Level, mode: 2, width: 3, height: 1, playerStrategy: plan, opponentStrategy: plan,"
                           " playerDeck: six, opponentDeck: six, layout: [[0, 0, 0]]}\n";
  const struct {
    const char* what;
    std::string yaml;
    std::string error;  // a part of the one error expected; "" for none
  } rows[] = {
      {"a valid duel and tutorial",
       "duel: {class: Duel, index: 35, mapImages: [1], regions: [[1, 2, duel.stage, [[6, six]]]]}\n"
       "tutorial: {class: Tutorial, stages: [t0]}\n",
       ""},
      {"more than the source holds", "duel: {class: Duel, mapImages: [1], regions: [[1, 2, duel.stage, [[7, six]]]]}\n"
       "tutorial: {class: Tutorial, stages: [t0]}\n", "draws 7 entries of six"},
      {"a source over 16 entries", "duel: {class: Duel, mapImages: [1], regions: [[1, 2, duel.stage, [[1, seventeen]]]]}\n"
       "tutorial: {class: Tutorial, stages: [t0]}\n", "at most 16"},
      {"a negative count", "duel: {class: Duel, mapImages: [1], regions: [[1, 2, duel.stage, [[-1, six]]]]}\n"
       "tutorial: {class: Tutorial, stages: [t0]}\n", "outside 0..16"},
      {"no regions", "duel: {class: Duel, mapImages: [1], regions: []}\ntutorial: {class: Tutorial, stages: [t0]}\n",
       "1 to 1000 regions"},
      {"no strip", "duel: {class: Duel, regions: [[1, 2, duel.stage, []]]}\ntutorial: {class: Tutorial, stages: [t0]}\n",
       "at least one strip picture"},
      {"a stage that is no level", "duel: {class: Duel, mapImages: [1], regions: [[1, 2, six, []]]}\n"
       "tutorial: {class: Tutorial, stages: [t0]}\n", "Level"},
      {"an empty tutorial", "tutorial: {class: Tutorial, stages: []}\n", "at least one level"},
      {"a tutorial stage of another mode", "tutorial: {class: Tutorial, stages: [t0, duel.stage]}\n", "needs mode 2"},
      {"mode 2 outside the tutorial", "", "for the tutorial's stages only"},
      {"a duel stage in the story", "duel: {class: Duel, mapImages: [1], regions: [[1, 2, duel.stage, []]]}\n"
       "story: {class: Story, index: 130, regions: [[1, 2, duel.stage]]}\ntutorial: {class: Tutorial, stages: [t0]}\n",
       "played only as a duel"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    std::vector<std::string> errors = compileErrors(base + r.yaml);
    // The accepted row shows that the base itself compiles once t0 is in a tutorial, so the other
    // rows fail for what they change.
    if (r.error.empty()) {
      EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0]);
      continue;
    }
    // Exactly one error is required, so a row cannot pass on the expected message while something
    // else in its YAML is refused too. The check stops the test on failure because errors[0] is
    // read next.
    ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "none" : errors[0] + " / " + errors.back());
    EXPECT_NE(errors[0].find(r.error), std::string::npos) << errors[0];
  }
}

}  // namespace
