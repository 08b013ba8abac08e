/*
 * Turns a recipe of source decks and counts into a playable deck. read checks each count against
 * its source, which buildDeck relies on when it takes that many entries from the front of a
 * shuffled index list. That list, order, is one scratch array reused for each source, so a source
 * must be drawn from completely before the next shuffle.
 */
#include "game/screens/DuelDeck.h"

#include <string>
#include <utility>

#include "framework/util/MathUtils.h"
#include "game/model/ReadReference.h"
#include "runtime/IllegalArgumentException.h"

velmarch_DuelDeck::velmarch_DuelDeck() : order(Array<int32_t>::make(MAX_SOURCE_ENTRIES)) {}

void velmarch_DuelDeck::read(kivo_Resource* reader) {
  const int32_t k = reader->readShort();
  if (k < 0) kv_throw<lang_IllegalArgumentException>(std::string_view("a duel recipe of " + std::to_string(k) + " sources"));
  counts = Array<int32_t>::make(k);
  sources = Array<velmarch_Deck__ref>::make(k);
  cardCount = 0;
  for (int32_t i = 0; i < k; ++i) {
    const int32_t count = reader->readByte();
    velmarch_Deck__ref source = velmarch_readReferenceTo<velmarch_Deck>(reader, "a duel recipe's source");
    const int32_t entries = source->cards ? source->cards->length : 0;
    // The shuffle has room for 16 entries, and a draw takes each entry once at most.
    if (entries > MAX_SOURCE_ENTRIES || count < 0 || count > entries) {
      kv_throw<lang_IllegalArgumentException>(std::string_view("a duel recipe draws " + std::to_string(count) +
                                                               " entries from a deck of " + std::to_string(entries)));
    }
    (*counts)[i] = count;
    (*sources)[i] = source;
    cardCount += count;
  }
}

// Each step swaps the last open place with a random one at or before it, since random includes its
// bound, so an entry may also stay put. With n of 0 or 1 nothing moves.
void velmarch_DuelDeck::shuffle(Array<int32_t>* array, int32_t n) {
  for (int32_t i = n - 1; i >= 1; --i) {
    const int32_t j = kivo_util_MathUtils::random(i);
    std::swap((*array)[i], (*array)[j]);
  }
}

void velmarch_DuelDeck::shuffleOrder(int32_t n) {
  for (int32_t j = 0; j < order->length; ++j) (*order)[j] = j;
  shuffle(order.get(), n);
}

velmarch_Deck__ref velmarch_DuelDeck::buildDeck() {
  // Despite its name this receives each drawn entry's copies, not identifiers.
  ArrayRef<int32_t> ids = Array<int32_t>::make(cardCount);
  ArrayRef<velmarch_Card__ref> cards = Array<velmarch_Card__ref>::make(cardCount);
  int32_t k = 0;
  for (int32_t i = 0; sources && i < sources->length; ++i) {
    velmarch_Deck* deck = (*sources)[i].get();
    shuffleOrder(deck->cards ? deck->cards->length : 0);
    // From a five-entry source with count 2 and order 3, 0, 4, 1, 2, entries 3 and 0 are taken.
    for (int32_t j = 0; j < (*counts)[i]; ++j) {
      const int32_t e = (*order)[j];
      (*cards)[k] = (*deck->cards)[e];
      (*ids)[k] = (*deck->counts)[e];
      ++k;
    }
  }
  velmarch_Deck__ref built = new velmarch_Deck();
  built->cards = cards;
  built->counts = ids;
  return built;
}
