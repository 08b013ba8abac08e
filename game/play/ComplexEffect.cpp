/*
 * Plays a group of shapes: step advances the frame and lets the animations change the shapes, and
 * draw then shows them as they were left. Animations get the frame within the loop, so they start
 * over with each loop.
 */
#include "game/play/ComplexEffect.h"

#include <algorithm>
#include <string>

namespace {

[[noreturn]] void refuse(const std::string& why) {
  kv_throw<lang_IllegalArgumentException>(std::string_view("complex effect data: " + why));
}

// count references, each of class T.
template <class T>
ArrayRef<Ref<T>> readMembers(kivo_Resource* reader, const char* what) {
  // A negative count is read as an empty list.
  const int32_t count = std::max(reader->readShort(), 0);
  ArrayRef<Ref<T>> members = Array<Ref<T>>::make(count);
  for (int32_t i = 0; i < count; ++i) {
    Ref<T> member = kv_cast<T>(reader->readReference());
    if (!member) refuse(std::string(what) + " " + std::to_string(i) + " is of another class");
    (*members)[i] = member;
  }
  return members;
}

}  // namespace

void velmarch_ComplexEffect::read(kivo_Resource* reader) {
  const int32_t loops = reader->readShort();
  const int32_t frames = reader->readInt();
  if (frames < 1) refuse(std::to_string(frames) + " frames in a loop");
  ArrayRef<velmarch_Shape__ref> members = readMembers<velmarch_Shape>(reader, "shape");
  // Members are sprite and text shapes. An effect inside an effect could hold the outer one, and
  // drawing would never end.
  for (int32_t i = 0; i < members->length; ++i) {
    if (dynamic_cast<velmarch_ComplexEffect*>((*members)[i].get())) refuse("shape " + std::to_string(i) + " is an effect");
  }
  ArrayRef<velmarch_Animation__ref> moves = readMembers<velmarch_Animation>(reader, "animation");
  // Fields change only from here on, so a refused record leaves the effect as it was.
  frameCount = frames;
  shapes = members;
  animations = moves;
  // The last frame to play, counted over all loops: 3 loops of 20 frames give 59. The product is
  // taken in 64 bits and capped at ENDLESS.
  const int64_t end = static_cast<int64_t>(loops) * frames - 1;
  limit = loops > 0 ? static_cast<int32_t>(std::min<int64_t>(end, ENDLESS)) : ENDLESS;
}

void velmarch_ComplexEffect::draw(const kivo_Transform2D* parent) {
  worldTransform->multiply(parent, localTransform.get());
  if (!shapes) return;
  for (velmarch_Shape__ref& shape : *shapes) shape->draw(worldTransform.get());
}

void velmarch_ComplexEffect::step() {
  // Stopping at ENDLESS keeps the counter from overflowing to a negative frame.
  if (counter < ENDLESS) ++counter;
  if (frameCount < 1) return;  // never read
  // With limit 59 and 20 frames, a counter of 75 still gives 19.
  currentFrame = std::min(counter, limit) % frameCount;
  if (!animations) return;
  for (velmarch_Animation__ref& animation : *animations) animation->apply(currentFrame);
}
