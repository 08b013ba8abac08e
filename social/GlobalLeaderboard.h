#pragma once
// The game's own leaderboard. On entry (online) it signs in when needed, sends a score still
// waiting for the current mode when the game's score option is on, then asks for a page and
// shows it; each step behind its own busy message, every failure in one dismissible message
// that leaves the screen. Only the event of the step it waits for moves it on, and it signs in
// at most once per entry, so it never loops on logins. The profile button goes through the age
// gate; coming back, the player's rows take the new name without asking the service.

#include "social/Leaderboard.h"
#include "social/RequestChain.h"
#include "social/service/SocialService.h"

KV_REF(social_GlobalLeaderboard);

class social_GlobalLeaderboard : public social_Leaderboard {
  KV_CLASS(social_GlobalLeaderboard, social_Leaderboard)

 public:
  static constexpr int32_t BACK = 1;
  static constexpr int32_t PROFILE = 2;
  // The game's option bit that lets scores go to the service.
  static constexpr int32_t SUBMIT_SCORES_FLAG = social_RequestChain::SUBMIT_SCORES_FLAG;

  social_GlobalLeaderboard();

  void onEnter() override;
  // Stops listening to the service: later events are not heard.
  void onLeave() override;
  void buildOverlay(kivo_ui_Screen* screen, kivo_ui_Composite* parent) override;
  void setMode(int32_t value) override;
  void setScope(int32_t value) override;
  void handleEvent(int32_t code, lang_Object* source, lang_Object* argument) override;

  // The next step of the chain: sign in, send the waiting score, or ask for the page.
  void requestPage() { chain.next(this, mode); }
  void buttonEvent(int32_t id);
  // The player's rows take the service's player name when it changed since the profile opened.
  void renamePlayerRows();

  // The one screen, made on first use.
  static social_GlobalLeaderboard* getInstance();
  static social_GlobalLeaderboard__ref instance;

  lang_String__ref lastName;
  bool profileOpened = false;
  social_RequestChain chain;
};
