#pragma once
// A card of the catalogue: its name, ability type, health, attack, whether a dead unit of it
// leaves its cell empty, the directions it attacks in and one picture per side. Read once with
// the game's data and never changed.

#include "framework/core/Datum.h"

KV_REF(velmarch_Card);

class velmarch_Card : public kivo_Datum {
  KV_CLASS(velmarch_Card, kivo_Datum)

 public:
  static constexpr int32_t CLASS_ID = 22;
  // Ability types run 0..TYPE_COUNT - 1; the catalogue's per-type texts have that many slots.
  static constexpr int32_t TYPE_COUNT = 26;

  // Name (localised), type, health, attack, the vanish byte, the direction word, two sprite
  // indices. Throws lang_IllegalArgumentException for a type outside 0..25 or a health below 1
  // (a unit reborn with no health would change side on every update).
  void read(kivo_Resource* reader) override;

  // The six hexadecimal digits of the word, highest (bits 20..23) first, are directions 0..5; a
  // digit that is not 0 sets that direction's bit. Digits above bit 23 count for nothing.
  static int32_t arrowsFromWord(int32_t word) noexcept;

  int32_t index = 0;  // position in the catalogue
  lang_String__ref name;
  int32_t type = 0;
  int32_t health = 0;
  int32_t attack = 0;
  bool vanishesOnDeath = false;
  int32_t arrows = 0;  // bit d: attacks in direction d
  // Sprite-table indices of the card's picture for side 0 and side 1. The model has no
  // graphics: the play screen turns them into sprites (kivo_Sprite::get).
  ArrayRef<int32_t> spriteIndices;
};
