// One frame of the play screen (update and draw, the CPU side of drawing into an off-screen
// pbuffer) mid-stage, the player's moves made by the hint and the computer's by its opponent:
// on the largest stage of the shipped content with its art, and on fields of the test scene's
// plain art (3 x 3 and a large 12 x 8). The allocations_per_frame counter must stay 0: effects
// come from their pools.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "framework/core/DatumManager.h"
#include "game/app/Main.h"
#include "game/app/ShippedScene.h"
#include "game/play/Utils.h"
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

// Fills both pools to the effect list's size, so no stage ever finds one empty.
void fillPools(velmarch_Game* game) {
  for (int kind = 0; kind < 2; ++kind) {
    for (int i = 0; i < velmarch_Game::MAX_EFFECTS; ++i) {
      if (kind == 0) game->spawnSpriteEffect(0, 0, 22, -1);
      if (kind == 1) game->spawnDamageNumber(0, 0, 1);
    }
    game->resetEffects();
  }
}

void BM_ShippedLevelFrame(benchmark::State& state) {
  constexpr int width = 600, height = 1024;
  shipped_test::ShippedScene scene;
  if (!scene.open(width, height)) {
    state.SkipWithError("no GL context");
    return;
  }
  {
    velmarch_Main* app = scene.app.get();
    // The largest stage of the table, by cells.
    velmarch_Level__ref largest;
    for (const kivo_Datum__ref& d : *kivo_Datum::table) {
      velmarch_Level* l = dynamic_cast<velmarch_Level*>(d.get());
      if (l && (!largest || l->width * l->height > largest->width * largest->height)) largest = l;
    }
    new velmarch_Game();
    velmarch_Game* game = velmarch_Game::instance.get();
    largest->mode = velmarch_Level::MODE_DUEL;  // played against the computer, whatever it was
    largest->introText = nullptr;
    game->backActivity = new kivo_Activity();
    game->startStage(largest.get());
    app->setCurrentActivity(game);
    fillPools(game);
    auto step = [&] {
      if (game->phase == velmarch_Game::WAITING && game->currentSide == 0 && game->messageState == 0) {
        game->showHint();
        game->touchUp(width - 20, 15);
      }
      kivo_Graphics3D::instance->clear(0xFF000000);
      app->update();
      app->draw();
    };
    for (int i = 0; i < 120; ++i) step();
    int64_t made = 0, frames = 0;
    for (auto _ : state) {
      if (game->phase >= velmarch_Game::INTRO) {
        state.PauseTiming();
        app->setCurrentActivity(game);
        game->restartStage();
        for (int i = 0; i < 120; ++i) step();
        state.ResumeTiming();
      }
      const int64_t before = kv_test::allocationCount();
      step();
      if (game->phase < velmarch_Game::INTRO) {
        made += kv_test::allocationCount() - before;
        ++frames;
      }
    }
    state.counters["cells"] = largest->width * largest->height;
    state.counters["allocations_per_frame"] = frames ? static_cast<double>(made) / static_cast<double>(frames) : 0.0;
  }
  scene.close();
}
BENCHMARK(BM_ShippedLevelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
