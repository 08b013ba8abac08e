/*
 * Reads a stage's record in stream order: a read added, dropped or moved here puts the ones after
 * it out of step with the data.
 */
#include "game/model/Level.h"

#include "game/model/ReadReference.h"

void velmarch_Level::read(kivo_Resource* reader) {
  title = localize(reader->readUTF().get());
  briefing = localizeText(reader->readStringArray());
  mode = reader->readByte();
  boardOffsetX = reader->readShort() * 2;
  boardOffsetY = reader->readShort() * 2;
  width = reader->readShort();
  height = reader->readShort();
  background = reader->readShort();
  // A wrong reference throws here, after the fields above have been replaced.
  playerStrategy = velmarch_readReferenceTo<velmarch_AIStrategy>(reader, "a level's player strategy");
  opponentStrategy = velmarch_readReferenceTo<velmarch_AIStrategy>(reader, "a level's opponent strategy");
  playerDeck = velmarch_readReferenceTo<velmarch_Deck>(reader, "a level's player deck");
  opponentDeck = velmarch_readReferenceTo<velmarch_Deck>(reader, "a level's opponent deck");
  firstSide = reader->readByte();
  winPercent = reader->readByte();
  keyCards = reader->readShortArray();
  extraCards = reader->readShortArray();
  victoryText = localizeText(reader->readStringArray());
  defeatText = localizeText(reader->readStringArray());
  introText = localizeText(reader->readStringArray());
  // Its length is not compared with width * height here; the board's setupLevel refuses a layout
  // shorter than the field.
  layout = reader->readByteArray();
}
