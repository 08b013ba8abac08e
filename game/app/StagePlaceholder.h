#pragma once
// Stands in for the play screen until it is built: a plain screen whose back opens the pause
// screen, as the play screen's does, and which counts its restarts.

#include "game/screens/PlainScreen.h"

KV_REF(velmarch_StagePlaceholder);

class velmarch_StagePlaceholder : public velmarch_PlainScreen {
  KV_CLASS(velmarch_StagePlaceholder, velmarch_PlainScreen)

 public:
  velmarch_StagePlaceholder();

  // Back (the key or the corner button) pushes the pause screen.
  void request(int32_t code) override;
  void restartStage() { ++restarts; }

  static velmarch_StagePlaceholder* getInstance();
  static velmarch_StagePlaceholder__ref instance;
  int32_t restarts = 0;
};
