#include "social/GlobalLeaderboard.h"

#include "framework/core/Base.h"
#include "framework/core/Platform.h"
#include "game/play/GameShell.h"
#include "native/Services.h"
#include "social/Profile.h"
#include "social/service/SocialService.h"

namespace {

const lang_String__ref FAILURE_TEXT = lang_String::literal(u"Could not reach the server.|Tap to go back.");
const lang_String__ref SIGNING_IN_TEXT = lang_String::literal(u"Signing in...");
const lang_String__ref SUBMITTING_TEXT = lang_String::literal(u"Sending your score...");
const lang_String__ref LOADING_TEXT = lang_String::literal(u"Loading the leaderboard...");
const lang_String__ref PROFILE_LABEL = lang_String::literal(u"Profile");

bool sameText(lang_String* a, lang_String* b) { return a == b || (a && b && a->equals(b)); }

}  // namespace

social_GlobalLeaderboard__ref social_GlobalLeaderboard::instance;

social_GlobalLeaderboard* social_GlobalLeaderboard::getInstance() {
  if (!instance) instance = new social_GlobalLeaderboard();
  return instance.get();
}

void social_GlobalLeaderboard::onEnter() {
  social_Leaderboard::onEnter();
  step = IDLE;
  signInTried = false;
  social_SocialService* service = social_SocialService::instance.get();
  if (!native_network_available() || !service) {
    profileOpened = false;
    fail();
    return;
  }
  service->removeListener(this);
  service->addListener(this);
  if (profileOpened) {
    profileOpened = false;
    renamePlayerRows();
    lastName = nullptr;
  } else {
    requestPage();
  }
}

void social_GlobalLeaderboard::onLeave() {
  if (social_SocialService* service = social_SocialService::instance.get()) service->removeListener(this);
  step = IDLE;
  social_Leaderboard::onLeave();
}

void social_GlobalLeaderboard::buildOverlay(kivo_ui_Screen* screen, kivo_ui_Composite*) {
  addBack(screen, BACK);
  addAnswer(screen, true, PROFILE_LABEL.get(), PROFILE);
}

void social_GlobalLeaderboard::fail() {
  step = IDLE;
  showBusy(kivo_Base::localize(FAILURE_TEXT.get()), 0);
}

void social_GlobalLeaderboard::requestPage() {
  social_SocialService* service = social_SocialService::instance.get();
  if (!service) {
    fail();
    return;
  }
  if (!service->isLoggedIn()) {
    // A sign-in that ended without a session is not tried again on this entry.
    if (signInTried) {
      fail();
      return;
    }
    signInTried = true;
    step = SIGNING_IN;
    showBusy(kivo_Base::localize(SIGNING_IN_TEXT.get()), 1);
    service->login();
  } else if (velmarch_GameShell::isFlagSet(SUBMIT_SCORES_FLAG) && service->hasPendingScore(mode)) {
    step = SUBMITTING;
    showBusy(kivo_Base::localize(SUBMITTING_TEXT.get()), 1);
    service->submitPendingScore(mode);
  } else {
    askForPage(service);
  }
}

void social_GlobalLeaderboard::askForPage(social_SocialService* service) {
  step = LOADING;
  showBusy(kivo_Base::localize(LOADING_TEXT.get()), 1);
  service->queryLeaderboard(mode, lang_String::valueOf(scope).get(), count);
}

void social_GlobalLeaderboard::serviceEvent(int32_t code, lang_Object* data) {
  switch (code) {
    case social_SocialService::EVENT_LOGIN_FAILED:
      if (step == SIGNING_IN) fail();
      break;
    case social_SocialService::EVENT_LOGGED_IN:
      if (step == SIGNING_IN) requestPage();
      break;
    case social_SocialService::EVENT_SCORE_FAILED:
      if (step == SUBMITTING) fail();
      break;
    case social_SocialService::EVENT_SCORE_SUBMITTED:
      // The submission is the step before the page: the next request asks for it.
      if (step == SUBMITTING && social_SocialService::instance) askForPage(social_SocialService::instance.get());
      break;
    case social_SocialService::EVENT_LEADERBOARD_FAILED:
      if (step == LOADING) fail();
      break;
    case social_SocialService::EVENT_LEADERBOARD_LOADED:
      if (step == LOADING) {
        step = IDLE;
        hideBusy();
        showEntries(kv_cast<Array<social_LeaderboardEntry__ref>>(data));
      }
      break;
    default: break;
  }
}

void social_GlobalLeaderboard::buttonEvent(int32_t id) {
  if (id == BACK) {
    onBack();
  } else if (id == PROFILE) {
    playClickSound();
    social_SocialService* service = social_SocialService::instance.get();
    lastName = service ? service->getPlayerName() : nullptr;
    profileOpened = true;
    openAgeGate(social_Profile::getInstance());
  }
}

void social_GlobalLeaderboard::renamePlayerRows() {
  social_SocialService* service = social_SocialService::instance.get();
  lang_String__ref name = service ? service->getPlayerName() : nullptr;
  if (sameText(name.get(), lastName.get()) || !model || !model->entries) return;
  for (social_LeaderboardEntry__ref& entry : *model->entries) {
    if (entry && entry->isPlayer) entry->name = name;
  }
  showEntries(model->entries);
}

void social_GlobalLeaderboard::setMode(int32_t value) {
  if (value == mode) return;
  social_Leaderboard::setMode(value);
  requestPage();
  kivo_Platform::flushDisposeQueue();
}

void social_GlobalLeaderboard::setScope(int32_t value) {
  if (value == scope) return;
  social_Leaderboard::setScope(value);
  requestPage();
  kivo_Platform::flushDisposeQueue();
}

void social_GlobalLeaderboard::handleEvent(int32_t code, lang_Object* source, lang_Object* argument) {
  if (handleBoardEvent(code, source, argument)) return;
  if (source && source == social_SocialService::instance.get()) {
    serviceEvent(code, argument);
  } else if (auto* widget = dynamic_cast<kivo_ui_Widget*>(source)) {
    buttonEvent(widget->getId());
  }
}
