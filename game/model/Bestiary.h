#pragma once
// The card catalogue: every card in a fixed order (the order level layouts refer to) and, per
// ability type, a localised name, an unlocalised key and a localised description.

#include "game/model/Card.h"

KV_REF(velmarch_Bestiary);

class velmarch_Bestiary : public kivo_Datum {
  KV_CLASS(velmarch_Bestiary, kivo_Datum)

 public:
  static constexpr int32_t CLASS_ID = 24;

  // Becomes the instance before anything is read. Each card's index is set to its position (a
  // card listed twice keeps the later one). Per-type entries with a type outside 0..25 are read
  // and skipped; a later entry for a type replaces an earlier one. Throws
  // lang_IllegalArgumentException for a reference that is not a card.
  void read(kivo_Resource* reader) override;

  // The catalogue read last; null until one is read.
  static velmarch_Bestiary__ref instance;

  ArrayRef<velmarch_Card__ref> cards;
  ArrayRef<lang_String__ref> typeNames;         // 26 slots, null where the data lists none
  ArrayRef<lang_String__ref> typeKeys;          // stored as read
  ArrayRef<lang_String__ref> typeDescriptions;  // 26 slots
};
