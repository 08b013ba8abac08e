/*
 * Loads the card catalogue from the data stream and publishes it through a static instance, which
 * the board picks up when it sets up a level. The cards come first, then the texts of the ability
 * types.
 */
#include "game/model/Bestiary.h"

#include "game/model/ReadReference.h"

velmarch_Bestiary__ref velmarch_Bestiary::instance;

void velmarch_Bestiary::read(kivo_Resource* reader) {
  instance = this;
  int32_t n = reader->readShort();
  cards = Array<velmarch_Card__ref>::make(n);
  for (int32_t i = 0; i < cards->length; ++i) {
    velmarch_Card__ref card = velmarch_readReferenceTo<velmarch_Card>(reader, "a catalogue entry");
    card->index = i;
    (*cards)[i] = card;
  }
  int32_t m = reader->readShort();
  // Sized by TYPE_COUNT and not by m, so a type can index them directly however many entries the
  // data lists.
  typeNames = Array<lang_String__ref>::make(velmarch_Card::TYPE_COUNT);
  typeKeys = Array<lang_String__ref>::make(velmarch_Card::TYPE_COUNT);
  typeDescriptions = Array<lang_String__ref>::make(velmarch_Card::TYPE_COUNT);
  for (int32_t k = 0; k < m; ++k) {
    int32_t t = reader->readByte();
    lang_String__ref typeName = reader->readUTF();
    lang_String__ref key = reader->readUTF();
    lang_String__ref description = reader->readUTF();
    // Outside the tables: read to stay in step with the stream, then dropped.
    if (t < 0 || t >= velmarch_Card::TYPE_COUNT) continue;
    (*typeNames)[t] = localize(typeName.get());
    (*typeKeys)[t] = key;
    (*typeDescriptions)[t] = localize(description.get());
  }
}
