/*
 * Lists the three ways into play and opens the activity behind the one pressed. handleEvent maps
 * the widget's id to storyMap, duelMap or tutorialStage, and pushes what that returns. The two
 * maps are looked up at each press, so a real map is used as soon as its instance exists.
 */
#include "game/app/Start.h"

#include "framework/core/Application.h"
#include "framework/core/Base.h"
#include "framework/text/FontManager.h"
#include "game/app/Title.h"
#include "game/screens/Duel.h"
#include "game/screens/Game.h"
#include "game/screens/PlainScreen.h"
#include "game/screens/Story.h"
#include "game/screens/Tutorial.h"

velmarch_Start__ref velmarch_Start::instance;
kivo_Activity__ref velmarch_Start::storyPlaceholder;
kivo_Activity__ref velmarch_Start::duelPlaceholder;

namespace {

const lang_String__ref STORY_KEY = lang_String::literal(u"Story");
const lang_String__ref TUTORIAL_KEY = lang_String::literal(u"Tutorial");
const lang_String__ref DUEL_KEY = lang_String::literal(u"Duel");

}  // namespace

velmarch_Start::velmarch_Start() { setCaption(lang_String::literal(u"Velmarch")); }

void velmarch_Start::buildContent(kivo_ui_Screen*, kivo_ui_Composite* content) {
  kivo_Font__ref font = kivo_FontManager::getFont(1);
  addMenuButton(content, this, STORY, kivo_Base::localize(STORY_KEY.get()), font, velmarch_Title::TEXT_COLOUR, 0);
  addMenuButton(content, this, TUTORIAL, kivo_Base::localize(TUTORIAL_KEY.get()), font, velmarch_Title::TEXT_COLOUR, 0);
  addMenuButton(content, this, DUEL, kivo_Base::localize(DUEL_KEY.get()), font, velmarch_Title::TEXT_COLOUR, 0);
  layoutMenuList(content);
}

void velmarch_Start::buildOverlay(kivo_ui_Screen*, kivo_ui_Composite* parent) {
  kivo_ui_Item__ref back = addCornerItem(parent);
  back->setId(BACK);
  back->addListener(this);
}

// The maps come with the saved progress (the story's) and the data (the duels'); before they are
// loaded, plain screens stand in.
kivo_Activity* velmarch_Start::storyMap() {
  // The real map is tested first each time, so a placeholder made earlier no longer shows once the
  // map is there. The placeholder is kept and reused until then.
  if (velmarch_Story::instance) return velmarch_Story::instance.get();
  if (!storyPlaceholder) storyPlaceholder = new velmarch_PlainScreen(lang_String::literal(u"Story map"));
  return storyPlaceholder.get();
}

kivo_Activity* velmarch_Start::duelMap() {
  if (velmarch_Duel::instance) return velmarch_Duel::instance.get();
  if (!duelPlaceholder) duelPlaceholder = new velmarch_PlainScreen(lang_String::literal(u"Duel map"));
  return duelPlaceholder.get();
}

// Null (nothing opens) without a tutorial in the data.
kivo_Activity* velmarch_Start::tutorialStage() {
  velmarch_Tutorial* tutorial = velmarch_Tutorial::instance.get();
  velmarch_Game* game = velmarch_Game::instance.get();
  // Both are tested before startStage, so no stage is started without a play screen to show it.
  if (!tutorial || !game) return nullptr;
  tutorial->startStage();
  return game;
}

// The event code is ignored; the id of the widget alone decides.
void velmarch_Start::handleEvent(int32_t, lang_Object* source, lang_Object*) {
  auto* widget = dynamic_cast<kivo_ui_Widget*>(source);
  kivo_Application* app = kivo_Application::instance;
  if (!widget || !app) return;
  playClick();
  switch (widget->getId()) {
    // The corner button goes through the same request as the back key.
    case BACK: request(KEY_BACK); break;
    case STORY: app->pushActivity(storyMap()); break;
    // The stage is started while the argument is worked out, so it is ready before the play screen
    // is pushed.
    case TUTORIAL: app->pushActivity(tutorialStage()); break;
    case DUEL: app->pushActivity(duelMap()); break;
    default: break;
  }
}
