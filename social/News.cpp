/*
 * Fetches the news list from the social service, loads the entries' pictures one after another,
 * and then shows the rows. checkForNews starts a query, or a login that leads to one, and
 * onServiceEvent sorts the answer and either adopts it or parks it in pending while the screen is
 * open. Entering the screen starts the picture loader, which moves the state from WAITING to SHOWN
 * when no entry is left to load. The image cache, the service, the busy message and the row
 * widgets all report through handleEvent.
 */
#include "social/News.h"

#include <algorithm>

#include "framework/core/Base.h"
#include "framework/text/FontManager.h"
#include "framework/ui/ImageWidget.h"
#include "framework/ui/Item.h"
#include "framework/ui/RulerWidget.h"
#include "framework/ui/Scroll.h"
#include "framework/util/StringUtils.h"
#include "native/Services.h"
#include "native/Time.h"
#include "social/service/SocialService.h"

namespace {

const lang_String__ref OFFLINE_TEXT = lang_String::literal(u"The news cannot be loaded now.|Tap to go back.");
const lang_String__ref LOADING_TEXT = lang_String::literal(u"Loading the news...");
const lang_String__ref NO_NEWS_TEXT = lang_String::literal(u"No news yet.|Tap to go back.");
const lang_String__ref BAR = lang_String::literal(u"|");
const lang_String__ref LINE_BREAK = lang_String::literal(u"\n");

lang_String__ref wrapped(const kivo_Font__ref& font, lang_String* text, int32_t width) {
  return font && text ? font->wrapText(text, width) : lang_String__ref(text);
}

// An entry needs loading when it names a web address and has no image yet, so pictures already
// fetched are not asked for again when the loader starts over.
bool needsPicture(const social_NewsEntry* e) {
  return e && e->picture && !e->image && social_SocialActivity::isWebAddress(e->picture.get());
}

}  // namespace

social_News__ref social_News::instance;

social_News* social_News::getInstance() {
  if (!instance) instance = new social_News();
  return instance.get();
}

void social_News::refresh() { getInstance()->checkForNews(); }

void social_News::backOnKindOne(velmarch_MenuActivity* screen, int32_t id) {
  if (screen && kindOf(id) == KIND_BACK) screen->onBack();
}

void social_News::checkForNews() {
  social_SocialService* service = social_SocialService::instance.get();
  if (!service) return;
  const int64_t now = native_current_time_millis();
  // The later of this object's last check and the service's stored time counts, so either one
  // being recent holds the query back.
  const int64_t last = std::max(lastCheck, service->getStoredTime());
  // Being offline returns before lastCheck is set, so the next call can try again without waiting
  // out the interval.
  if (now - last < CHECK_INTERVAL_MS || !native_network_available()) return;
  lastCheck = now;
  // Removing first keeps the listener from being registered twice when an earlier check is still
  // unanswered.
  service->removeListener(this);
  service->addListener(this);
  listening = true;
  if (service->isLoggedIn()) {
    service->queryNews();
  } else {
    service->login();
  }
}

void social_News::stopListening() {
  listening = false;
  if (social_SocialService* service = social_SocialService::instance.get()) service->removeListener(this);
}

void social_News::onServiceEvent(int32_t code, lang_Object* data) {
  social_SocialService* service = social_SocialService::instance.get();
  switch (code) {
    case social_SocialService::EVENT_LOGIN_FAILED:
    case social_SocialService::EVENT_NEWS_FAILED: stopListening(); break;
    // The service is not null here: handleEvent returns on a null source and comes here when the
    // source is the current instance.
    case social_SocialService::EVENT_LOGGED_IN: service->queryNews(); break;
    case social_SocialService::EVENT_NEWS_LOADED: {
      ArrayRef<social_NewsEntry__ref> list = kv_cast<Array<social_NewsEntry__ref>>(data);
      stopListening();
      // Newest first; the newest entry says whether the list is news.
      if (list) {
        // Null entries sort behind all others, and entries with equal times keep the order the
        // service gave. Times 5, null, 9 become 9, 5, null.
        std::stable_sort(list->begin(), list->end(), [](const social_NewsEntry__ref& a, const social_NewsEntry__ref& b) {
          return a && (!b || a->time > b->time);
        });
      }
      // Because nulls sort last, a null first entry means that the list holds no entry at all. An
      // already seen first entry ends the matter too: the shown list stays as it is and no update
      // is fired.
      if (!list || list->length == 0 || !(*list)[0] || (*list)[0]->seen) {
        service->markNewsSeen();
        break;
      }
      if (open) {
        // The rows on screen and the loader belong to the shown list: the new one waits for
        // the next entry.
        pending = list;
      } else {
        adopt(list);
      }
      // Listeners hear of the new list even when it is parked in pending and not yet on screen.
      fireEvent(EVENT_UPDATED, list.get());
      break;
    }
    default: break;
  }
}

// Restarts the loader's state for a new list. The pictures themselves are not requested until
// onEnter calls continueLoading.
void social_News::adopt(const ArrayRef<social_NewsEntry__ref>& list) {
  entries = list;
  imageIndex = 0;
  waitingFor = nullptr;
  state = WAITING;
}

void social_News::onEnter() {
  social_SocialActivity::onEnter();
  open = true;
  // The parked list is taken over before the state is tested; otherwise a SHOWN state from the old
  // list would return early and the new one would stay hidden.
  if (pending) {
    adopt(pending);
    pending = nullptr;
  }
  if (state == SHOWN) return;
  if (!native_network_available()) {
    showBusy(kivo_Base::localize(OFFLINE_TEXT.get()), 0);
  } else if (state == WAITING) {
    showBusy(kivo_Base::localize(LOADING_TEXT.get()), 1);
    continueLoading();
  } else {
    showBusy(kivo_Base::localize(NO_NEWS_TEXT.get()), 0);
  }
}

void social_News::onLeave() {
  open = false;
  social_SocialActivity::onLeave();
}

// Requests pictures until one has to be waited for or none is left. The cache may answer inside
// request or later through an event. In the first case onImageEvent advances imageIndex and its
// nested call returns at once, so this loop takes the next picture without growing the stack; in
// the second the loop stops and the event starts it again.
void social_News::continueLoading() {
  if (loading) return;  // a picture answered inside its request: the loop below goes on
  loading = true;
  while (state == WAITING) {
    const int32_t n = entries ? entries->length : 0;
    while (imageIndex < n && !needsPicture((*entries)[imageIndex].get())) ++imageIndex;
    if (imageIndex >= n) {
      finishLoading();
      break;
    }
    waitingFor = (*entries)[imageIndex]->picture;
    // Cleared before the request, because an answer given inside it sets the flag to true;
    // clearing it afterwards would lose that answer and stall the loader.
    answered = false;
    imageCache->request(waitingFor.get());
    if (!answered) break;  // a download: its event calls back here
  }
  loading = false;
}

void social_News::onImageEvent(int32_t code, lang_Object* data) {
  auto* url = dynamic_cast<lang_String*>(data);
  // The cache can report pictures that this loader did not ask for; an event counts when its
  // address equals the one being waited for, which also keeps imageIndex valid below.
  if (state != WAITING || !waitingFor || !url || !url->equals(waitingFor.get())) return;
  social_NewsEntry* entry = (*entries)[imageIndex].get();
  if (code == kivo_net_ImageCache::EVENT_AVAILABLE) entry->image = imageCache->get(url);
  // A picture that failed is left out; either way the loader moves on.
  ++imageIndex;
  waitingFor = nullptr;
  answered = true;
  continueLoading();
}

// Runs once every entry has its picture or has been passed over. The state is set to SHOWN first,
// so a later entry to the screen or a new layout uses the list without loading again.
void social_News::finishLoading() {
  imageIndex = entries ? entries->length : 0;
  state = SHOWN;
  hideBusy();
  if (social_SocialService* service = social_SocialService::instance.get()) service->markNewsSeen();
  rebuild();
}

void social_News::buildLayout() {
  imageCache = kivo_net_ImageCache::getInstance();
  // Removing before adding keeps one registration however often the layout is built; with two,
  // each picture event would be handled twice.
  imageCache->removeListener(this);
  imageCache->addListener(this);
  setScreen(buildScreen(this, 0));
  // The styles must exist before rebuild, which returns without doing anything when rowLayout is
  // missing.
  initStyles();
  if (state == SHOWN) rebuild();
}

// Makes the font and layout objects once per layout, to be shared by the rows that buildRow adds.
void social_News::initStyles() {
  font = kivo_FontManager::getFont(4);
  rowLayout = new kivo_ui_StackLayout(10, kivo_ui_StackLayout::HORIZONTAL_ORIENTATION);
  rowLayoutData = kivo_ui_LayoutData::create(kivo_ui_LayoutData::FILL, kivo_ui_LayoutData::FILL);
  rowLayoutData->setWidth(100, kivo_ui_LayoutData::PERCENT);
  iconLayoutData = cachedLayoutData(kivo_ui_LayoutData::LEFT, kivo_ui_LayoutData::TOP);
  bodyLayoutData = kivo_ui_LayoutData::create(kivo_ui_LayoutData::LEFT, kivo_ui_LayoutData::TOP);
  bodyLayoutData->marginLeft = bodyLayoutData->marginRight = 8;
  titleLayoutData = cachedLayoutData(kivo_ui_LayoutData::LEFT, kivo_ui_LayoutData::BOTTOM);
}

void social_News::buildContent(kivo_ui_Screen*, kivo_ui_Composite* parent) {
  setInsets(parent, 128, 10, 0);
  content = parent;
}

void social_News::buildOverlay(kivo_ui_Screen* screen, kivo_ui_Composite*) {
  addBack(screen, KIND_BACK);
}

void social_News::rebuild() {
  if (!content || !rowLayout) return;
  content->removeAll();
  buildList(content.get());
  content->layout();
}

void social_News::buildList(kivo_ui_Composite* parent) {
  // The width is read from the parent because the new scroll has not been laid out yet.
  const int32_t w = parent->getWidth();
  kivo_ui_Scroll__ref scroll = new kivo_ui_Scroll();
  parent->addChild(scroll);
  const int64_t now = native_current_time_millis();
  const int32_t n = entries ? entries->length : 0;
  for (int32_t i = 0; i < n; ++i) {
    social_NewsEntry* entry = (*entries)[i].get();
    if (!entry) continue;
    if (i > 0) {
      kivo_ui_RulerWidget__ref ruler = new kivo_ui_RulerWidget();
      ruler->setColor(RULER_COLOR);
      scroll->addChild(ruler);
    }
    buildRow(scroll.get(), entry, w, now);
    if (entry->link) {
      // buildRow adds its row as the scroll's last child, so that child is the row of this entry.
      // Its id carries the index i in entries, not the child index, which also counts the rulers.
      kivo_ui_Widget* row = scroll->childAt(scroll->getChildCount() - 1);
      row->setId(widgetId(KIND_LINK, i));
      row->addListener(this);
    }
  }
}

void social_News::buildRow(kivo_ui_Composite* scroll, social_NewsEntry* entry, int32_t width, int64_t now) {
  kivo_ui_Item__ref row = new kivo_ui_Item();
  row->setLayout(rowLayout);
  row->setLayoutData(rowLayoutData);
  scroll->addChild(row);
  int32_t textWidth = width;
  if (auto* icon = dynamic_cast<kivo_Image*>(entry->image.get())) {
    kivo_ui_ImageWidget__ref picture = new kivo_ui_ImageWidget(kivo_Image__ref(icon));
    picture->setLayoutData(iconLayoutData);
    row->addChild(picture);
    // The text gets what the picture and the 10 pixel gap of rowLayout leave: a width of 700 with
    // a picture 100 wide gives 590.
    textWidth = width - 10 - icon->getWidth();
  }
  kivo_ui_Composite__ref column = new kivo_ui_Composite();
  column->setLayout(new kivo_ui_StackLayout(0, kivo_ui_StackLayout::VERTICAL_ORIENTATION));
  column->setLayoutData(kivo_ui_LayoutData::create(kivo_ui_LayoutData::FILL, kivo_ui_LayoutData::TOP));
  kivo_ui_Composite__ref titleLine = new kivo_ui_Composite();
  titleLine->setLayoutData(iconLayoutData);
  titleLine->setLayout(new kivo_ui_StackLayout(8, kivo_ui_StackLayout::HORIZONTAL_ORIENTATION));
  addTextWidget(titleLine.get(), wrapped(font, entry->title.get(), textWidth), font, TITLE_COLOR, titleLayoutData);
  if (entry->link) {
    // Without the marker image the title simply stands alone; the row can still be tapped.
    if (kivo_Image__ref marker = menuImage(LINK_MARKER)) {
      kivo_ui_ImageWidget__ref image = new kivo_ui_ImageWidget(marker);
      image->setColor(LINK_MARKER_COLOR);
      titleLine->addChild(image);
    }
  }
  column->addChild(titleLine);
  // Bars in the message mark line breaks and are replaced before wrapping, so that wrapText sees
  // the real lines.
  lang_String__ref body = entry->message
                              ? kivo_util_StringUtils::replaceAll(entry->message.get(), BAR.get(), LINE_BREAK.get())
                              : nullptr;
  addTextWidget(column.get(), wrapped(font, body.get(), textWidth), font, -1, bodyLayoutData);
  // Milliseconds become whole seconds, so 90500 gives 90. An entry dated ahead of the device's
  // clock gives 0, and a very old one stops at INT32_MAX instead of overflowing the cast.
  const int32_t seconds = static_cast<int32_t>(std::clamp<int64_t>((now - entry->time) / 1000, 0, INT32_MAX));
  addTextWidget(column.get(), social_SocialService::formatAge(nullptr, seconds), font, AGE_COLOR, iconLayoutData);
  row->addChild(column);
}

void social_News::openLink(int32_t id) {
  if (kindOf(id) == KIND_BACK) {
    onBack();
    return;
  }
  if (kindOf(id) != KIND_LINK) return;
  // The upper bits are the entry index that buildList put in the id. It is checked against the
  // current entries, since the list may have been replaced after the row was built.
  const int32_t i = id >> 8;
  if (!entries || i < 0 || i >= entries->length || !(*entries)[i]) return;
  native_navigator_invoke((*entries)[i]->link.get());
}

void social_News::handleEvent(int32_t code, lang_Object* source, lang_Object* argument) {
  // A null source has to stop here, or it would match a service instance that is null as well.
  if (!source) return;
  if (busyScreen && source == busyScreen.get()) {
    goBack();
  } else if (imageCache && source == imageCache.get()) {
    onImageEvent(code, argument);
  } else if (source == social_SocialService::instance.get()) {
    onServiceEvent(code, argument);
  } else if (auto* widget = dynamic_cast<kivo_ui_Widget*>(source)) {
    openLink(widget->getId());
  }
}

// Picture events are no longer heard once the tree is gone. If the loader was still waiting, the
// next onEnter requests the same picture again, since imageIndex has not moved.
void social_News::dropTree() {
  if (imageCache) imageCache->removeListener(this);
  social_SocialActivity::dropTree();
}
