// The computer opponent's move: every (deck entry x legal cell) look-ahead with its whole combat,
// over field sizes, fills, deck sizes and ability mixes. Reports the time per look-ahead and
// fails a run whose moves allocate after warm-up.
#include <benchmark/benchmark.h>

#include <random>

#include "framework/util/MathUtils.h"
#include "game/model/GameBoard.h"
#include "tests/support/CountingNew.h"

namespace {

// Builds a repeatable mid-game position and times the computer's choice of move on it. Position
// makes a level with two random decks, sets up a board from it, scatters units and counts the
// legal (deck entry, cell) pairs. BM_ChooseMove runs one unmeasured choice, then times the rest,
// and uses that count to turn the time of a move into the time of a look-ahead. Sizes supplies the
// argument sets.
velmarch_Card__ref randomCard(std::mt19937& rng, bool abilities) {
  velmarch_Card__ref c = new velmarch_Card();
  // Without abilities no number is drawn here, so the same seed then gives different health,
  // attack and arrows too, not just different types.
  c->type = abilities ? static_cast<int32_t>(rng() % 26) : 0;
  c->health = 1 + static_cast<int32_t>(rng() % 5);
  c->attack = static_cast<int32_t>(rng() % 4);
  c->arrows = static_cast<int32_t>(rng() % 64);
  c->vanishesOnDeath = rng() % 5 == 0;
  return c;
}

// A seeded field of w x h with `fill` percent of its cells occupied, and a deck of `entries`.
struct Position {
  Position(int32_t w, int32_t h, int32_t fill, int32_t entries, bool abilities) {
    // The seed depends on the arguments alone, so a rerun gets the same position: 3 x 3 with fill
    // 25 and 4 entries seeds 3329.
    std::mt19937 rng(static_cast<uint32_t>(w * 1000 + h * 100 + fill + entries));
    level = new velmarch_Level();
    level->width = w;
    level->height = h;
    level->layout = Array<int8_t>::make(w * h);
    level->keyCards = Array<int16_t>::make(0);
    // Both sides share one strategy object, so the weights set below apply to either.
    level->playerStrategy = level->opponentStrategy = new velmarch_AIStrategy();
    for (velmarch_AITactics* t : {level->opponentStrategy->openingTactics.get(), level->opponentStrategy->aheadTactics.get(),
                                  level->opponentStrategy->behindTactics.get()}) {
      t->baseWeight = 3;
      t->healthWeight = 2;
      t->attackWeight = 2;
      t->arrowWeight = 1;
      t->openArrowWeight = 1;
      t->specialWeight = 4;
    }
    for (velmarch_Deck__ref* d : {&level->playerDeck, &level->opponentDeck}) {
      *d = new velmarch_Deck();
      (*d)->cards = Array<velmarch_Card__ref>::make(entries);
      (*d)->counts = Array<int32_t>::make(entries);
      for (int32_t k = 0; k < entries; ++k) {
        (*(*d)->cards)[k] = randomCard(rng, abilities);
        (*(*d)->counts)[k] = 1 + static_cast<int32_t>(rng() % 3);
      }
    }
    level->firstSide = 0;
    board = new velmarch_GameBoard();
    board->setupLevel(level.get());
    board->endTurn();
    board->endTurn();  // side 1 to move, at turn 2
    for (int32_t i = 0; i < w * h; ++i) {
      // The draw is made per cell, so the fill is an average: 0 never places a unit, and 50 takes
      // about half the cells.
      if (static_cast<int32_t>(rng() % 100) < fill) {
        board->placeUnit((*board->cells)[i].get(), randomCard(rng, abilities).get(), static_cast<int32_t>(rng() % 2));
        (*board->cells)[i]->turnPlaced = 1;
      }
    }
    // Units are refreshed once, after the whole field is filled and before legal cells are
    // counted.
    board->updateAllUnits();
    lookAheads = 0;
    for (int32_t k = 0; k < entries; ++k) {
      velmarch_Card* card = (*board->currentDeck->cards)[k].get();
      // An entry counts once per legal cell however many copies the deck holds, so three copies on
      // ten legal cells add 10, not 30.
      for (int32_t i = 0; i < w * h; ++i) lookAheads += board->isLegalPlacement((*board->cells)[i].get(), card) ? 1 : 0;
    }
  }
  velmarch_Level__ref level;
  velmarch_GameBoard__ref board;
  int64_t lookAheads = 0;
};

void BM_ChooseMove(benchmark::State& state) {
  const int32_t w = static_cast<int32_t>(state.range(0)), h = static_cast<int32_t>(state.range(1));
  Position p(w, h, static_cast<int32_t>(state.range(2)), static_cast<int32_t>(state.range(3)), state.range(4) != 0);
  kivo_util_MathUtils::setSeed(1);
  p.board->chooseMove(3);  // warm-up: the snapshot records
  int64_t before = kv_test::allocationCount();
  // The chosen move is not placed, so the position and its look-ahead count hold for every
  // iteration.
  for (auto _ : state) benchmark::DoNotOptimize(p.board->chooseMove(3));
  int64_t made = kv_test::allocationCount() - before;
  if (made != 0) state.SkipWithError("chooseMove allocated after warm-up");
  state.counters["lookaheads"] = static_cast<double>(p.lookAheads);
  // The inverted rate is seconds per look-ahead: 200 look-aheads over 1000 iterations in one
  // second give 1 / 200000, or 5 microseconds.
  state.counters["per_lookahead"] = benchmark::Counter(static_cast<double>(p.lookAheads) * static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_move"] = static_cast<double>(made) / static_cast<double>(state.iterations());
}

void Sizes(benchmark::internal::Benchmark* b) {
  const int64_t fields[][2] = {{3, 3}, {5, 4}, {8, 6}, {12, 8}, {16, 12}};
  for (const auto& f : fields) {
    for (int64_t fill : {0, 25, 50, 75}) {
      for (int64_t deck : {1, 4, 8, 16}) {
        // The order must match the state.range indexes that BM_ChooseMove reads. The loops make 5
        // * 4 * 4 * 2 = 160 runs.
        for (int64_t abilities : {0, 1}) b->Args({f[0], f[1], fill, deck, abilities});
      }
    }
  }
  b->ArgNames({"w", "h", "fill", "deck", "abilities"});
}
BENCHMARK(BM_ChooseMove)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

}  // namespace
