/*
 * Keeps a side's stock as two parallel arrays, where entry i of counts belongs to entry i of
 * cards. A board fills its decks with copyFrom, so playing cards lowers its own counts and leaves
 * the level's deck as loaded. Lookups by card go through indexOf and see the first matching entry.
 */
#include "game/model/Deck.h"

#include <string>

#include "framework/util/ArrayUtils.h"
#include "game/model/ReadReference.h"

void velmarch_Deck::read(kivo_Resource* reader) {
  int32_t n = reader->readShort();
  if (n < 0) kv_throw<lang_IllegalArgumentException>(std::string_view("deck of " + std::to_string(n) + " entries"));
  // Filled locally and stored at the end, so a throw halfway leaves the deck unchanged.
  ArrayRef<int32_t> c = Array<int32_t>::make(n);
  ArrayRef<velmarch_Card__ref> k = Array<velmarch_Card__ref>::make(n);
  for (int32_t i = 0; i < n; ++i) {
    (*c)[i] = reader->readShort();
    if ((*c)[i] < 0) {
      kv_throw<lang_IllegalArgumentException>(std::string_view("deck count " + std::to_string((*c)[i]) + " below 0"));
    }
    (*k)[i] = velmarch_readReferenceTo<velmarch_Card>(reader, "a deck entry");
  }
  counts = c;
  cards = k;
}

int32_t velmarch_Deck::indexOf(lang_Object* card) {
  return cards ? kivo_util_ArrayUtils::indexOf(card, cards.get(), 0, cards->length) : -1;
}

int32_t velmarch_Deck::getCount(lang_Object* card) {
  int32_t i = indexOf(card);
  return i < 0 ? 0 : (*counts)[i];
}

bool velmarch_Deck::hasAtLeast(int32_t datumId, int32_t n) {
  kivo_Datum__ref card = kivo_Datum::get(datumId);
  return getCount(card.get()) >= n;
}

void velmarch_Deck::copyFrom(velmarch_Deck* other) {
  // The list is shared between both decks, so changing an entry through one changes the other.
  cards = other->cards;
  int32_t n = other->counts ? other->counts->length : 0;
  // Reuse our own counts when the length matches: a board copies its decks at every stage.
  if (!counts || counts->length != n) counts = Array<int32_t>::make(n);
  for (int32_t i = 0; i < n; ++i) (*counts)[i] = (*other->counts)[i];
}

int32_t velmarch_Deck::totalCount() const noexcept {
  int32_t total = 0;
  if (counts) {
    for (int32_t c : *counts) total += c > 0 ? c : 0;
  }
  return total;
}
