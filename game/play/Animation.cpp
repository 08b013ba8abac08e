/*
 * Converts an effect's frame to a time on the curve and passes the values found there to the
 * target shape; no progress is kept between calls.
 */
#include "game/play/Animation.h"

#include <algorithm>
#include <climits>

#include "framework/math/FP.h"

const ArrayRef<int32_t> velmarch_Animation::curveValues = Array<int32_t>::make(4);

void velmarch_Animation::read(kivo_Resource* reader) {
  kivo_Datum__ref t = reader->readReference();
  kivo_Datum__ref c = reader->readReference();
  velmarch_Shape__ref shape = kv_cast<velmarch_Shape>(t);
  kivo_Curve__ref track = kv_cast<kivo_Curve>(c);
  if (!shape) kv_throw<lang_IllegalArgumentException>(std::string_view("animation data: the target is not a shape"));
  if (!track) kv_throw<lang_IllegalArgumentException>(std::string_view("animation data: the curve is not a curve"));
  target = shape;
  curve = track;
  repeats = reader->readByte();
  // 1.0 is stored as 65536 and becomes 256; the 16-bit cast restores the sign, so -1.0 becomes
  // -256.
  speed = static_cast<int16_t>(static_cast<uint32_t>(reader->readInt()) >> 8);
  property = reader->readByte();
}

void velmarch_Animation::apply(int32_t frame) {
  if (property < SCALE || property > OPACITY) return;
  const int32_t d = curve->getDuration();
  if (d <= 0) return;
  // Holds the end of the last repeat: 2 repeats of 10 frames stop at 19, which is curve time 9.
  // Below 1 repeat there is no stop.
  const int32_t last = repeats < 1 ? INT_MAX : repeats * d - 1;
  const int32_t advanced = static_cast<int32_t>(static_cast<uint32_t>(speed) * static_cast<uint32_t>(frame)) >> 8;
  const int32_t t = std::min(advanced, last) % d;
  Array<int32_t>& v = *curveValues;
  curve->evaluateInto(t, &v);
  switch (property) {
    case SCALE: target->setScale(v[0], v[1]); break;
    case ROTATION: target->setRotation(kivo_FP::toRadians(v[0])); break;
    case POSITION: target->setPosition(v[0], v[1]); break;
    default: target->setAlpha(v[0]); break;
  }
}
