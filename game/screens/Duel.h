#pragma once
// The duel map (data class 19, datum 35): a world map whose every region is open, each with a
// deck recipe; a duel gives both sides a deck freshly drawn from the region's recipe and is
// played without hints. It keeps no results.

#include "game/screens/DuelDeck.h"
#include "game/screens/World.h"

KV_REF(velmarch_Duel);

class velmarch_Duel : public velmarch_World {
  KV_CLASS(velmarch_Duel, velmarch_World)

 public:
  static constexpr int32_t CLASS_ID = 19;
  static constexpr int32_t DATUM = 35;
  static constexpr int32_t ALL_OPEN = 1000;

  // The strip, then m regions of (x, y in the 402 x 480 design space, stage datum, recipe).
  void read(kivo_Resource* reader) override;
  // Both decks drawn anew from the region's recipe, hints off, then the map's start.
  void startStage() override;

  static int32_t toMapX(int32_t x) { return static_cast<int32_t>(int64_t{x} * 858 / 402); }
  static int32_t toMapY(int32_t y) { return 1024 - static_cast<int32_t>(int64_t{480 - y} * 1024 / 480); }

  static velmarch_Duel__ref instance;

  ArrayRef<velmarch_DuelDeck__ref> stageDecks;
};
