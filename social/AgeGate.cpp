/*
 * Puts a yes or no question in front of another screen while a game flag is set. open() stores the
 * wanted screen in the one shared gate and pushes the gate; confirm() then clears the flag and
 * switches to that screen. Text and links are handled by the about page it derives from.
 */
#include "social/AgeGate.h"

#include "framework/core/Application.h"
#include "framework/core/Base.h"
#include "game/play/GameShell.h"

namespace {

const lang_String__ref QUESTION = lang_String::literal(u"Are you 13 or older?");
const lang_String__ref CONFIRM_LABEL = lang_String::literal(u"Yes");
const lang_String__ref DECLINE_LABEL = lang_String::literal(u"No");

}  // namespace

social_AgeGate__ref social_AgeGate::instance;

social_AgeGate* social_AgeGate::getInstance() {
  if (!instance) {
    instance = new social_AgeGate();
    instance->heading = QUESTION;
  }
  return instance.get();
}

void social_AgeGate::open(kivo_Activity* target) {
  if (!target) return;
  if (!velmarch_GameShell::isFlagSet(velmarch_GameShell::AGE_CHECK_PENDING)) {
    pushScreen(target);
    return;
  }
  social_AgeGate* gate = getInstance();
  // Set before the push, so the gate has its target once shown; a later open() replaces it.
  gate->target = target;
  pushScreen(gate);
}

void social_AgeGate::read(kivo_Resource* reader) {
  // This is the gate's own instance, which hides the base one, so reading the gate leaves the
  // about page in place.
  instance = this;
  heading = QUESTION;
  readPage(reader);
}

void social_AgeGate::buildOverlay(kivo_ui_Screen* screen, kivo_ui_Composite*) {
  addAnswer(screen, false, DECLINE_LABEL.get(), KIND_DECLINE);
  addAnswer(screen, true, CONFIRM_LABEL.get(), KIND_CONFIRM);
}

void social_AgeGate::confirm() {
  // This handle keeps the target alive after the member is cleared below.
  kivo_Activity__ref next = target;
  if (!next) {
    onBack();
    return;
  }
  velmarch_GameShell::setFlag(velmarch_GameShell::AGE_CHECK_PENDING, false);
  // The back link must be handed over before the switch, or back from the target would not skip
  // the gate.
  next->backActivity = backActivity;
  target = nullptr;
  switchScreen(next.get());
}

void social_AgeGate::handleEvent(int32_t, lang_Object* source, lang_Object*) {
  const int32_t id = sourceId(source);
  switch (kindOf(id)) {
    case KIND_CONFIRM: confirm(); break;
    case KIND_DECLINE: onBack(); break;
    default:
      if (id >= 0) handlePageEvent(id);
  }
}
