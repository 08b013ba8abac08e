/*
 * Drives the leaderboard through a request chain: entering the screen, choosing a mode or choosing
 * a scope asks the chain for its next step, and service events are passed to the chain until it
 * reports a page to show. The rows land in the base class's model, which the view turns into
 * widgets. A trip to the profile is marked by profileOpened and lastName, so the return can rename
 * the rows already held instead of asking for a page.
 */
#include "social/GlobalLeaderboard.h"

#include "framework/core/Base.h"
#include "framework/core/Platform.h"
#include "social/Profile.h"
#include "social/service/SocialService.h"

namespace {

const lang_String__ref PROFILE_LABEL = lang_String::literal(u"Profile");

bool sameText(lang_String* a, lang_String* b) { return a == b || (a && b && a->equals(b)); }

}  // namespace

social_GlobalLeaderboard__ref social_GlobalLeaderboard::instance;

// The chain runs this query when it reaches the page step, so mode, scope and count are read at
// that moment and not when the screen object is made.
social_GlobalLeaderboard::social_GlobalLeaderboard()
    : chain([this](social_SocialService* service) {
        service->queryLeaderboard(mode, lang_String::valueOf(scope).get(), count);
      },
            social_SocialService::EVENT_LEADERBOARD_FAILED, social_SocialService::EVENT_LEADERBOARD_LOADED,
            social_RequestChain::LOADING_BOARD) {}

social_GlobalLeaderboard* social_GlobalLeaderboard::getInstance() {
  if (!instance) instance = new social_GlobalLeaderboard();
  return instance.get();
}

void social_GlobalLeaderboard::onEnter() {
  social_Leaderboard::onEnter();
  // When the chain does not start, the profile mark is dropped, so a later entry asks for a page
  // instead of renaming old rows.
  if (!chain.begin(this)) {
    profileOpened = false;
    return;
  }
  if (profileOpened) {
    profileOpened = false;
    renamePlayerRows();
    lastName = nullptr;
  } else {
    requestPage();
  }
}

void social_GlobalLeaderboard::onLeave() {
  chain.end(this);
  social_Leaderboard::onLeave();
}

void social_GlobalLeaderboard::buildOverlay(kivo_ui_Screen* screen, kivo_ui_Composite*) {
  addBack(screen, BACK);
  addAnswer(screen, true, PROFILE_LABEL.get(), PROFILE);
}

void social_GlobalLeaderboard::buttonEvent(int32_t id) {
  if (id == BACK) {
    onBack();
  } else if (id == PROFILE) {
    playClickSound();
    social_SocialService* service = social_SocialService::instance.get();
    // The name is noted before the profile opens, because renamePlayerRows compares the service's
    // current name with it on the way back.
    lastName = service ? service->getPlayerName() : nullptr;
    profileOpened = true;
    openAgeGate(social_Profile::getInstance());
  }
}

void social_GlobalLeaderboard::renamePlayerRows() {
  social_SocialService* service = social_SocialService::instance.get();
  lang_String__ref name = service ? service->getPlayerName() : nullptr;
  // Two null names count as equal, so having no name before and after the visit rebuilds nothing.
  if (sameText(name.get(), lastName.get()) || !model || !model->entries) return;
  for (social_LeaderboardEntry__ref& entry : *model->entries) {
    if (entry && entry->isPlayer) entry->name = name;
  }
  showEntries(model->entries);
}

// A tap on the shown mode or scope asks for the page again: the way to reload it.
void social_GlobalLeaderboard::setMode(int32_t value) {
  social_Leaderboard::setMode(value);
  requestPage();
  kivo_Platform::flushDisposeQueue();
}

void social_GlobalLeaderboard::setScope(int32_t value) {
  social_Leaderboard::setScope(value);
  requestPage();
  kivo_Platform::flushDisposeQueue();
}

void social_GlobalLeaderboard::handleEvent(int32_t code, lang_Object* source, lang_Object* argument) {
  if (handleBoardEvent(code, source, argument)) return;
  if (source && source == social_SocialService::instance.get()) {
    if (chain.serviceEvent(this, mode, code)) {
      hideBusy();
      showEntries(kv_cast<Array<social_LeaderboardEntry__ref>>(argument));
    }
  } else if (auto* widget = dynamic_cast<kivo_ui_Widget*>(source)) {
    buttonEvent(widget->getId());
  }
}
