/*
 * Sets up the screens reached from the menu, then handles the menu, the title music and the news
 * button. buildLayout creates those screens before the tree, so handleEvent can push them by their
 * instances. News arrives as an event from the news object rather than from a widget, and
 * updateNewsButton turns it into a button. Other screens reach the music through the static
 * updateMusic and the current instance.
 */
#include "game/app/Title.h"

#include "framework/assets/Assets.h"
#include "framework/core/Application.h"
#include "framework/core/Base.h"
#include "framework/core/Platform.h"
#include "framework/text/FontManager.h"
#include "framework/ui/ImageWidget.h"
#include "game/app/Options.h"
#include "game/app/Pause.h"
#include "game/app/Start.h"
#include "game/play/Utils.h"
#include "game/screens/Game.h"
#include "game/screens/Tutorial.h"
#include "runtime/Boolean.h"
#include "social/About.h"
#include "social/GlobalLeaderboard.h"
#include "social/News.h"

// A plain pointer that does not keep the title alive; the constructor sets it and the destructor
// clears it.
velmarch_Title* velmarch_Title::instance = nullptr;

namespace {

const lang_String__ref CAPTION = lang_String::literal(u"Velmarch");
const lang_String__ref START_KEY = lang_String::literal(u"Play");
const lang_String__ref OPTIONS_KEY = lang_String::literal(u"Options");
const lang_String__ref LEADERBOARD_KEY = lang_String::literal(u"Leaderboard");
const lang_String__ref LINK_KEY = lang_String::literal(u"More games");
const lang_String__ref ABOUT_KEY = lang_String::literal(u"About");

void push(kivo_Activity* target) {
  if (kivo_Application* app = kivo_Application::instance) app->pushActivity(target);
}

}  // namespace

velmarch_Title::velmarch_Title() {
  instance = this;
  setCaption(CAPTION);
}

velmarch_Title::~velmarch_Title() {
  // A newer title may have registered itself before this one is destroyed, and its pointer must
  // stay.
  if (instance == this) instance = nullptr;
}

void velmarch_Title::onEnter() {
  velmarch_MenuActivity::onEnter();
  social_News::refresh();
}

void velmarch_Title::buildLayout() {
  // Each screen is created only if missing, so a later title reuses the ones already there.
  if (!velmarch_Start::instance) velmarch_Start::instance = new velmarch_Start();
  if (!velmarch_Game::instance) new velmarch_Game();
  // The tutorial's finish activity is the start screen, so that has to exist by now.
  velmarch_Tutorial::finishActivity = velmarch_Start::instance;
  if (!velmarch_Pause::instance) velmarch_Pause::instance = new velmarch_Pause();
  if (!velmarch_Options::instance) velmarch_Options::instance = new velmarch_Options();
  startMusic();
  velmarch_MenuActivity::buildLayout();
  social_News::getInstance()->addListener(this);
}

void velmarch_Title::buildContent(kivo_ui_Screen*, kivo_ui_Composite* content) {
  kivo_Font__ref font = kivo_FontManager::getFont(1);
  const struct {
    int32_t id;
    const lang_String__ref* key;
  } entries[] = {{START, &START_KEY}, {OPTIONS, &OPTIONS_KEY}, {LEADERBOARD, &LEADERBOARD_KEY}, {LINK, &LINK_KEY},
                 {ABOUT, &ABOUT_KEY}};
  for (const auto& e : entries) addMenuButton(content, this, e.id, kivo_Base::localize(e.key->get()), font, TEXT_COLOUR, 0);
  layoutMenuList(content);
}

void velmarch_Title::handleEvent(int32_t code, lang_Object* source, lang_Object* argument) {
  // The news object is recognised by identity before the widget cast, and its other events are
  // dropped here.
  if (source == social_News::instance.get()) {
    if (code == social_News::EVENT_UPDATED) updateNewsButton(argument);
    return;
  }
  auto* widget = dynamic_cast<kivo_ui_Widget*>(source);
  if (!widget) return;
  const int32_t id = widget->getId();
  // Handled ahead of playClick, so quitting makes no click.
  if (id == QUIT) {
    request(QUIT);
    return;
  }
  playClick();
  switch (id) {
    case START: push(velmarch_Start::instance.get()); break;
    case OPTIONS: push(velmarch_Options::instance.get()); break;
    case LEADERBOARD: push(social_GlobalLeaderboard::getInstance()); break;
    case LINK: velmarch_Utils::openLink(); break;
    case ABOUT: push(social_About::getInstance()); break;
    case NEWS:
      // Shows the news as seen at once, without waiting for the next update. The picture is the
      // button's first child.
      if (newsButton) {
        if (auto* picture = dynamic_cast<kivo_ui_ImageWidget*>(newsButton->childAt(0))) {
          picture->setImage(kivo_util_Assets::getRegionImage(NEWS_SEEN_IMAGE));
        }
      }
      push(social_News::getInstance());
      break;
    default: break;
  }
}

void velmarch_Title::startMusic() {
  // The music is created once and kept, so a second call only brings play or stop in line with the
  // volume.
  if (!music) {
    music = kivo_util_Assets::createMusic(0);
    if (music) music->setLooping(true);
  }
  updateMusic();
}

void velmarch_Title::updateMusic() {
  // Can be called from any screen: without a title, or before its music exists, nothing happens.
  if (!instance || !instance->music) return;
  if (kivo_Platform::getVolume(0) >= 1) {
    instance->music->play();
  } else {
    instance->music->stop();
  }
}

void velmarch_Title::updateNewsButton(lang_Object* argument) {
  // The news sends its entries newest first; the newest one's flag says whether it was seen.
  bool seen = false;
  if (auto* list = dynamic_cast<Array<social_NewsEntry__ref>*>(argument)) {
    if (list->length > 0 && (*list)[0]) seen = (*list)[0]->seen;
  }
  const int32_t frame = seen ? NEWS_SEEN_IMAGE : NEWS_UNSEEN_IMAGE;
  kivo_Image__ref image = kivo_util_Assets::getRegionImage(frame);
  // A new button is created with the right picture already; an existing one only has its picture
  // changed.
  if (!newsButton) {
    newsButton = createImageButton(this, NEWS, frame);
    if (screen) screen->addChild(newsButton);
  } else if (auto* picture = dynamic_cast<kivo_ui_ImageWidget*>(newsButton->childAt(0))) {
    picture->setImage(image);
  }
  // Leaves 16 more than the picture each way: 48 by 40 gives a button of 64 by 56.
  if (image) newsButton->setBounds(0, 0, image->getWidth() + 16, image->getHeight() + 16);
}

void velmarch_Title::dropTree() {
  // With the reference gone, the next news update builds a new button for the new tree instead of
  // changing the old one.
  newsButton = nullptr;
  velmarch_MenuActivity::dropTree();
}
