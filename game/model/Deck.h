#pragma once
// The stock of cards one side may play in a stage: entries of (card, copies left), never
// shuffled; entries keep their order, which is the order the hand shows and the computer tries.

#include "game/model/Card.h"

KV_REF(velmarch_Deck);

class velmarch_Deck : public kivo_Datum {
  KV_CLASS(velmarch_Deck, kivo_Datum)

 public:
  static constexpr int32_t CLASS_ID = 23;

  // n, then n entries of (count, card reference). Throws lang_IllegalArgumentException for a
  // negative n or count, or an entry that is not a card.
  void read(kivo_Resource* reader) override;

  // The first entry holding the card (kivo_Platform::refEquals), -1 when none.
  int32_t indexOf(lang_Object* card);
  // Copies left of the card's first entry; 0 when the deck does not list it.
  int32_t getCount(lang_Object* card);
  bool contains(lang_Object* card) { return getCount(card) >= 1; }
  // At least n copies of the card that is datum `datumId` of the loaded table.
  bool hasAtLeast(int32_t datumId, int32_t n);
  // Shares the other deck's card list and copies its counts.
  void copyFrom(velmarch_Deck* other);
  // Copies left over all entries.
  int32_t totalCount() const noexcept;

  ArrayRef<int32_t> counts;
  ArrayRef<velmarch_Card__ref> cards;
};
