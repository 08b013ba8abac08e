/*
 * Gates four menu entries behind two steps that run one after the other: signing in to the
 * service, then connecting to Facebook. Entering the screen starts whichever step is still needed
 * and covers the menu with a waiting message; service events then start the next step, lift the
 * cover or turn it into a failure message. The screen listens to the service between onEnter and
 * onLeave. Button taps arrive through the same handleEvent and are told apart by their source.
 */
#include "social/FacebookMenu.h"

#include "framework/core/Base.h"
#include "framework/text/FontManager.h"
#include "native/Services.h"
#include "social/FacebookFriends.h"
#include "social/FacebookLeaderboard.h"
#include "social/FacebookPost.h"
#include "social/service/SocialService.h"

const lang_String__ref social_FacebookMenu::FAILURE =
    lang_String::literal(u"Facebook could not be reached.|Tap to continue.");

namespace {

const lang_String__ref WAITING = lang_String::literal(u"Connecting to Facebook...");
const lang_String__ref POST_LABEL = lang_String::literal(u"Share your progress");
const lang_String__ref FRIENDS_LABEL = lang_String::literal(u"Friends");
const lang_String__ref LEADERBOARD_LABEL = lang_String::literal(u"Friends' leaderboard");
const lang_String__ref DISCONNECT_LABEL = lang_String::literal(u"Disconnect");

}  // namespace

social_FacebookMenu__ref social_FacebookMenu::instance;

social_FacebookMenu* social_FacebookMenu::getInstance() {
  if (!instance) instance = new social_FacebookMenu();
  return instance.get();
}

social_FacebookMenu::social_FacebookMenu() { useEffectBackground = true; }

void social_FacebookMenu::buildContent(kivo_ui_Screen*, kivo_ui_Composite* content) {
  kivo_Font__ref font = kivo_FontManager::getFont(1);
  const std::pair<int32_t, const lang_String__ref*> entries[] = {
      {POST_PROGRESS, &POST_LABEL}, {FRIENDS, &FRIENDS_LABEL}, {LEADERBOARD, &LEADERBOARD_LABEL},
      {DISCONNECT, &DISCONNECT_LABEL}};
  // The button ids are the values buttonEvent switches on, so a new entry needs a case there as
  // well.
  for (const auto& [id, label] : entries) {
    addMenuButtons(content, this, id, kivo_Base::localize(label->get()), font, ENTRY_COLOR, 0);
  }
  addCenteredText(content);
}

void social_FacebookMenu::buildOverlay(kivo_ui_Screen* shownScreen, kivo_ui_Composite*) { addBack(shownScreen, BACK); }

void social_FacebookMenu::onEnter() {
  social_SocialActivity::onEnter();
  // The screen is a single shared object, so a message from an earlier visit is cleared before the
  // state is checked again.
  hideBusy();
  social_SocialService* service = social_SocialService::instance.get();
  if (!native_network_available() || !service) {
    showBusy(kivo_Base::localize(FAILURE.get()), 0);
    return;
  }
  // Removing first keeps one registration even if the screen is entered again without having been
  // left; a double one would handle each event twice.
  service->removeListener(this);
  service->addListener(this);
  // Signing in comes first. When that succeeds, serviceEvent goes on to connectFacebook, so the
  // waiting message stays up across both steps. A player who is already signed in and connected
  // sees the menu at once.
  if (!service->isLoggedIn()) {
    showBusy(kivo_Base::localize(WAITING.get()), 1);
    service->login();
  } else if (!service->isFacebookReady()) {
    showBusy(kivo_Base::localize(WAITING.get()), 1);
    service->connectFacebook();
  }
}

void social_FacebookMenu::onLeave() {
  if (social_SocialService* service = social_SocialService::instance.get()) service->removeListener(this);
  social_SocialActivity::onLeave();
}

void social_FacebookMenu::serviceEvent(int32_t code) {
  switch (code) {
    case social_SocialService::EVENT_LOGIN_FAILED:
    case social_SocialService::EVENT_FACEBOOK_FAILED: showBusy(kivo_Base::localize(FAILURE.get()), 0); break;
    case social_SocialService::EVENT_LOGGED_IN:
      if (social_SocialService* service = social_SocialService::instance.get()) service->connectFacebook();
      break;
    case social_SocialService::EVENT_FACEBOOK_LINKED: hideBusy(); break;
    default: break;
  }
}

void social_FacebookMenu::buttonEvent(int32_t id) {
  switch (id) {
    case BACK: onBack(); break;
    case POST_PROGRESS:
      playClickSound();
      pushScreen(social_FacebookPost::createProgressPost());
      break;
    case FRIENDS:
      playClickSound();
      pushScreen(social_FacebookFriends::getInstance());
      break;
    case LEADERBOARD:
      playClickSound();
      pushScreen(social_FacebookLeaderboard::getInstance());
      break;
    case DISCONNECT:
      if (social_SocialService* service = social_SocialService::instance.get()) service->disconnectFacebook();
      // Leaves at once, without waiting for the service to report the disconnection.
      onBack();
      break;
    default: break;
  }
}

void social_FacebookMenu::handleEvent(int32_t code, lang_Object* source, lang_Object*) {
  // A tap on the message leaves the whole screen instead of uncovering the menu, whose entries
  // need the connection that is lacking.
  if (source && source == busyScreen.get()) {
    goBack();
  } else if (source && source == social_SocialService::instance.get()) {
    serviceEvent(code);
  } else if (auto* widget = dynamic_cast<kivo_ui_Widget*>(source)) {
    buttonEvent(widget->getId());
  }
}
