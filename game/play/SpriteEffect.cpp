/*
 * Plays one sprite animation at a fixed place: setup picks the sprite and the place, start begins
 * the animation, and each update moves it one step on until the shape stops playing.
 */
#include "game/play/SpriteEffect.h"

velmarch_SpriteEffect::velmarch_SpriteEffect(velmarch_EntityPool* home)
    : velmarch_GameEffect(home), shape(new velmarch_SpriteShape()) {}

void velmarch_SpriteEffect::setup(int32_t x, int32_t y, int32_t spriteIndex, int32_t colour) {
  // With no parent to multiply by, render must find the position in the local transform, which
  // setPosition fills.
  shape->useLocalTransform();
  shape->setAdditive(1);
  shape->setColour(colour);
  shape->setSprite(kivo_Sprite::get(spriteIndex).get());
  shape->setPosition(static_cast<int32_t>(static_cast<uint32_t>(x) << 16),
                     static_cast<int32_t>(static_cast<uint32_t>(y) << 16));
}

void velmarch_SpriteEffect::start() { shape->setAnimation(0); }

void velmarch_SpriteEffect::update() { shape->step(); }

bool velmarch_SpriteEffect::isAlive() { return shape->isPlaying(); }

void velmarch_SpriteEffect::draw() { shape->render(); }
