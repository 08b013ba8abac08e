#pragma once
// A shape that shows an animated sprite: an animation of the sprite's table runs frame by frame
// as the shape is stepped, for its loop count or for ever.

#include "framework/gfx/Sprite.h"
#include "game/play/Shape.h"

KV_REF(velmarch_SpriteShape);

class velmarch_SpriteShape : public velmarch_Shape {
  KV_CLASS(velmarch_SpriteShape, velmarch_Shape)

 public:
  static constexpr int32_t CLASS_ID = 29;
  static constexpr int32_t ENDLESS = 0x7FFFFFFF;

  // The shape record, then the sprite's index in the sprite table.
  void read(kivo_Resource* reader) override;
  // The current frame in the shape's colour under worldTransform; nothing when hidden,
  // transparent or without a sprite.
  void render() override;

  void setSprite(kivo_Sprite* s) { sprite = s; }
  // Restarts at the animation's first frame. Throws lang_IllegalStateException without a sprite
  // and lang_IndexOutOfBoundsException for an animation the sprite does not have.
  void setAnimation(int32_t index);
  void step();
  bool isPlaying() const noexcept { return counter < limit; }
  // The world transform becomes the local one itself, for a shape drawn with no parent.
  void useLocalTransform() { worldTransform = localTransform; }

  kivo_Sprite__ref sprite;
  int32_t counter = 0;
  int32_t firstFrame = 0;
  int32_t limit = 0;
  int32_t frameCount = 0;
  int32_t currentFrame = 0;
};
