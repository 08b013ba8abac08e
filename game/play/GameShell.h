#pragma once
// The game's application as the layers below it see it: the option flags, saving the progress,
// the pause screen and the age gate. The game's application class (game/app) derives from this
// and answers the hooks; without one, saving does nothing and there is no pause screen.

#include "framework/core/Application.h"

class velmarch_GameShell : public kivo_Application {
  KV_CLASS(velmarch_GameShell, kivo_Application)

 public:
  // Option bits: the options' on/off option, and "the age check is still pending".
  static constexpr int32_t OPTION_SWITCH = 2;
  static constexpr int32_t AGE_CHECK_PENDING = 4;

  velmarch_GameShell();
  ~velmarch_GameShell() override;

  // flags = (on ? mask : 0) | (flags & ~mask).
  static void setFlag(int32_t mask, bool on);
  // Whether any bit of mask is set.
  static bool isFlagSet(int32_t mask);
  // Writes the saved progress (slots 1 and 3); nothing before it has been loaded once.
  static void saveState();
  // The pause screen the play screen pushes; null without a game application.
  static kivo_Activity* pauseScreen();
  // Pushes target, by way of the age gate while the age check is pending.
  static void openAgeGate(kivo_Activity* target);

  // One word of option bits, saved with the progress; all set in a fresh game.
  static int32_t flags;
  // The live game application, null when none.
  static velmarch_GameShell* current;

 protected:
  virtual void writeSavedState();
  virtual kivo_Activity* pauseActivity();
  // Pushes target; the application sends it through the age gate instead when it has one.
  virtual void enterThroughAgeGate(kivo_Activity* target);
};
