#pragma once
// The game's application: the datum factory of every class the data file may hold, the start
// (save storage, canvas, base assets, the start-up screen), saving on every pause and the click
// on every return. The option flags and saveState are velmarch_GameShell's, so the screens
// below reach them too.

#include "game/app/Storage.h"
#include "game/play/GameShell.h"

class velmarch_Main : public velmarch_GameShell {
  KV_CLASS(velmarch_Main, velmarch_GameShell)

 public:
  ~velmarch_Main() override;

  // The save storage, the canvas, the base assets, then the start-up screen.
  void onCreate() override;
  // The current screen's pause, then the save.
  void onPause() override;
  // The click sound; the arguments are not used.
  void onReturn(int32_t code, kivo_Activity* target) override;
  // A new, unread object of the class; lang_IllegalArgumentException for an unknown one.
  kivo_Datum__ref createDatum(int32_t classId) override;

  // Restores the persistent screens and the saved progress; run once while the loading picture
  // shows. Each slot is read on its own: a missing, damaged or unreadable slot starts that part
  // fresh, and loading always ends normally.
  static void loadState();

  static velmarch_Main* instance;
  static velmarch_Storage__ref storage;
  // Set when loadState begins; nothing is saved before.
  static bool loaded;

 protected:
  // Slot 1 (volumes, flags, the story), then slot 3 (the social service). A slot that cannot be
  // written keeps its previous file, is reported, and the next slot is still written.
  void writeSavedState() override;
  kivo_Activity* pauseActivity() override;
  void enterThroughAgeGate(kivo_Activity* target) override;

 private:
  // The web service's client with the game's identity, its state from slot 3 (a slot that does
  // not read starts it afresh), and the story's total reported to it.
  static void startSocialService();
};
