#pragma once
// How one side of a stage plays when the computer moves for it: the weights of the opening,
// of being ahead and of being behind, and how full the field is when the opening ends.

#include "framework/core/Datum.h"
#include "game/model/AITactics.h"

KV_REF(velmarch_AIStrategy);

class velmarch_AIStrategy : public kivo_Datum {
  KV_CLASS(velmarch_AIStrategy, kivo_Datum)

 public:
  static constexpr int32_t CLASS_ID = 25;

  velmarch_AIStrategy();
  // One signed byte, then the three tactics of six shorts each (37 bytes).
  void read(kivo_Resource* reader) override;

  // The opening lasts while fewer than this percentage of the field's cells are occupied.
  int32_t openingPercent = 0;
  velmarch_AITactics__ref openingTactics;
  velmarch_AITactics__ref aheadTactics;   // more units than the other side
  velmarch_AITactics__ref behindTactics;  // equal or fewer
};
