#pragma once
// An activity that stands between two screens for a fade, then hands over. A switch is a fade to
// black over ten frames drawing the outgoing screen, then onLeave / onEnter, then a fade back over
// ten frames updating and drawing the incoming screen, which then becomes current.

#include "framework/core/Activity.h"

KV_REF(kivo_ActivityTransition);

class kivo_ActivityTransition : public kivo_Activity {
  KV_CLASS(kivo_ActivityTransition, kivo_Activity)

 public:
  static constexpr int32_t FADE_OUT = 1;  // shows target, then switches to next
  static constexpr int32_t FADE_IN = 2;   // updates and shows target, then makes it current
  static constexpr int32_t STEPS = 10;

  kivo_ActivityTransition(int32_t kind, kivo_Activity* target, kivo_Activity* next, int32_t startAlpha,
                          int32_t endAlpha);

  // One step a frame: past STEPS it hands over; otherwise (fade-in) the target updates and the
  // veil moves to start + (end - start) * step / STEPS.
  void update() override;
  // The target, then the canvas filled with black at the veil's alpha.
  void draw() override;
  void request(int32_t code) override;

  // The activity the program is on its way to.
  kivo_Activity* destination() const noexcept { return kind == FADE_OUT ? next.get() : target.get(); }

  int32_t kind;
  int32_t step = 0;
  int32_t startAlpha;
  int32_t endAlpha;
  int32_t alpha;
  kivo_Activity__ref target;
  kivo_Activity__ref next;  // the incoming activity of a fade-out

 private:
  void handOver();
};
