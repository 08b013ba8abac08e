#pragma once
// A one-shot sprite animation on the play screen: animation 0 of a sprite, additive, alive while
// the animation plays. The play screen removes dead effects before drawing, so the last frame of
// the last loop is never drawn.

#include "game/play/GameEffect.h"
#include "game/play/SpriteShape.h"

KV_REF(velmarch_SpriteEffect);

class velmarch_SpriteEffect : public velmarch_GameEffect {
  KV_CLASS(velmarch_SpriteEffect, velmarch_GameEffect)

 public:
  explicit velmarch_SpriteEffect(velmarch_EntityPool* home);

  // Sprite spriteIndex of the sprite table at (x, y) in pixels, tinted by colour; the shape keeps
  // its alpha and visibility.
  void setup(int32_t x, int32_t y, int32_t spriteIndex, int32_t colour);
  void start() override;
  void update() override;
  bool isAlive() override;
  void draw() override;

  const velmarch_SpriteShape__ref shape;
};
