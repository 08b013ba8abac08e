/*
 * Lists the player's friends with when they last played and their score, or an invitation for
 * those who have not. On entry the page starts its service chain and asks for the list; the answer
 * arrives in handleEvent and showFriends rebuilds the rows from it. Row ids hold positions in the
 * friends array, so the array and the rows must be replaced together. Picking a friend opens a
 * post screen, and the returning flag lets the page come back from it without asking again.
 */
#include "social/FacebookFriends.h"

#include "framework/core/Application.h"
#include "framework/core/Base.h"
#include "framework/text/FontManager.h"
#include "framework/ui/Item.h"
#include "framework/ui/RulerWidget.h"
#include "framework/ui/Scroll.h"
#include "social/FacebookPost.h"

namespace {

const lang_String__ref LAST_PLAYED = lang_String::literal(u"Played");
const lang_String__ref NEVER_PLAYED = lang_String::literal(u"Has not played yet");
const lang_String__ref CALL_TO_ACTION = lang_String::literal(u"Invite");
const lang_String__ref EMPTY = lang_String::literal(u"");
const lang_String__ref LOADING_FRIENDS = lang_String::literal(u"Loading your friends...");

}  // namespace

social_FacebookFriends__ref social_FacebookFriends::instance;

social_FacebookFriends* social_FacebookFriends::getInstance() {
  if (!instance) instance = new social_FacebookFriends();
  return instance.get();
}

social_FacebookFriends::social_FacebookFriends()
    : chain([](social_SocialService* service) { service->queryFacebookFriends(LEADERBOARD_MODE_DEFAULT); },
            social_SocialService::EVENT_FRIENDS_FAILED, social_SocialService::EVENT_FRIENDS_LOADED, LOADING_FRIENDS) {}

bool social_FacebookFriends::isFriendId(const lang_String* id) {
  // Refuses null, empty and overlong ids before any unit is read.
  if (!id || id->count < 1 || id->count > MAX_ID_DIGITS) return false;
  for (int32_t i = 0; i < id->count; ++i) {
    // Compares with ASCII digits alone, so "12a" fails at index 2 and a sign or space fails as
    // well.
    if (id->units()[i] < '0' || id->units()[i] > '9') return false;
  }
  return true;
}

void social_FacebookFriends::buildLayout() {
  friendsScreen = buildScreen(this, 0);
  setScreen(friendsScreen);
  font = kivo_FontManager::getFont(7);
  // The layouts and layout data made here are shared by all rows, so changing one for a single row
  // would change the others.
  rowLayout = new kivo_ui_StackLayout(0, kivo_ui_StackLayout::HORIZONTAL_ORIENTATION);
  rowLayoutData = kivo_ui_LayoutData::create(kivo_ui_LayoutData::FILL, kivo_ui_LayoutData::FILL);
  rowLayoutData->setWidth(100, kivo_ui_LayoutData::PERCENT);
  // Room for two text lines with 4 extra each: a font height of 20 gives (20 + 4) * 2 = 48.
  // Without a font it is 8.
  rowLayoutData->setHeight(((font ? font->getHeight() : 0) + 4) * 2, kivo_ui_LayoutData::FIXED);
  textLayout = new kivo_ui_StackLayout(4, kivo_ui_StackLayout::VERTICAL_ORIENTATION);
  textLayoutData = kivo_ui_LayoutData::create(kivo_ui_LayoutData::LEFT, kivo_ui_LayoutData::CENTER);
  textLayoutData->setWidth(1, kivo_ui_LayoutData::PREFERRED);
  textLayoutData->setMargin(4);
  rightLayoutData = kivo_ui_LayoutData::create(kivo_ui_LayoutData::RIGHT, kivo_ui_LayoutData::CENTER);
  rightLayoutData->marginRight = 8;
  lineLayoutData = cachedLayoutData(kivo_ui_LayoutData::LEFT, kivo_ui_LayoutData::TOP);
}

void social_FacebookFriends::dropTree() {
  // Rows and the back button have this page as listener, so they are detached while friendsScreen
  // still leads to them.
  unlistenTree(friendsScreen.get());
  friendsScreen = nullptr;
  // With content null, a list that arrives later is stored by showFriends but touches no widgets.
  content = nullptr;
  social_SocialActivity::dropTree();
}

void social_FacebookFriends::buildContent(kivo_ui_Screen*, kivo_ui_Composite* body) {
  const int32_t x = percentOfCanvasWidth(5);
  // The margin is taken off both sides: on a canvas 800 wide, x is 40 and the body 720.
  body->setBounds(x, TOP, kivo_Application::canvasWidth - 2 * x, kivo_Application::canvasHeight - TOP);
  content = body;
}

void social_FacebookFriends::buildOverlay(kivo_ui_Screen* shownScreen, kivo_ui_Composite*) { addBack(shownScreen, BACK); }

void social_FacebookFriends::onEnter() {
  social_SocialActivity::onEnter();
  if (!chain.begin(this)) {
    // The chain did not start, so no list is asked for; clearing the flag keeps the next entry
    // from skipping its request.
    returning = false;
    return;
  }
  // Set by pickFriend: back from the post, the rows already shown are kept. Any other entry asks
  // for a fresh list.
  if (returning) {
    returning = false;
  } else {
    requestList();
  }
}

void social_FacebookFriends::onLeave() {
  chain.end(this);
  social_SocialActivity::onLeave();
}

void social_FacebookFriends::showFriends(const ArrayRef<social_LeaderboardEntry__ref>& list) {
  // A null list becomes an empty one, so the loop below can rely on a length.
  friends = list ? list : Array<social_LeaderboardEntry__ref>::make(0);
  // Reset because the new list may not contain the player at all.
  self = nullptr;
  if (!content) return;
  // Old rows go first, since their ids point into the list just replaced.
  content->removeAll();
  kivo_ui_Scroll__ref scroll = new kivo_ui_Scroll();
  scroll->setLayout(new kivo_ui_StackLayout(4, kivo_ui_StackLayout::VERTICAL_ORIENTATION));
  content->addChild(scroll);
  for (int32_t i = 0; i < friends->length; ++i) {
    social_LeaderboardEntry* entry = (*friends)[i].get();
    if (!entry) continue;
    // The player's own entry is remembered but gets no row.
    if (entry->isPlayer) {
      self = entry;
      continue;
    }
    // Passes the position in friends, not the row number. With the player at 1, the rows carry 0
    // and 2, and buttonEvent still finds the right entries.
    addRow(scroll.get(), i, entry);
    kivo_ui_RulerWidget__ref ruler = new kivo_ui_RulerWidget();
    ruler->setColor(RULER_COLOR);
    scroll->addChild(ruler);
  }
  content->layout();
}

void social_FacebookFriends::addRow(kivo_ui_Composite* list, int32_t index, social_LeaderboardEntry* entry) {
  // An age of zero or less means the friend has not played; this picks the colour, the second line
  // and the text on the right.
  const bool played = entry->age > 0;
  const int32_t colour = played ? PLAYED_COLOR : NEVER_COLOR;
  kivo_ui_Item__ref row = new kivo_ui_Item();
  row->setId(widgetId(KIND_FRIEND, index));
  row->setLayout(rowLayout);
  row->setLayoutData(rowLayoutData);
  row->setPressedColor(PRESSED_COLOR);
  row->addListener(this);
  kivo_ui_Composite__ref column = new kivo_ui_Composite();
  column->setLayout(textLayout);
  column->setLayoutData(textLayoutData);
  // The column and its texts let touches through, so a press lands on the row, which has the id
  // and the listener.
  column->setTouchable(false);
  addTextWidget(column.get(), entry->name ? entry->name : EMPTY, font, colour, lineLayoutData)->setTouchable(false);
  lang_String__ref when = played ? social_SocialService::formatAge(kivo_Base::localize(LAST_PLAYED.get()).get(), entry->age)
                                 : kivo_Base::localize(NEVER_PLAYED.get());
  // The second line keeps NEVER_COLOR for friends who have played too; just the name and the
  // right-hand text change colour.
  addTextWidget(column.get(), when, font, NEVER_COLOR, lineLayoutData)->setTouchable(false);
  row->addChild(column);
  lang_String__ref right = played ? lang_String::valueOf(entry->score) : kivo_Base::localize(CALL_TO_ACTION.get());
  addTextWidget(row.get(), right, font, colour, rightLayoutData)->setTouchable(false);
  list->addChild(row);
}

void social_FacebookFriends::buttonEvent(int32_t id) {
  if (kindOf(id) == BACK) {
    onBack();
  } else if (kindOf(id) == KIND_FRIEND) {
    const int32_t index = id >> 8;
    // Checked against the list held now; a position outside it or an empty slot is ignored.
    if (friends && index >= 0 && index < friends->length && (*friends)[index]) pickFriend((*friends)[index].get());
  }
}

void social_FacebookFriends::pickFriend(social_LeaderboardEntry* entry) {
  // An id that is not plain digits makes the press do nothing, without a sound.
  if (!isFriendId(entry->id.get())) return;
  social_FacebookPost* post = social_FacebookPost::friendPost(entry->id);
  if (!post) return;
  playClickSound();
  // Set once the post is known to exist; set any earlier, a failed pick would make the next entry
  // skip its request.
  returning = true;
  pushScreen(post);
}

void social_FacebookFriends::handleEvent(int32_t code, lang_Object* source, lang_Object* argument) {
  // An event from the busy screen means the player gives up waiting, so the page is left.
  if (source && source == busyScreen.get()) {
    goBack();
  } else if (source && source == social_SocialService::instance.get()) {
    // The argument is taken as the list just when the chain accepts the event; otherwise it is not
    // touched.
    if (chain.serviceEvent(this, LEADERBOARD_MODE_DEFAULT, code)) {
      hideBusy();
      showFriends(kv_cast<Array<social_LeaderboardEntry__ref>>(argument));
    }
  } else if (auto* widget = dynamic_cast<kivo_ui_Widget*>(source)) {
    buttonEvent(widget->getId());
  }
}
