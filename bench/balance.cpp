// The balance table of the shipped stages: every tutorial, story and duel stage played headless
// over N seeds by three players for the human side (random legal moves, greedy one-ply, the
// hint's move) against the computer as the stage configures it; a duel draws both decks from its
// recipe every game. It measures the content and asserts nothing, about time or anything else.
//
//   bench_balance [seeds (1000)] [stage name prefix, e.g. "story"; "" for all] [asset folder]
//
// One row a stage: its place, title, field (columns x rows, cells), both deck sizes (a range
// for a duel's drawn decks), each player's win %, the average placements of a game and the
// games that ended with empty cells left (nobody could place) or not at all ("stalls").
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/ShippedPack.h"
#include "tools/StagePlay.h"

namespace {

std::string range(int32_t lo, int32_t hi) {
  return lo == hi ? std::to_string(lo) : std::to_string(lo) + "-" + std::to_string(hi);
}

}  // namespace

int main(int argc, char** argv) {
  const int32_t seeds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
  const std::string only = argc > 2 ? argv[2] : "";
  kv_test::ShippedPack pack(argc > 3 ? std::string(argv[3]) + "/" : std::string(KV_BINARY_DIR "/app/native/assets/"));
  pack.loadTable("resources");
  if (::testing::Test::HasFailure()) return 1;
  stage_play::StagePlayer player;
  std::printf("%d seeds a stage and player\n\n", seeds);
  std::printf("| stage | title | board | decks | random | greedy | hint | turns | stalls |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|\n");
  for (const stage_play::Stage& stage : stage_play::shippedStages()) {
    if (!stage.level || stage.name.rfind(only, 0) != 0) continue;
    velmarch_Level* level = stage.level;
    int32_t cells = 0;
    for (int32_t i = 0; i < level->width * level->height; ++i) cells += (*level->layout)[i] != velmarch_Level::HOLE;
    int32_t ownLo = INT32_MAX, ownHi = 0, foeLo = INT32_MAX, foeHi = 0;
    double wins[3] = {0, 0, 0};
    double turns = 0, stalls = 0;
    for (int32_t p = 0; p < 3; ++p) {
      for (int32_t seed = 1; seed <= seeds; ++seed) {
        const stage_play::Result r = player.play(stage, stage_play::PLAYERS[p], seed);
        wins[p] += r.outcome == velmarch_GameBoard::WON;
        turns += r.turns;
        stalls += r.stalled;
        const int32_t own = level->playerDeck->totalCount(), foe = level->opponentDeck->totalCount();
        ownLo = std::min(ownLo, own), ownHi = std::max(ownHi, own);
        foeLo = std::min(foeLo, foe), foeHi = std::max(foeHi, foe);
      }
    }
    const double games = 3.0 * seeds;
    std::printf("| %s | %s | %dx%d, %d | %s / %s | %.1f %% | %.1f %% | %.1f %% | %.1f | %.1f %% |\n", stage.name.c_str(),
                level->title ? level->title->toUtf8().c_str() : "", level->width, level->height, cells,
                range(ownLo, ownHi).c_str(), range(foeLo, foeHi).c_str(), 100.0 * wins[0] / seeds,
                100.0 * wins[1] / seeds, 100.0 * wins[2] / seeds, turns / games, 100.0 * stalls / games);
    std::fflush(stdout);
  }
  return 0;
}
