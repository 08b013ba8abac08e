#include "social/AgeGate.h"

#include "framework/core/Application.h"
#include "game/play/GameShell.h"

void social_AgeGate::open(kivo_Activity* target) {
  kivo_Application* app = kivo_Application::instance;
  if (!app || !target) return;
  if (!velmarch_GameShell::isFlagSet(velmarch_GameShell::AGE_CHECK_PENDING)) {
    app->pushActivity(target);
    return;
  }
  social_AgeGate* gate = getInstance();
  gate->target = target;
  app->pushActivity(gate);
}

social_AgeGate__ref social_AgeGate::instance;

social_AgeGate::social_AgeGate() : velmarch_PlainScreen(lang_String::literal(u"Age check")) {}

social_AgeGate* social_AgeGate::getInstance() {
  if (!instance) instance = new social_AgeGate();
  return instance.get();
}
