#pragma once
// The leaderboard of the player's Facebook friends as the game's service ranks them. On every
// online entry it signs in when needed, sends a waiting score, then asks for the page (see
// social_RequestChain); only a back button. Rows are ranked by their place in the list.

#include "social/Leaderboard.h"
#include "social/RequestChain.h"

KV_REF(social_FacebookLeaderboard);

class social_FacebookLeaderboard : public social_Leaderboard {
  KV_CLASS(social_FacebookLeaderboard, social_Leaderboard)

 public:
  static constexpr int32_t BACK = 1;

  social_FacebookLeaderboard();

  void onEnter() override;
  void onLeave() override;
  void buildOverlay(kivo_ui_Screen* screen, kivo_ui_Composite* parent) override;
  void setMode(int32_t value) override;
  void setScope(int32_t value) override;
  void handleEvent(int32_t code, lang_Object* source, lang_Object* argument) override;

  void requestList() { chain.next(this, mode); }

  // The one screen, made on first use.
  static social_FacebookLeaderboard* getInstance();
  static social_FacebookLeaderboard__ref instance;

  social_RequestChain chain;
};
