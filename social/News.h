#pragma once
// The game's news page, which the title's news button opens.
// Until its own screen is built it is a plain screen that goes back.

#include "game/screens/PlainScreen.h"

KV_REF(social_News);

class social_News : public velmarch_PlainScreen {
  KV_CLASS(social_News, velmarch_PlainScreen)

 public:
  social_News();
  static constexpr int32_t EVENT_UPDATED = 1;
  // Fetches the news again; the title listens for EVENT_UPDATED (nothing yet).
  static void refresh();
  // The one screen, made on first use.
  static social_News* getInstance();
  static social_News__ref instance;
};
