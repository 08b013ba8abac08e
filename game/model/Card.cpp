/*
 * Reads one catalogue card and folds its direction word into the six-bit mask that the combat
 * rules test.
 */
#include "game/model/Card.h"

#include <string>

void velmarch_Card::read(kivo_Resource* reader) {
  lang_String__ref text = reader->readUTF();
  int32_t t = reader->readByte();
  int32_t h = reader->readByte();
  int32_t a = reader->readByte();
  bool vanishes = reader->readBooleanByte();
  int32_t word = reader->readInt();
  int32_t sprite0 = reader->readShort();
  int32_t sprite1 = reader->readShort();
  // Checked before any field is set, so a refused card keeps the values it had.
  if (t < 0 || t >= TYPE_COUNT) {
    kv_throw<lang_IllegalArgumentException>(std::string_view("card type " + std::to_string(t) + " outside 0..25"));
  }
  if (h < 1) kv_throw<lang_IllegalArgumentException>(std::string_view("card health " + std::to_string(h) + " below 1"));
  name = localize(text.get());
  type = t;
  health = h;
  attack = a;
  vanishesOnDeath = vanishes;
  arrows = arrowsFromWord(word);
  spriteIndices = Array<int32_t>::of({sprite0, sprite1});
}

int32_t velmarch_Card::arrowsFromWord(int32_t word) noexcept {
  int32_t mask = 0;
  uint32_t v = static_cast<uint32_t>(word);
  // For 0x100200 the digits are 1, 0, 0, 2, 0, 0, so bits 0 and 3 are set and the mask is 9.
  for (int32_t i = 0; v != 0; ++i) {
    if ((v & 0xF00000u) != 0) mask |= 1 << i;
    v <<= 4;
  }
  return mask;
}
