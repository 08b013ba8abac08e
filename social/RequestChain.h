#pragma once
// The steps a list screen of the game's service (the leaderboards, the Facebook friends) takes
// on entry: sign in when needed, send a score still waiting for the board when the game's score
// option is on, then ask for the list, each behind its own busy message; every failure ends in
// one dismissible message. Only the event of the step being waited for moves the chain on, and
// it signs in at most once per entry, so a sign-in that leaves no session does not loop.

#include <functional>

#include "game/screens/MenuActivity.h"
#include "social/service/SocialService.h"

class social_RequestChain {
 public:
  enum Step { IDLE, SIGNING_IN, SUBMITTING, LOADING };
  static constexpr int32_t SUBMIT_SCORES_FLAG = 2;
  static const lang_String__ref FAILURE;
  // The leaderboards' loading message.
  static const lang_String__ref LOADING_BOARD;

  // The list's query, the events that end it and the message shown while it runs.
  social_RequestChain(std::function<void(social_SocialService*)> query, int32_t failedCode, int32_t loadedCode,
                      const lang_String__ref& loadingText)
      : query(std::move(query)), failedCode(failedCode), loadedCode(loadedCode), loadingText(loadingText) {}

  // A new entry: the sign-in may be tried again.
  void reset() noexcept {
    step = IDLE;
    signInTried = false;
  }
  // On the screen's entry: a new chain and the screen listening to the service; offline (or
  // without a service), the failure message and false.
  bool begin(velmarch_MenuActivity* screen);
  // On leaving: the screen no longer hears the service.
  void end(velmarch_MenuActivity* screen);
  // The next step for board `board`.
  void next(velmarch_MenuActivity* screen, int32_t board);
  // A service event; true when it brought the list (the caller hides the busy screen and
  // shows the data).
  bool serviceEvent(velmarch_MenuActivity* screen, int32_t board, int32_t code);
  void fail(velmarch_MenuActivity* screen);
  // The last step: the list (a waiting score has been sent by now).
  void askForList(velmarch_MenuActivity* screen, social_SocialService* service);

  Step step = IDLE;
  bool signInTried = false;

 private:
  std::function<void(social_SocialService*)> query;
  int32_t failedCode;
  int32_t loadedCode;
  lang_String__ref loadingText;
};
