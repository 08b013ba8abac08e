#pragma once
// The player's profile, from the options through the age gate.
// Until its own screen is built it is a plain screen that goes back.

#include "game/screens/PlainScreen.h"

KV_REF(social_Profile);

class social_Profile : public velmarch_PlainScreen {
  KV_CLASS(social_Profile, velmarch_PlainScreen)

 public:
  social_Profile();

  // The one screen, made on first use.
  static social_Profile* getInstance();
  static social_Profile__ref instance;
};
