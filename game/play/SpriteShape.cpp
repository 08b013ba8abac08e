/*
 * Steps a sprite through one animation of its table. setAnimation sets the frame range and the
 * step limit, step counts towards that limit, and render shows the frame reached.
 */
#include "game/play/SpriteShape.h"

#include <algorithm>

void velmarch_SpriteShape::read(kivo_Resource* reader) {
  velmarch_Shape::read(reader);
  sprite = kivo_Sprite::get(reader->readShort());
}

void velmarch_SpriteShape::render() {
  if (!isShown() || !sprite) return;
  sprite->setPremultipliedColor(drawingColour());
  sprite->setFrame(currentFrame);
  sprite->draw(worldTransform.get());
}

void velmarch_SpriteShape::setAnimation(int32_t index) {
  if (!sprite) kv_throw<lang_IllegalStateException>(std::string_view("a sprite shape without a sprite"));
  const int32_t first = sprite->getAnimationStart(index);
  const int32_t last = sprite->getAnimationEnd(index);
  const int32_t loops = sprite->getAnimationLoops(index);
  firstFrame = first;
  frameCount = last + 1 - first;
  currentFrame = first;
  // Starts below zero so that the first step lands on the first frame.
  counter = -1;
  // Two loops of five frames give a limit of 9, at which step shows the last frame and isPlaying
  // turns false. The 64-bit product cannot overflow before it is capped.
  const int64_t end = static_cast<int64_t>(loops) * frameCount - 1;
  limit = loops >= 1 ? static_cast<int32_t>(std::min<int64_t>(end, ENDLESS)) : ENDLESS;
}

void velmarch_SpriteShape::step() {
  if (counter < ENDLESS) ++counter;
  // Before any animation (or for one whose last frame comes before its first) there is no frame
  // to move to.
  if (frameCount > 0) currentFrame = firstFrame + std::min(counter, limit) % frameCount;
}
