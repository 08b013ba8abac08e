/*
 * The member step ties the calls together: it is set before each request, and serviceEvent()
 * compares it with the step an event belongs to. A full run goes SIGNING_IN, SUBMITTING, LOADING
 * and back to IDLE, skipping what is not needed. begin() sends nothing itself, so the caller
 * follows a true result with next().
 */
#include "social/RequestChain.h"

#include "framework/core/Base.h"
#include "game/play/GameShell.h"
#include "native/Services.h"

const lang_String__ref social_RequestChain::FAILURE =
    lang_String::literal(u"Could not reach the server.|Tap to go back.");
const lang_String__ref social_RequestChain::LOADING_BOARD = lang_String::literal(u"Loading the leaderboard...");

namespace {

const lang_String__ref SIGNING_IN_TEXT = lang_String::literal(u"Signing in...");
const lang_String__ref SUBMITTING_TEXT = lang_String::literal(u"Sending your score...");

}  // namespace

bool social_RequestChain::begin(velmarch_MenuActivity* screen) {
  reset();
  social_SocialService* service = social_SocialService::instance.get();
  if (!native_network_available() || !service) {
    fail(screen);
    return false;
  }
  service->removeListener(screen);
  service->addListener(screen);
  return true;
}

void social_RequestChain::end(velmarch_MenuActivity* screen) {
  if (social_SocialService* service = social_SocialService::instance.get()) service->removeListener(screen);
  reset();
}

void social_RequestChain::fail(velmarch_MenuActivity* screen) {
  // Back to IDLE, so a late answer cannot move the chain on behind the message. signInTried stays
  // set until reset().
  step = IDLE;
  screen->showBusy(kivo_Base::localize(FAILURE.get()), 0);
}

void social_RequestChain::next(velmarch_MenuActivity* screen, int32_t board) {
  social_SocialService* service = social_SocialService::instance.get();
  if (!service) {
    fail(screen);
  } else if (!service->isLoggedIn()) {
    if (signInTried) {
      fail(screen);
      return;
    }
    signInTried = true;
    // Set before login(), so an answer that comes inside the call already finds its step.
    step = SIGNING_IN;
    screen->showBusy(kivo_Base::localize(SIGNING_IN_TEXT.get()), 1);
    service->login();
  } else if (velmarch_GameShell::isFlagSet(SUBMIT_SCORES_FLAG) && service->hasPendingScore(board)) {
    step = SUBMITTING;
    screen->showBusy(kivo_Base::localize(SUBMITTING_TEXT.get()), 1);
    service->submitPendingScore(board);
  } else {
    askForList(screen, service);
  }
}

void social_RequestChain::askForList(velmarch_MenuActivity* screen, social_SocialService* service) {
  step = LOADING;
  screen->showBusy(kivo_Base::localize(loadingText.get()), 1);
  query(service);
}

bool social_RequestChain::serviceEvent(velmarch_MenuActivity* screen, int32_t board, int32_t code) {
  const Step waited = code == social_SocialService::EVENT_LOGIN_FAILED || code == social_SocialService::EVENT_LOGGED_IN
                          ? SIGNING_IN
                      : code == social_SocialService::EVENT_SCORE_FAILED ||
                              code == social_SocialService::EVENT_SCORE_SUBMITTED
                          ? SUBMITTING
                      : code == failedCode || code == loadedCode ? LOADING
                                                                 : IDLE;
  // The test for IDLE is needed because an unrelated event maps to IDLE and would otherwise match
  // an idle chain. A score answer that arrives during LOADING maps to SUBMITTING and is dropped
  // here too.
  if (waited == IDLE || waited != step) return false;
  if (code == loadedCode) {
    step = IDLE;
    return true;
  }
  if (code == social_SocialService::EVENT_LOGGED_IN) {
    next(screen, board);
  } else if (code == social_SocialService::EVENT_SCORE_SUBMITTED && social_SocialService::instance) {
    // Goes straight to the list instead of through next(), which would ask about a waiting score
    // again and could send a second one.
    askForList(screen, social_SocialService::instance.get());
  } else {
    fail(screen);
  }
  return false;
}
