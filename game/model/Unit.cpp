/*
 * Copies a cell's record member by member, leaving the base class's part alone; a field added to
 * the class needs a line here too.
 */
#include "game/model/Unit.h"

void velmarch_Unit::copyFrom(const velmarch_Unit* o) noexcept {
  card = o->card;
  cell = o->cell;
  x = o->x;
  y = o->y;
  displayFlags = o->displayFlags;
  side = o->side;
  health = o->health;
  healthBonus = o->healthBonus;
  attackBonus = o->attackBonus;
  firstStrike = o->firstStrike;
  blocksUsed = o->blocksUsed;
  pendingDamage = o->pendingDamage;
  turnPlaced = o->turnPlaced;
  turnLastHit = o->turnLastHit;
  lastEventFlags = o->lastEventFlags;
  combatFlags = o->combatFlags;
  status = o->status;
}
