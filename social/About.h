#pragma once
// The about page (data class 11), from the title.
// Until its own screen is built it is a plain screen that goes back.

#include "game/screens/PlainScreen.h"

KV_REF(social_About);

class social_About : public velmarch_PlainScreen {
  KV_CLASS(social_About, velmarch_PlainScreen)

 public:
  social_About();
  static constexpr int32_t CLASS_ID = 11;
  // The one screen, made on first use.
  static social_About* getInstance();
  static social_About__ref instance;
};
