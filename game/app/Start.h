#pragma once
// The start screen: the story, the tutorial and the duels; back returns to the title.

#include "game/screens/MenuActivity.h"

KV_REF(velmarch_Start);

class velmarch_Start : public velmarch_MenuActivity {
  KV_CLASS(velmarch_Start, velmarch_MenuActivity)

 public:
  static constexpr int32_t BACK = 1;
  static constexpr int32_t STORY = 2;
  static constexpr int32_t TUTORIAL = 3;
  static constexpr int32_t DUEL = 4;

  velmarch_Start();

  void buildContent(kivo_ui_Screen* screen, kivo_ui_Composite* content) override;
  void buildOverlay(kivo_ui_Screen* screen, kivo_ui_Composite* parent) override;
  void handleEvent(int32_t code, lang_Object* source, lang_Object* argument) override;

  // The screens the entries lead to.
  static kivo_Activity* storyMap();
  static kivo_Activity* duelMap();
  // Prepares the tutorial's first stage and returns the play screen.
  static kivo_Activity* tutorialStage();

  static velmarch_Start__ref instance;
  static kivo_Activity__ref storyPlaceholder;
  static kivo_Activity__ref duelPlaceholder;
};
