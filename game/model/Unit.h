#pragma once
// One cell of the board and the unit standing on it. Each cell keeps its record for the board's
// whole life; placing a unit fills the record, and an empty cell has no card.

#include "framework/core/EventSource.h"
#include "game/model/Card.h"

KV_REF(velmarch_Unit);

class velmarch_Unit : public kivo_EventSource {
  KV_CLASS(velmarch_Unit, kivo_EventSource)

 public:
  // Every field, the card handle included.
  void copyFrom(const velmarch_Unit* other) noexcept;
  // Hit points and attack with their bonuses.
  int32_t hitPoints() const noexcept { return health + healthBonus; }
  int32_t attackValue() const noexcept { return card ? card->attack + attackBonus : 0; }

  velmarch_Card__ref card;  // null: the cell is empty
  int32_t cell = 0;         // the cell's index, -1 for a hole
  int32_t x = 0;            // position in board pixels
  int32_t y = 0;
  int32_t displayFlags = 0;  // the play screen's own bits
  int32_t side = 0;
  int32_t health = 0;
  int32_t healthBonus = 0;
  int32_t attackBonus = 0;
  bool firstStrike = false;
  int32_t blocksUsed = 0;
  int32_t pendingDamage = 0;
  int32_t turnPlaced = 0;
  int32_t turnLastHit = 0;
  int32_t lastEventFlags = 0;  // flags of the latest event in which this unit attacked
  int32_t combatFlags = 0;     // bits of the rules applied in the latest fight, for display
  int32_t status = 0;          // bit T: the ability of card type T is active
};
