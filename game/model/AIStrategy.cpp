/*
 * Loads the computer player's plan for one side: the opening threshold first, then three weight
 * sets in fixed stream order.
 */
#include "game/model/AIStrategy.h"

velmarch_AIStrategy::velmarch_AIStrategy()
    : openingTactics(new velmarch_AITactics()),
      aheadTactics(new velmarch_AITactics()),
      behindTactics(new velmarch_AITactics()) {}

void velmarch_AIStrategy::read(kivo_Resource* reader) {
  openingPercent = reader->readByte();
  openingTactics->read(reader);
  aheadTactics->read(reader);
  behindTactics->read(reader);
}
