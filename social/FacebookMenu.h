#pragma once
// The way into Facebook: makes sure the player is signed in to the game's service and connected
// to Facebook, then offers the progress post, the friends, the Facebook leaderboard and
// disconnecting. Every entry checks the network, the sign-in and the connection again; any
// failure is one dismissible message whose tap leaves. It draws the menus' animated background.

#include "social/SocialActivity.h"

KV_REF(social_FacebookMenu);

class social_FacebookMenu : public social_SocialActivity {
  KV_CLASS(social_FacebookMenu, social_SocialActivity)

 public:
  static constexpr int32_t BACK = 1;
  static constexpr int32_t POST_PROGRESS = 2;
  static constexpr int32_t FRIENDS = 3;
  static constexpr int32_t LEADERBOARD = 4;
  static constexpr int32_t DISCONNECT = 6;
  static constexpr int32_t ENTRY_COLOR = static_cast<int32_t>(0xFFBBFF00u);
  static const lang_String__ref FAILURE;

  social_FacebookMenu();

  void onEnter() override;
  void onLeave() override;
  void buildContent(kivo_ui_Screen* screen, kivo_ui_Composite* content) override;
  void buildOverlay(kivo_ui_Screen* screen, kivo_ui_Composite* parent) override;
  void handleEvent(int32_t code, lang_Object* source, lang_Object* argument) override;

  void serviceEvent(int32_t code);
  void buttonEvent(int32_t id);

  // The one screen, made on first use.
  static social_FacebookMenu* getInstance();
  static social_FacebookMenu__ref instance;
};
