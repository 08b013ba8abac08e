/*
 * Loads the friends' ranking through a request chain and hands the result to the board it
 * inherits. Entering the screen starts a request if the chain agrees, and so does each real change
 * of mode or scope. Events the board does not claim go to the chain when they come from the
 * service, and the page is shown once the chain says it has arrived.
 */
#include "social/FacebookLeaderboard.h"


social_FacebookLeaderboard__ref social_FacebookLeaderboard::instance;

social_FacebookLeaderboard* social_FacebookLeaderboard::getInstance() {
  if (!instance) instance = new social_FacebookLeaderboard();
  return instance.get();
}

social_FacebookLeaderboard::social_FacebookLeaderboard()
    : chain([this](social_SocialService* service) {
        service->queryFacebookLeaderboard(mode, lang_String::valueOf(scope).get());
      },
            social_SocialService::EVENT_FACEBOOK_LEADERBOARD_FAILED,
            social_SocialService::EVENT_FACEBOOK_LEADERBOARD_LOADED, social_RequestChain::LOADING_BOARD) {}

void social_FacebookLeaderboard::onEnter() {
  social_Leaderboard::onEnter();
  if (chain.begin(this)) requestList();
}

void social_FacebookLeaderboard::onLeave() {
  chain.end(this);
  social_Leaderboard::onLeave();
}

void social_FacebookLeaderboard::buildOverlay(kivo_ui_Screen* shownScreen, kivo_ui_Composite*) { addBack(shownScreen, BACK); }

void social_FacebookLeaderboard::setMode(int32_t value) {
  // The early return keeps a repeated choice of the same mode from sending a second request.
  if (value == mode) return;
  social_Leaderboard::setMode(value);
  requestList();
}

void social_FacebookLeaderboard::setScope(int32_t value) {
  if (value == scope) return;
  social_Leaderboard::setScope(value);
  requestList();
}

void social_FacebookLeaderboard::handleEvent(int32_t code, lang_Object* source, lang_Object* argument) {
  if (handleBoardEvent(code, source, argument)) return;
  if (source && source == social_SocialService::instance.get()) {
    // The argument is cast to a list of entries only after the chain accepts the event, since
    // other service events come this way too.
    if (chain.serviceEvent(this, mode, code)) {
      hideBusy();
      showEntries(kv_cast<Array<social_LeaderboardEntry__ref>>(argument));
    }
  } else if (auto* widget = dynamic_cast<kivo_ui_Widget*>(source)) {
    if (widget->getId() == BACK) onBack();
  }
}
