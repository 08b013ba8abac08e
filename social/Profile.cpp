/*
 * Service answers, field events and button clicks all arrive in handleEvent(), which sorts them by
 * source and passes them to onServiceEvent(), onFieldEvent() or a screen push. The choice of the
 * next request lies in refresh(), which runs on entry, after a sign-in and after a name change
 * made while this screen is current, and starts at most one request per call. The busy message
 * covers the wait, and the answer either ends it or leads to another refresh(). Both refresh() and
 * the service events write to the fields, so the form has to be built before they run.
 */
#include "social/Profile.h"

#include "framework/core/Application.h"
#include "framework/core/Base.h"
#include "framework/text/FontManager.h"
#include "framework/ui/RulerWidget.h"
#include "framework/ui/Scroll.h"
#include "framework/ui/StackLayout.h"
#include "native/Services.h"
#include "social/FacebookMenu.h"
#include "social/Gallery.h"
#include "social/SocialActivity.h"
#include "social/service/SocialService.h"

namespace {

const lang_String__ref HEADING = lang_String::literal(u"Your profile");
const lang_String__ref NAME_LABEL = lang_String::literal(u"Name");
const lang_String__ref DETAIL_LABEL = lang_String::literal(u"Player code");
const lang_String__ref NO_CONNECTION = lang_String::literal(u"No connection to the server.|Tap to go back.");
const lang_String__ref CONNECTING = lang_String::literal(u"Connecting...");
const lang_String__ref SAVING = lang_String::literal(u"Saving your name...");
const lang_String__ref NAME_REFUSED = lang_String::literal(u"That name was not accepted.");
const lang_String__ref GALLERY_LABEL = lang_String::literal(u"Gallery");
const lang_String__ref FACEBOOK_LABEL = lang_String::literal(u"Facebook");

// Compares by content and accepts null on either side: two nulls are the same, a null and a text
// are not. The pointer test comes first because it is what settles the case of two nulls.
bool sameText(lang_String* a, lang_String* b) { return a == b || (a && b && a->equals(b)); }

// The owner becomes the field's listener, so its taps and changes reach the owner's handleEvent(),
// where the kind tells the two fields apart. The placeholder stands in until refresh() finds a
// session with no name to send and writes the stored value.
social_TextField__ref makeField(int32_t kind, bool editable, const lang_String__ref& label, kivo_EventListener* owner) {
  social_TextField__ref field = new social_TextField();
  field->setKind(kind);
  field->setEditable(editable);
  field->setLabel(kivo_Base::localize(label.get()));
  field->setValue(social_TextField::PLACEHOLDER);
  field->setMaxLength(social_Profile::MAX_NAME);
  field->addListener(owner);
  return field;
}

}  // namespace

social_Profile__ref social_Profile::instance;

social_Profile::social_Profile() { useEffectBackground = false; }

// The static reference keeps the screen until social_SocialActivity::releaseScreens() clears it; a
// call after that makes a new one, with an empty pendingName.
social_Profile* social_Profile::getInstance() {
  if (!instance) instance = new social_Profile();
  return instance.get();
}

void social_Profile::buildLayout() {
  // Kept in a member so that onEnter() can set the form again and dropTree() can unhook its
  // listeners.
  formScreen = buildScreen(this, 0);
  setScreen(formScreen);
}

void social_Profile::dropTree() {
  unlistenTree(formScreen.get());
  formScreen = nullptr;
  // The fields are null when the form was never built. Their listeners come off before the
  // references are cleared, because afterwards this screen has no way to reach the fields.
  if (nameField) nameField->removeAllListeners();
  if (detailField) detailField->removeAllListeners();
  nameField = nullptr;
  detailField = nullptr;
  velmarch_MenuActivity::dropTree();
}

void social_Profile::buildContent(kivo_ui_Screen*, kivo_ui_Composite* content) {
  const int32_t side = percentOfCanvasWidth(5);
  // The side margins grow with the canvas, 5 percent each, while the top offset stays fixed at
  // TOP.
  placeWithMargins(content, TOP, side, 0, side);
  nameField = makeField(KIND_NAME, true, NAME_LABEL, this);
  detailField = makeField(KIND_DETAIL, false, DETAIL_LABEL, this);
  kivo_ui_Scroll__ref scroll = new kivo_ui_Scroll();
  scroll->setLayout(new kivo_ui_StackLayout(8, kivo_ui_StackLayout::VERTICAL_ORIENTATION));
  content->addChild(scroll);
  kivo_ui_LayoutData__ref headingData = kivo_ui_LayoutData::create(kivo_ui_LayoutData::LEFT, kivo_ui_LayoutData::TOP);
  headingData->marginBottom = 8;
  addTextWidget(scroll.get(), kivo_Base::localize(HEADING.get()), kivo_FontManager::getFont(2), -1, headingData);
  nameField->attach(this, scroll.get());
  kivo_ui_RulerWidget__ref ruler = new kivo_ui_RulerWidget();
  ruler->setColor(RULER_COLOR);
  scroll->addChild(ruler);
  detailField->attach(this, scroll.get());
  // Where a player looks for the rest of the social side.
  kivo_Font__ref font = kivo_FontManager::getFont(1);
  // Nothing here makes a gallery, so its entry is added only if one exists when the form is built;
  // one made later appears after the next build. The Facebook screen needs no such test because
  // its tap goes through getInstance().
  if (social_Gallery::instance) {
    addMenuButtons(scroll.get(), this, GALLERY, kivo_Base::localize(GALLERY_LABEL.get()), font, ENTRY_COLOR, 0);
  }
  addMenuButtons(scroll.get(), this, FACEBOOK, kivo_Base::localize(FACEBOOK_LABEL.get()), font, ENTRY_COLOR, 0);
}

void social_Profile::buildOverlay(kivo_ui_Screen* shownScreen, kivo_ui_Composite*) {
  kivo_ui_Item__ref back = addBackButton(shownScreen);
  // handleEvent() gets this id back through kindOf() and leads BACK to onBack().
  back->setId(BACK);
  back->addListener(this);
}

void social_Profile::onEnter() {
  velmarch_MenuActivity::onEnter();
  setScreen(formScreen);
  if (social_SocialService* service = social_SocialService::instance.get()) {
    // Removing first keeps one registration even if the screen is entered again while still
    // listening; otherwise an answer could be handled twice.
    service->removeListener(this);
    service->addListener(this);
  }
  // Comes after the registration because it may start a request whose answer arrives through that
  // listener.
  refresh();
}

void social_Profile::onLeave() {
  if (social_SocialService* service = social_SocialService::instance.get()) service->removeListener(this);
  velmarch_MenuActivity::onLeave();
}

void social_Profile::refresh() {
  social_SocialService* service = social_SocialService::instance.get();
  if (!service || !service->isLoggedIn()) {
    // A missing service ends in the same message as a missing network. The busy messages shown
    // with 0 have no request behind them and those shown with 1 do, so only the latter are
    // followed by a service answer.
    if (!service || !native_network_available()) {
      showBusy(kivo_Base::localize(NO_CONNECTION.get()), 0);
    } else {
      showBusy(kivo_Base::localize(CONNECTING.get()), 1);
      service->login();
    }
  } else if (pendingName) {
    lang_String__ref name = pendingName;
    // Cleared before the call, so another refresh() cannot send the same name twice. The local
    // reference keeps the string alive until the call is done.
    pendingName = nullptr;
    showBusy(kivo_Base::localize(SAVING.get()), 1);
    service->setPlayerName(name.get());
  } else {
    nameField->setValue(service->getPlayerName());
    detailField->setValue(service->getProfileValue());
  }
}

void social_Profile::onServiceEvent(int32_t code) {
  social_SocialService* service = social_SocialService::instance.get();
  switch (code) {
    case social_SocialService::EVENT_LOGIN_FAILED: showBusy(kivo_Base::localize(NO_CONNECTION.get()), 0); break;
    case social_SocialService::EVENT_LOGGED_IN:
      // The old message is hidden before refresh(), which may put up the saving message at once
      // when a name is pending; in the other order that new message would be taken down.
      hideBusy();
      refresh();
      break;
    case social_SocialService::EVENT_NAME_FAILED:
      // After a refusal the field goes back to the name still in force. The message then waits for
      // a tap, and handleEvent() leaves the player on the form since the session still stands.
      nameField->setValue(service->getPlayerName());
      showBusy(kivo_Base::localize(NAME_REFUSED.get()), 0);
      break;
    case social_SocialService::EVENT_NAME_CHANGED:
      nameField->setValue(service->getPlayerName());
      hideBusy();
      break;
    default: break;
  }
}

void social_Profile::onFieldEvent(int32_t code, social_Field* field, lang_Object* data) {
  // The player code is shown only, so its field's events end here.
  if (field->getKind() != KIND_NAME) return;
  if (code == social_TextField::EVENT_TAPPED) {
    nameField->setEditText(data ? data->toString() : nullptr);
  } else if (code == social_TextField::EVENT_CHANGED) {
    social_SocialService* service = social_SocialService::instance.get();
    auto* name = dynamic_cast<lang_String*>(data);
    // Confirming the stored name costs no request: with "Ann" stored, "Ann" returns here and
    // "Anna" goes on. Without a service there is nothing to compare with, and the name is kept for
    // later.
    if (service && sameText(name, service->getPlayerName().get())) return;
    // Data that is not a string has become null by the cast, and a null pendingName means there is
    // nothing to send.
    pendingName = name;
    kivo_Application* app = kivo_Application::instance;
    // If this screen is already current, no entry is coming to send the name, so it is sent now.
    // Otherwise the next onEnter() does it.
    if (app && app->currentScreen() == this) refresh();
  }
}

void social_Profile::handleEvent(int32_t code, lang_Object* source, lang_Object* argument) {
  social_SocialService* service = social_SocialService::instance.get();
  // Each comparison first asks for a non-null source, since busyScreen and the service can be null
  // too and two nulls would match.
  if (source && source == busyScreen.get()) {
    hideBusy();
    // Without a session the form has nothing to show, so dismissing the message also leaves the
    // screen.
    if (!service || !service->isLoggedIn()) goBack();
  } else if (source && source == service) {
    onServiceEvent(code);
  } else if (auto* field = dynamic_cast<social_Field*>(source)) {
    onFieldEvent(code, field, argument);
  } else if (auto* widget = dynamic_cast<kivo_ui_Widget*>(source)) {
    switch (social_SocialActivity::kindOf(widget->getId())) {
      case BACK: onBack(); break;
      case GALLERY:
        playClickSound();
        social_SocialActivity::pushScreen(social_Gallery::instance.get());
        break;
      case FACEBOOK:
        playClickSound();
        social_SocialActivity::pushScreen(social_FacebookMenu::getInstance());
        break;
      default: break;
    }
  }
}
