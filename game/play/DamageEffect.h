#pragma once
// A floating damage number, "-N", that moves and fades along two curves of the datum table as it
// ages in play frames: curve 58 gives its opacity (its duration is the number's life), curve 59
// its offset in 16.16 pixels.

#include "framework/math/Curve.h"
#include "framework/math/Transform2D.h"
#include "framework/text/Font.h"
#include "framework/text/buffer/TextBuffer.h"
#include "game/play/GameEffect.h"

KV_REF(velmarch_DamageEffect);

class velmarch_DamageEffect : public velmarch_GameEffect {
  KV_CLASS(velmarch_DamageEffect, velmarch_GameEffect)

 public:
  static constexpr int32_t FONT = 0;
  static constexpr int32_t ALPHA_CURVE = 58;
  static constexpr int32_t OFFSET_CURVE = 59;

  explicit velmarch_DamageEffect(velmarch_EntityPool* home);

  // The number "-amount" centred on (x, y) in pixels. The font, its geometry and the curves are
  // looked up on the first setup only; a pooled effect keeps them.
  void setup(int32_t amount, int32_t x, int32_t y);
  void start() override;
  bool isAlive() override;
  // The text at its place for its age, white at the opacity of curve 58.
  void draw() override;

  // Shared by every damage number to build its text; the play screen puts its own here.
  static kivo_TextBuffer__ref textBuffer;

  kivo_Font__ref font;
  kivo_TextGeometry__ref geometry;
  kivo_Curve__ref alphaCurve;
  kivo_Curve__ref offsetCurve;
  int32_t duration = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t startFrame = 0;
  kivo_Transform2D__ref transform;
};
