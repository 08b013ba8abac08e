#pragma once
// The age question (data class 12), asked before the profile until the player has confirmed it
// once: an about page with a confirm and a decline button in place of the back button. While
// the game's AGE_CHECK_PENDING flag is set, open() shows it; confirming clears the flag (saved
// with the game) and replaces the gate by its target, so back from the target goes where back
// from the gate would have gone; declining goes back and keeps the flag.

#include "social/About.h"

KV_REF(social_AgeGate);

class social_AgeGate : public social_About {
  KV_CLASS(social_AgeGate, social_About)

 public:
  static constexpr int32_t CLASS_ID = 12;
  static constexpr int32_t KIND_CONFIRM = 3;
  static constexpr int32_t KIND_DECLINE = 4;

  // Pushes target, by way of the gate while the age check is pending.
  static void open(kivo_Activity* target);

  // The question's heading, then the page record of an about page.
  void read(kivo_Resource* reader) override;
  void buildOverlay(kivo_ui_Screen* screen, kivo_ui_Composite* parent) override;
  void handleEvent(int32_t code, lang_Object* source, lang_Object* argument) override;

  // The gate read from the data file; without one, a gate with the question only.
  static social_AgeGate* getInstance();
  static social_AgeGate__ref instance;

  kivo_Activity__ref target;

 private:
  void confirm();
};
