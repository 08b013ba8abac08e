#pragma once
// The players' leaderboard, from the title.
// Until its own screen is built it is a plain screen that goes back.

#include "game/screens/PlainScreen.h"

KV_REF(social_GlobalLeaderboard);

class social_GlobalLeaderboard : public velmarch_PlainScreen {
  KV_CLASS(social_GlobalLeaderboard, velmarch_PlainScreen)

 public:
  social_GlobalLeaderboard();

  // The one screen, made on first use.
  static social_GlobalLeaderboard* getInstance();
  static social_GlobalLeaderboard__ref instance;
};
