/*
 * Runs a fade as an activity that stands in for the real screens. A finished fade-out calls the
 * leave and enter hooks and installs a fade-in, which in turn installs the screen itself.
 */
#include "framework/core/ActivityTransition.h"

#include "framework/core/Application.h"
#include "framework/core/Platform.h"

kivo_ActivityTransition::kivo_ActivityTransition(int32_t kind, kivo_Activity* target, kivo_Activity* next,
                                                 int32_t startAlpha, int32_t endAlpha)
    : kind(kind), startAlpha(startAlpha), endAlpha(endAlpha), alpha(startAlpha), target(target), next(next) {}

void kivo_ActivityTransition::update() {
  ++step;
  // Step 10 still draws the final veil; the hand-over comes on the eleventh update.
  if (step > STEPS) {
    handOver();
    return;
  }
  if (kind == FADE_IN && target) target->update();
  // Multiplying before dividing keeps the integer steps: from 0 to 255, step 5 gives 127.
  alpha = startAlpha + (endAlpha - startAlpha) * step / STEPS;
}

void kivo_ActivityTransition::handOver() {
  kivo_Application* app = kivo_Application::instance;
  if (!app) return;
  // Keep everything alive while the application lets go of this transition.
  kivo_ActivityTransition__ref self(this);
  kivo_Activity__ref out = target, in = next;
  if (kind == FADE_OUT) {
    if (out) out->onLeave();
    // Flushing here frees the outgoing screen's native resources between the two screens.
    kivo_Platform::flushDisposeQueue();
    if (in) in->onEnter();
    kivo_ActivityTransition__ref fadeIn = new kivo_ActivityTransition(FADE_IN, in.get(), nullptr, endAlpha, 0);
    app->setCurrentActivity(fadeIn.get());
    fadeIn->update();  // the fade-in's first step is this frame's
  } else {
    app->setCurrentActivity(out.get());
    if (out) out->update();
  }
}

void kivo_ActivityTransition::draw() {
  if (target) target->draw();
  if (kivo_Platform::graphicsHooks.fillCanvas) {
    kivo_Platform::graphicsHooks.fillCanvas(static_cast<int32_t>(static_cast<uint32_t>(alpha & 0xFF) << 24));
  }
}

// Without this override, a back key released during a fade would reach the default request, which
// ends the program when backActivity is null.
void kivo_ActivityTransition::request(int32_t) {}
