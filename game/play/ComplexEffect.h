#pragma once
// A group of shapes drawn under one transform and moved by animations, frame by frame, for its
// loops or for ever. A finite effect freezes on the last frame of its last loop.

#include "game/play/Animation.h"
#include "game/play/Shape.h"

KV_REF(velmarch_ComplexEffect);

class velmarch_ComplexEffect : public velmarch_Shape {
  KV_CLASS(velmarch_ComplexEffect, velmarch_Shape)

 public:
  static constexpr int32_t CLASS_ID = 27;
  static constexpr int32_t ENDLESS = 0x7FFFFFFF;

  // Loops, frames per loop, the member shapes, the animations; no shape record of its own. No
  // frames, or a member that is not a sprite or text shape or an animation, throws
  // lang_IllegalArgumentException.
  void read(kivo_Resource* reader) override;
  // Every member under parent x local, in order.
  void draw(const kivo_Transform2D* parent) override;
  // One frame on: every animation is applied for it.
  void step();

  ArrayRef<velmarch_Shape__ref> shapes;
  ArrayRef<velmarch_Animation__ref> animations;
  int32_t counter = 0;
  int32_t currentFrame = 0;
  int32_t limit = 0;
  int32_t frameCount = 0;
};
