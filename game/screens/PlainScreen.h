#pragma once
// A menu screen with only a title and the corner back button: what the start screen opens for a
// map the data does not hold. Back (the button or the key) returns to the screen it was entered
// from.

#include "game/screens/MenuActivity.h"

KV_REF(velmarch_PlainScreen);

class velmarch_PlainScreen : public velmarch_MenuActivity {
  KV_CLASS(velmarch_PlainScreen, velmarch_MenuActivity)

 public:
  static constexpr int32_t BACK = 1;

  explicit velmarch_PlainScreen(const lang_String__ref& title);

  void buildContent(kivo_ui_Screen* screen, kivo_ui_Composite* content) override;
  void buildOverlay(kivo_ui_Screen* screen, kivo_ui_Composite* parent) override;
  void handleEvent(int32_t code, lang_Object* source, lang_Object* argument) override;
  std::string screenName() const override;

  lang_String__ref title;
};
