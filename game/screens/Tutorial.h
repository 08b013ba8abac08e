#pragma once
// The tutorial (data class 18): a fixed list of stages played one after another on the play
// screen, with no map. A won stage moves on, a lost one is played again (the play screen decides
// which), and after the last one the game goes back to the start screen.

#include "framework/core/Activity.h"
#include "game/model/Level.h"

KV_REF(velmarch_Tutorial);

class velmarch_Tutorial : public kivo_Datum {
  KV_CLASS(velmarch_Tutorial, kivo_Datum)

 public:
  static constexpr int32_t CLASS_ID = 18;

  // Becomes the instance.
  velmarch_Tutorial();

  // A count, then that many level references; each level learns its place and loses its hint.
  // Throws lang_IllegalArgumentException for an empty list or a reference that is not a level.
  void read(kivo_Resource* reader) override;

  // Prepares the first stage on the play screen; the caller then shows the play screen.
  void startStage();
  // The next stage on the play screen, or, after the last, the start screen.
  void nextStage();
  bool hasNextStage() const;

  static velmarch_Tutorial__ref instance;
  static ArrayRef<velmarch_Level__ref> stages;
  // Where the game goes after the last stage: the start screen, which the game shell sets.
  // Until it does, the play screen's own return activity.
  static kivo_Activity__ref finishActivity;

  int32_t stageIndex = 0;
};
