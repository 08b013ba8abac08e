// The computer's move on the largest stage of the shipped pack (by cells that are not holes),
// with its own decks and strategies: the stage is played from its start, the player's moves by
// the hint and the computer's as the play screen makes them, until the given share of the
// field is taken and the computer is to move; then its choice of move is measured.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "framework/assets/Assets.h"
#include "framework/core/DatumManager.h"
#include "framework/util/MathUtils.h"
#include "game/app/Main.h"
#include "game/model/GameBoard.h"
#include "game/model/Level.h"
#include "support/LoadedAssets.h"

namespace {

// The shipped data table, read as start-up reads it (no pictures, no sounds).
class ShippedTable {
 public:
  ShippedTable() {
    setenv("KV_ASSET_DIR", KV_BINARY_DIR "/app/native/assets/", 1);
    savedMaker = kivo_util_Assets::soundMaker;
    kivo_util_Assets::soundMaker = [](bool, lang_String*) -> kivo_Sound__ref { return nullptr; };
    app = new velmarch_Main();
    kivo_util_Assets::load();
    kivo_DatumManager::load(lang_String::literal(u"resources").get());
  }
  ~ShippedTable() {
    kivo_Datum::table = nullptr;
    kv_test::releaseLoadedAssets();
    kivo_util_Assets::soundMaker = savedMaker;
    app = nullptr;
    unsetenv("KV_ASSET_DIR");
  }
  ShippedTable(const ShippedTable&) = delete;
  ShippedTable& operator=(const ShippedTable&) = delete;

  // The level with the most cells that are not holes (the first of equals).
  velmarch_Level* largestLevel() const {
    velmarch_Level* largest = nullptr;
    int32_t most = 0;
    for (const kivo_Datum__ref& d : *kivo_Datum::table) {
      auto* level = dynamic_cast<velmarch_Level*>(d.get());
      if (!level) continue;
      velmarch_GameBoard__ref board = new velmarch_GameBoard();
      board->setupLevel(level);
      if (board->countCells() > most) {
        most = board->countCells();
        largest = level;
      }
    }
    return largest;
  }

 private:
  Ref<velmarch_Main> app;
  kivo_util_Assets::SoundMaker savedMaker = nullptr;
};

// One placement as the play screen commits it: the fights it causes, then the other side's turn.
void place(velmarch_GameBoard* board, velmarch_Unit* move) {
  if (move) {
    velmarch_Unit* cell = (*board->cells)[move->cell].get();
    velmarch_Card__ref card = move->card;
    board->placeUnit(cell, card.get(), move->side);
    board->resolvePlacement(cell, true);
    while (board->nextEvent()) board->processEvent();
  }
  board->endTurn();
}

void BM_ComputerMove(benchmark::State& state) {
  const int32_t fillPercent = static_cast<int32_t>(state.range(0));
  ShippedTable table;
  velmarch_Level* level = table.largestLevel();
  if (!level) {
    state.SkipWithError("the pack has no level");
    return;
  }
  kivo_util_MathUtils::setSeed(1);
  velmarch_GameBoard__ref board = new velmarch_GameBoard();
  board->setupLevel(level);
  board->endTurn();
  const int32_t cells = board->countCells();
  auto taken = [&] { return cells - board->countEmptyCells(); };
  for (int32_t moves = 0; moves < 4 * cells && board->outcome() == velmarch_GameBoard::PLAYING; ++moves) {
    if (board->side == 1 && taken() * 100 >= fillPercent * cells) break;
    place(board.get(), board->chooseMove(board->side == 0 ? 1 : 3));
  }
  if (board->outcome() != velmarch_GameBoard::PLAYING || board->side != 1) {
    state.SkipWithError("the stage ended before the field was that full");
    return;
  }
  int64_t lookAheads = 0;
  velmarch_Deck* deck = board->currentDeck.get();
  for (int32_t k = 0; k < deck->cards->length; ++k) {
    if ((*deck->counts)[k] <= 0) continue;
    for (int32_t i = 0; i < board->width * board->height; ++i) {
      lookAheads += board->isLegalPlacement((*board->cells)[i].get(), (*deck->cards)[k].get()) ? 1 : 0;
    }
  }
  for (auto _ : state) benchmark::DoNotOptimize(board->chooseMove(3));
  state.SetLabel(level->title ? level->title->toUtf8() : std::string("untitled"));
  state.counters["cells"] = cells;
  state.counters["taken"] = taken();
  state.counters["lookaheads"] = static_cast<double>(lookAheads);
}
BENCHMARK(BM_ComputerMove)->ArgName("fill")->Arg(0)->Arg(25)->Arg(50)->Arg(75)->Unit(benchmark::kMicrosecond);

}  // namespace
