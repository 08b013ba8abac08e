/*
 * Reads the duel map and prepares the decks of each duel. read fills four arrays that share one
 * index per region, and startStage uses the selected region's recipe to fill the selected stage
 * before the world map starts it.
 */
#include "game/screens/Duel.h"

#include <string>

#include "framework/core/Resource.h"
#include "runtime/IllegalArgumentException.h"

velmarch_Duel__ref velmarch_Duel::instance;

void velmarch_Duel::read(kivo_Resource* reader) {
  readMapImageIds(reader);
  const int32_t m = reader->readShort();
  if (m < 0 || m > ALL_OPEN) {
    kv_throw<lang_IllegalArgumentException>(std::string_view("a duel map of " + std::to_string(m) + " regions"));
  }
  regionX = Array<int16_t>::make(m);
  regionY = Array<int16_t>::make(m);
  regionStage = Array<int16_t>::make(m);
  stageDecks = Array<velmarch_DuelDeck__ref>::make(m);
  // Positions are scaled from the design space to the map: (201, 240) becomes (429, 512).
  for (int32_t i = 0; i < m; ++i) {
    (*regionX)[i] = static_cast<int16_t>(toMapX(reader->readShort()));
    (*regionY)[i] = static_cast<int16_t>(toMapY(reader->readShort()));
    (*regionStage)[i] = static_cast<int16_t>(reader->readShort());
    velmarch_DuelDeck__ref recipe = new velmarch_DuelDeck();
    recipe->read(reader);
    (*stageDecks)[i] = recipe;
  }
  progress = ALL_OPEN;
}

void velmarch_Duel::startStage() {
  if (selectedStage && stageDecks && selectedRegion >= 0 && selectedRegion < stageDecks->length) {
    velmarch_DuelDeck* recipe = (*stageDecks)[selectedRegion].get();
    selectedStage->hintEnabled = false;
    // Two separate calls, so the sides get independent draws and share no deck object.
    selectedStage->playerDeck = recipe->buildDeck();
    selectedStage->opponentDeck = recipe->buildDeck();
  }
  velmarch_World::startStage();
}
