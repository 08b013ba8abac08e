#pragma once
// What the rules of one fight add to the attacker or grant the defender; refilled for every fight.

#include "runtime/Runtime.h"

KV_REF(velmarch_CombatModifiers);

class velmarch_CombatModifiers : public lang_Object {
  KV_CLASS(velmarch_CombatModifiers, lang_Object)

 public:
  static constexpr int32_t UNLIMITED_BLOCKS = 10000;

  void clear() noexcept { attackBonus = damageReduction = maxBlocks = blockDirections = 0; }

  int32_t attackBonus = 0;      // attacker's side only
  int32_t damageReduction = 0;  // defender's side
  int32_t maxBlocks = 0;        // attacks the defender may block in all
  int32_t blockDirections = 0;  // bit e: attacks arriving on the defender's side e may be blocked
};
