/*
 * Keeps one shared plain screen, created on first use, whose back request plays the click and
 * pushes the pause screen.
 */
#include "game/app/StagePlaceholder.h"

#include "framework/core/Application.h"
#include "game/play/GameShell.h"

velmarch_StagePlaceholder__ref velmarch_StagePlaceholder::instance;

velmarch_StagePlaceholder::velmarch_StagePlaceholder() : velmarch_PlainScreen(lang_String::literal(u"Stage")) {}

velmarch_StagePlaceholder* velmarch_StagePlaceholder::getInstance() {
  if (!instance) instance = new velmarch_StagePlaceholder();
  return instance.get();
}

void velmarch_StagePlaceholder::request(int32_t) {
  playClick();
  // The shell may have no pause screen; then only the click is heard.
  kivo_Activity* pause = velmarch_GameShell::pauseScreen();
  if (pause && kivo_Application::instance) kivo_Application::instance->pushActivity(pause);
}
