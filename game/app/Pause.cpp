/*
 * Offers four menu entries over a halted stage and turns each press into a change of activity.
 * buildContent gives every button its id, and handleEvent switches on that id. Leaving for play or
 * for the screen before it is a switch, while the options are pushed on top of this screen.
 */
#include "game/app/Pause.h"

#include "framework/core/Application.h"
#include "framework/core/Base.h"
#include "framework/text/FontManager.h"
#include "game/app/Options.h"
#include "game/app/Title.h"
#include "game/play/Utils.h"
#include "game/screens/Game.h"

velmarch_Pause__ref velmarch_Pause::instance;

namespace {

const lang_String__ref CONTINUE_KEY = lang_String::literal(u"Continue");
const lang_String__ref RESTART_KEY = lang_String::literal(u"Restart");
const lang_String__ref OPTIONS_KEY = lang_String::literal(u"Options");
const lang_String__ref QUIT_KEY = lang_String::literal(u"Quit");

}  // namespace

kivo_Activity* velmarch_Pause::game() { return velmarch_Game::instance.get(); }

// Does nothing when there is no play screen.
void velmarch_Pause::restartStage() {
  if (velmarch_Game::instance) velmarch_Game::instance->restartStage();
}

void velmarch_Pause::buildContent(kivo_ui_Screen*, kivo_ui_Composite* content) {
  kivo_Font__ref font = kivo_FontManager::getFont(1);
  const struct {
    int32_t id;
    const lang_String__ref* key;
  } entries[] = {{CONTINUE, &CONTINUE_KEY}, {RESTART, &RESTART_KEY}, {OPTIONS, &OPTIONS_KEY}, {QUIT, &QUIT_KEY}};
  // The buttons are added in table order, and the list is laid out once all four are in.
  for (const auto& e : entries) addMenuButton(content, this, e.id, kivo_Base::localize(e.key->get()), font, velmarch_Title::TEXT_COLOUR, 0);
  layoutMenuList(content);
}

void velmarch_Pause::handleEvent(int32_t, lang_Object* source, lang_Object*) {
  auto* widget = dynamic_cast<kivo_ui_Widget*>(source);
  kivo_Application* app = kivo_Application::instance;
  if (!widget || !app) return;
  playClick();
  kivo_Activity* g = game();
  switch (widget->getId()) {
    case CONTINUE: app->switchActivity(g); break;
    case RESTART:
      // The stage is restarted before the switch, so the play screen is entered with the restart
      // already done.
      restartStage();
      app->switchActivity(g);
      break;
    case OPTIONS: app->pushActivity(velmarch_Options::instance.get()); break;
    case QUIT:
      // Every way into play records where it came from; without one, the title.
      if (g->backActivity) {
        app->switchActivity(g->backActivity.get());
      } else if (velmarch_Title::instance) {
        app->switchActivity(velmarch_Title::instance);
      }
      break;
    case LINK: velmarch_Utils::openLink(); break;
    default: break;
  }
}
