#pragma once
// The pause screen, which the play screen pushes: continue, restart the stage, the options, or
// leave play for the screen the stage was started from. Back continues.

#include "game/screens/MenuActivity.h"

KV_REF(velmarch_Pause);

class velmarch_Pause : public velmarch_MenuActivity {
  KV_CLASS(velmarch_Pause, velmarch_MenuActivity)

 public:
  static constexpr int32_t CONTINUE = 1;
  static constexpr int32_t RESTART = 2;
  static constexpr int32_t OPTIONS = 3;
  static constexpr int32_t QUIT = 4;
  static constexpr int32_t LINK = 5;

  void buildContent(kivo_ui_Screen* screen, kivo_ui_Composite* content) override;
  void handleEvent(int32_t code, lang_Object* source, lang_Object* argument) override;

  // The play screen; its restart and its return activity.
  static kivo_Activity* game();
  static void restartStage();

  static velmarch_Pause__ref instance;
};
