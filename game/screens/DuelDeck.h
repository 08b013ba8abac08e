#pragma once
// The deck recipe of one duel region: from each source deck in turn, a number of its entries
// drawn at random (each with its card and copies), so every duel is played with a fresh hand.

#include "framework/core/Datum.h"
#include "game/model/Deck.h"

KV_REF(velmarch_DuelDeck);

class velmarch_DuelDeck : public kivo_Datum {
  KV_CLASS(velmarch_DuelDeck, kivo_Datum)

 public:
  // Source decks hold at most this many entries.
  static constexpr int32_t MAX_SOURCE_ENTRIES = 16;

  velmarch_DuelDeck();

  // k, then k times (count byte, source deck reference). Throws lang_IllegalArgumentException
  // for a negative k, a reference that is not a deck, a source of more than 16 entries or a
  // count outside 0..its source's entries.
  void read(kivo_Resource* reader) override;
  // A new deck drawn from the recipe; every call draws anew.
  velmarch_Deck__ref buildDeck();
  // order[j] = j for every entry, then its first n shuffled.
  void shuffleOrder(int32_t n);
  // Fisher-Yates over the first n entries with the shared generator.
  static void shuffle(Array<int32_t>* array, int32_t n);

  int32_t cardCount = 0;
  ArrayRef<int32_t> counts;
  ArrayRef<velmarch_Deck__ref> sources;
  const ArrayRef<int32_t> order;
};
