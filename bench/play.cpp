// One frame of the play screen (update and draw, the CPU side of drawing into an off-screen
// pbuffer) mid-stage, the player's moves made by the hint and the computer's by its opponent,
// on a field the size of the largest shipped stage (3 x 3) and on a large one (12 x 8). The
// allocations_per_frame counter must stay 0: effects come from their pools.
#include <benchmark/benchmark.h>

#include "game/screens/PlayScene.h"
#include "support/CountingNew.h"

namespace {

using play_test::PlayScene;

void BM_PlayFrame(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  PlayScene scene;
  if (!scene.open()) {
    state.SkipWithError("no GL context");
    return;
  }
  if (!scene.compileAndLoad(play_test::largeLevel("stage", width, height)).empty()) {
    state.SkipWithError("the stage does not compile");
    scene.close();
    return;
  }
  velmarch_Game* game = scene.startGame("stage");
  play_test::record.sounds.reserve(1 << 20);
  auto warmUp = [&] {
    for (int i = 0; i < 120; ++i) scene.autoplayFrame();
  };
  // Both pools filled to the effect list's size, so no stage ever finds one empty.
  for (int kind = 0; kind < 2; ++kind) {
    for (int i = 0; i < velmarch_Game::MAX_EFFECTS; ++i) {
      if (kind == 0) game->spawnSpriteEffect(0, 0, 22, -1);
      if (kind == 1) game->spawnDamageNumber(0, 0, 1);
    }
    game->resetEffects();
  }
  warmUp();
  int64_t made = 0, frames = 0;
  for (auto _ : state) {
    if (game->phase >= velmarch_Game::INTRO) {
      // The stage is over: a new one, out of the measure.
      state.PauseTiming();
      game->restartStage();
      warmUp();
      state.ResumeTiming();
    }
    const int64_t before = kv_test::allocationCount();
    scene.autoplayFrame();
    // The frame that ends a stage lays out its result and message: not a mid-stage frame.
    if (game->phase < velmarch_Game::INTRO) {
      made += kv_test::allocationCount() - before;
      ++frames;
    }
  }
  state.counters["allocations_per_frame"] = frames ? static_cast<double>(made) / static_cast<double>(frames) : 0.0;
  scene.close();
}
BENCHMARK(BM_PlayFrame)->Args({3, 3})->Args({12, 8})->Unit(benchmark::kMicrosecond);

}  // namespace
