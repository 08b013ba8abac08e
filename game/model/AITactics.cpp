/*
 * Reads the six scoring weights in stream order; swapping two lines would swap their meanings.
 */
#include "game/model/AITactics.h"

void velmarch_AITactics::read(kivo_Resource* reader) {
  baseWeight = reader->readShort();
  healthWeight = reader->readShort();
  attackWeight = reader->readShort();
  arrowWeight = reader->readShort();
  openArrowWeight = reader->readShort();
  specialWeight = reader->readShort();
}
