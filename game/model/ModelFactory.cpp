/*
 * Turns a class id into a new object holding only its defaults, such as a level for 21; a class
 * without a case here yields null.
 */
#include "game/model/ModelFactory.h"

#include "game/model/AIStrategy.h"
#include "game/model/Bestiary.h"
#include "game/model/Level.h"

kivo_Datum__ref velmarch_ModelFactory::create(int32_t classId) {
  switch (classId) {
    case velmarch_Level::CLASS_ID: return new velmarch_Level();
    case velmarch_Card::CLASS_ID: return new velmarch_Card();
    case velmarch_Deck::CLASS_ID: return new velmarch_Deck();
    case velmarch_Bestiary::CLASS_ID: return new velmarch_Bestiary();
    case velmarch_AIStrategy::CLASS_ID: return new velmarch_AIStrategy();
    default: return nullptr;
  }
}
