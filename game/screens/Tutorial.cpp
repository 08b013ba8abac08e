/*
 * Plays a shared list of levels in order by handing each to the play screen, with stageIndex as
 * the position in that list. read() fills the list, startStage() rewinds to its head, and
 * nextStage() steps on or, past the end, switches to another activity.
 */
#include "game/screens/Tutorial.h"

#include "framework/core/Application.h"
#include "game/model/ReadReference.h"
#include "game/screens/Game.h"
#include "runtime/IllegalArgumentException.h"

velmarch_Tutorial__ref velmarch_Tutorial::instance;
ArrayRef<velmarch_Level__ref> velmarch_Tutorial::stages;
kivo_Activity__ref velmarch_Tutorial::finishActivity;

velmarch_Tutorial::velmarch_Tutorial() { instance = this; }

void velmarch_Tutorial::read(kivo_Resource* reader) {
  const int32_t n = reader->readShort();
  if (n < 1) kv_throw<lang_IllegalArgumentException>(std::string_view("a tutorial needs at least one stage"));
  ArrayRef<velmarch_Level__ref> list = Array<velmarch_Level__ref>::make(n);
  for (int32_t i = 0; i < n; ++i) {
    velmarch_Level__ref level = velmarch_readReferenceTo<velmarch_Level>(reader, "a tutorial stage");
    level->regionIndex = i;
    level->hintEnabled = false;
    (*list)[i] = level;
  }
  // Published only when complete: if a reference throws, the earlier list stays in place.
  stages = list;
}

void velmarch_Tutorial::startStage() {
  stageIndex = 0;
  if (stages && stages->length > 0 && velmarch_Game::instance) velmarch_Game::instance->startStage((*stages)[0].get());
}

void velmarch_Tutorial::nextStage() {
  ++stageIndex;
  const int32_t n = stages ? stages->length : 0;
  if (stageIndex < n) {
    if (velmarch_Game::instance) velmarch_Game::instance->startStage((*stages)[stageIndex].get());
    return;
  }
  // Held at n so that further calls end here again. With three stages, the call at index 2 leaves
  // it at 3.
  stageIndex = n;
  kivo_Activity* next = finishActivity.get();
  if (!next && velmarch_Game::instance) next = velmarch_Game::instance->backActivity.get();
  if (next && kivo_Application::instance) kivo_Application::instance->switchActivity(next);
}

// With three stages this is true at index 1 and false at index 2.
bool velmarch_Tutorial::hasNextStage() const { return stages && stageIndex + 1 < stages->length; }
