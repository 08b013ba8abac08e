#pragma once
// The age question asked before the social screens while option bit 4 is set (data class 12).
// Until its own screen is built it is a plain screen that goes back.

#include "game/screens/PlainScreen.h"

KV_REF(social_AgeGate);

class social_AgeGate : public velmarch_PlainScreen {
  KV_CLASS(social_AgeGate, velmarch_PlainScreen)

 public:
  social_AgeGate();
  static constexpr int32_t CLASS_ID = 12;
  // Pushes target, by way of this screen while the age check is pending.
  static void open(kivo_Activity* target);
  kivo_Activity__ref target;
  // The one screen, made on first use.
  static social_AgeGate* getInstance();
  static social_AgeGate__ref instance;
};
