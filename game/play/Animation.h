#pragma once
// Drives one property of one shape along a curve, as a function of its effect's frame: the
// curve runs at its speed for its repeats (or for ever) and its values set the property.

#include "framework/math/Curve.h"
#include "game/play/Shape.h"

KV_REF(velmarch_Animation);

class velmarch_Animation : public kivo_Datum {
  KV_CLASS(velmarch_Animation, kivo_Datum)

 public:
  static constexpr int32_t CLASS_ID = 32;
  static constexpr int32_t SCALE = 0;
  static constexpr int32_t ROTATION = 1;
  static constexpr int32_t POSITION = 2;
  static constexpr int32_t ALPHA = 3;
  static constexpr int32_t OPACITY = 4;  // the same as ALPHA

  // Every animation evaluates its curve into this one array.
  static const ArrayRef<int32_t> curveValues;

  // Target shape, curve, repeats, speed (16.16 in the file, kept as 8.8), property. A target that
  // is not a shape or a curve that is not a curve throws lang_IllegalArgumentException.
  void read(kivo_Resource* reader) override;
  // Sets the target's property for that frame of its effect; a property it does not know, or a
  // curve with no duration, changes nothing.
  void apply(int32_t frame);

  velmarch_Shape__ref target;
  kivo_Curve__ref curve;
  int32_t repeats = 0;
  int32_t speed = 0;  // 256 is one curve frame per effect frame
  int32_t property = 0;
};
