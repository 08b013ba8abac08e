/*
 * Reads a post record from the game data, shows its texts with the player's names filled in and
 * sends them when the player confirms. The opener first fills in the message and target on an
 * object of the data table, then pushes it as a screen. Entering builds the widgets, a tap on the
 * post button calls post, and the service's answer returns to handleEvent. The flag `posting`
 * links the last two: it is set just before sending and cleared by either answer, so answers that
 * arrive at other times are ignored.
 */
#include "social/FacebookPost.h"

#include <algorithm>

#include "framework/core/Base.h"
#include "framework/text/FontManager.h"
#include "framework/text/buffer/TextBuffer.h"
#include "framework/ui/StackLayout.h"
#include "framework/util/StringUtils.h"
#include "game/play/Messages.h"
#include "game/screens/Story.h"
#include "social/service/SocialService.h"

const lang_String__ref social_FacebookPost::JOIN = lang_String::literal(u" ");
const lang_String__ref social_FacebookPost::PLACEHOLDER = lang_String::literal(u"{name}");
// The Graph's name for the signed-in user's own feed.
const lang_String__ref social_FacebookPost::OWN_FEED = lang_String::literal(u"me");
const lang_String__ref social_FacebookPost::PROGRESS_LINK = lang_String::literal(u"https://velmarch.invalid/");
const lang_String__ref social_FacebookPost::OPEN = lang_String::literal(u"{\"name\":\"");
const lang_String__ref social_FacebookPost::MIDDLE = lang_String::literal(u"\",\"link\":\"");
const lang_String__ref social_FacebookPost::CLOSE = lang_String::literal(u"\"}");

kivo_ui_LayoutData__ref social_FacebookPost::textLayoutData;

namespace {

const lang_String__ref POSTING = lang_String::literal(u"Posting...");
const lang_String__ref FAILURE = lang_String::literal(u"Facebook could not be reached.|Tap to continue.");
const lang_String__ref BACK_LABEL = lang_String::literal(u"Back");
const lang_String__ref EMPTY = lang_String::literal(u"");

// The pointer is borrowed from the given reference or from the static empty string, so it must not
// outlive the reference passed in.
lang_String* orEmpty(const lang_String__ref& s) { return s ? s.get() : EMPTY.get(); }

// Entry i of the data table, or null when there is no table or no such entry.
kivo_Datum__ref datumAt(int32_t i) {
  ArrayRef<kivo_Datum__ref> table = kivo_Datum::table;
  return table && i >= 0 && i < table->length ? (*table)[i] : nullptr;
}

}  // namespace

void social_FacebookPost::read(kivo_Resource* reader) {
  for (int32_t i = 1; i <= TEXT_COUNT; ++i) {
    lang_String__ref t = reader->readUTF();
    // The texts a player reads (and posts) in the player's language; addresses as they are.
    if (t && t->count > 0 && isReadText(i)) t = kivo_Base::localize(t.get());
    // Empty becomes null here, after localising, so later code can test a text for null alone.
    setText(i, t && t->count > 0 ? t : nullptr);
  }
  const int32_t n = reader->readShort();
  // Cleared before the early return, so a record without pairs makes post fall back to text 6.
  properties = nullptr;
  if (n <= 0) return;
  kivo_TextBuffer__ref buffer = new kivo_TextBuffer();
  for (int32_t i = 0; i < n; ++i) {
    lang_String__ref name = reader->readUTF(), value = reader->readUTF();
    // A pair with name A and value B is appended as {"name":"A","link":"B"}.
    buffer->appendString(OPEN.get())->appendString(name.get())->appendString(MIDDLE.get());
    buffer->appendString(value.get())->appendString(CLOSE.get());
  }
  properties = buffer->toString();
}

void social_FacebookPost::buildLayout() {
  // The layout data is static and shared by every post, so the first caller makes it and later
  // calls return here.
  if (textLayoutData) return;
  textLayoutData = kivo_ui_LayoutData::create(kivo_ui_LayoutData::FILL, kivo_ui_LayoutData::CENTER);
  textLayoutData->setMargins(8, 0);
}

void social_FacebookPost::onEnter() {
  social_SocialActivity::onEnter();
  posting = false;
  // The screen is built before the service is listened to, so its widgets exist when an event
  // arrives.
  setScreen(buildScreen(this, 0));
  if (social_SocialService* service = social_SocialService::instance.get()) {
    service->removeListener(this);
    service->addListener(this);
  }
}

void social_FacebookPost::onLeave() {
  if (social_SocialService* service = social_SocialService::instance.get()) service->removeListener(this);
  // An answer to a post that was still under way is thereby ignored if the screen is entered
  // again.
  posting = false;
  social_SocialActivity::onLeave();
}

lang_String__ref social_FacebookPost::shownTitle() const {
  // A record without a first text has no title at all, rather than a title made of the name alone.
  if (!text(1)) return nullptr;
  social_SocialService* service = social_SocialService::instance.get();
  kivo_TextBuffer__ref buffer = new kivo_TextBuffer();
  // For the name Ann and the text "is on the way" the title is "Ann is on the way". Without a
  // service or a name it begins with the joining space.
  buffer->appendString(orEmpty(service ? service->getFacebookName() : nullptr));
  buffer->appendString(JOIN.get())->appendString(text(1));
  return buffer->toString();
}

lang_String__ref social_FacebookPost::shownText(int32_t i) const {
  if (!text(i)) return nullptr;
  social_SocialService* service = social_SocialService::instance.get();
  lang_String__ref alt = service ? service->getFacebookAltName() : nullptr;
  // The record keeps its placeholder, because the replacement goes into the returned string.
  // Without an alternative name the placeholder is replaced by nothing.
  return kivo_util_StringUtils::replaceAll(text(i), PLACEHOLDER.get(), orEmpty(alt));
}

void social_FacebookPost::buildContent(kivo_ui_Screen*, kivo_ui_Composite* body) {
  if (!textLayoutData) buildLayout();
  placeInset(body, 40, percentOfCanvasWidth(10));
  body->setLayout(new kivo_ui_StackLayout(16, kivo_ui_StackLayout::VERTICAL_ORIENTATION));
  const int32_t width = body->getWidth();
  kivo_Font__ref font = kivo_FontManager::getFont(4);
  auto add = [&](const lang_String__ref& shown, int32_t colour) {
    // Texts the record lacks add no widget and so leave no gap in the stack.
    if (!shown) return;
    lang_String__ref wrapped = font ? font->wrapText(shown.get(), width) : shown;
    addTextWidget(body, wrapped, font, colour, textLayoutData);
  };
  add(shownTitle(), TITLE_COLOR);
  add(shownText(4), TEXT_COLOR);
  add(shownText(5), TEXT_COLOR);
}

void social_FacebookPost::buildOverlay(kivo_ui_Screen* shownScreen, kivo_ui_Composite*) {
  addAnswer(shownScreen, false, BACK_LABEL.get(), BACK);
  kivo_ui_Item__ref send = addIconButton(shownScreen);
  send->setId(POST);
  send->addListener(this);
}

void social_FacebookPost::post() {
  social_SocialService* service = social_SocialService::instance.get();
  if (!service) return;
  posting = true;
  // Uses the same functions as buildContent, so the names are looked up again at this moment. The
  // local references keep the strings alive during the call below, which takes plain pointers.
  lang_String__ref title = shownTitle(), caption = shownText(4), description = shownText(5);
  lang_String* seventh = properties ? properties.get() : text(6);
  service->postToFacebook(target ? target.get() : OWN_FEED.get(), message.get(), text(2), title.get(), caption.get(),
                          description.get(), text(3), seventh);
}

void social_FacebookPost::handleEvent(int32_t code, lang_Object* source, lang_Object*) {
  social_SocialService* service = social_SocialService::instance.get();
  if (source && source == busyScreen.get()) {
    hideBusy();
  } else if (source && source == service) {
    // The service also reports to its listeners about other work, so its events count only while a
    // post is under way.
    if (!posting) return;
    if (code == social_SocialService::EVENT_FACEBOOK_POST_FAILED) {
      posting = false;
      showBusy(kivo_Base::localize(FAILURE.get()), 0);
    } else if (code == social_SocialService::EVENT_FACEBOOK_POSTED) {
      posting = false;
      hideBusy();
      goBack();
    }
  } else if (auto* widget = dynamic_cast<kivo_ui_Widget*>(source)) {
    if (widget->getId() == POST) {
      playClickSound();
      // The cover goes up before the post is sent, so that an answer given during the call can
      // still replace or hide it.
      showBusy(kivo_Base::localize(POSTING.get()), 1);
      post();
    } else if (widget->getId() == BACK) {
      onBack();
    }
  }
}

social_FacebookPost* social_FacebookPost::createProgressPost() {
  // The temporary reference ends with this statement; the data table keeps the object alive. The
  // cast gives null both for a missing entry and for one of another class.
  auto* screen = dynamic_cast<social_FacebookPost*>(datumAt(PROGRESS_POST).get());
  if (!screen) return nullptr;
  auto* messages = dynamic_cast<velmarch_Messages*>(datumAt(PROGRESS_MESSAGES).get());
  auto* pictures = dynamic_cast<velmarch_Messages*>(datumAt(PROGRESS_PICTURES).get());
  screen->message = messages ? messages->pickRandom() : nullptr;
  if (pictures && pictures->messages && pictures->messages->length > 0) {
    const int32_t progress = velmarch_Story::instance ? velmarch_Story::instance->progress : 0;
    // Progress past the end keeps the last picture: with 5 pictures, progress 9 gives index 4 and
    // progress -1 gives index 0. The length test above is needed because clamp must not get an
    // upper bound below the lower one.
    const int32_t i = std::clamp(progress, 0, pictures->messages->length - 1);
    // Only a web address can be the post's picture.
    lang_String* picture = (*pictures->messages)[i].get();
    screen->setText(3, isWebAddress(picture) ? lang_String__ref(picture) : nullptr);
  }
  screen->setText(2, PROGRESS_LINK);
  // The object is reused on each call, so a target left from before has to be cleared to reach the
  // player's own feed.
  screen->target = nullptr;
  return screen;
}

social_FacebookPost* social_FacebookPost::friendPost(const lang_String__ref& friendId) {
  auto* screen = dynamic_cast<social_FacebookPost*>(datumAt(FRIEND_POST).get());
  if (screen) screen->target = friendId;
  return screen;
}
