#pragma once
// Six weights that score a board for the computer opponent. Read inline by its strategy.

#include "framework/core/Resource.h"

KV_REF(velmarch_AITactics);

class velmarch_AITactics : public lang_Object {
  KV_CLASS(velmarch_AITactics, lang_Object)

 public:
  // Six signed shorts, in the order of the fields below.
  void read(kivo_Resource* reader);

  int32_t baseWeight = 0;       // once per unit
  int32_t healthWeight = 0;     // per hit point (health + bonus)
  int32_t attackWeight = 0;     // per attack point (card attack + bonus)
  int32_t arrowWeight = 0;      // per arrow at a cell of the field, occupied or not
  int32_t openArrowWeight = 0;  // per arrow at an empty cell
  int32_t specialWeight = 0;    // once for a card of type 19 or 20
};
