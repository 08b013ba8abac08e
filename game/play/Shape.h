#pragma once
// A small drawable datum with its own position, rotation, scale, colour and opacity. The local
// transform always follows those fields; the world transform is the parent's times the local,
// rebuilt at every draw.

#include "framework/core/Datum.h"
#include "framework/math/Transform2D.h"

KV_REF(velmarch_Shape);

class velmarch_Shape : public kivo_Datum {
  KV_CLASS(velmarch_Shape, kivo_Datum)

 public:
  velmarch_Shape();

  // Scale x, scale y, rotation in degrees (16.16), x, y, colour, additive byte; then the local
  // transform. A zero angle keeps the rotation the shape has.
  void read(kivo_Resource* reader) override;
  // worldTransform = parent x localTransform, then render.
  virtual void draw(const kivo_Transform2D* parent);
  virtual void render();

  void setPosition(int32_t x, int32_t y);
  void setScale(int32_t sx, int32_t sy);
  void setRotation(int32_t radians);
  // a is 16.16 opacity; 1.0 gives 255. Not clamped: curves are checked when content is built.
  void setAlpha(int32_t a);
  void setColour(int32_t argb) noexcept { colour = argb; }
  void setAdditive(int32_t flag) noexcept { additive = flag; }
  void updateTransform();

  // The RGB of colour with alpha as its alpha byte.
  int32_t tint() const noexcept {
    return static_cast<int32_t>((static_cast<uint32_t>(colour) & 0xFFFFFFu) | (static_cast<uint32_t>(alpha) << 24));
  }
  // The tint premultiplied; alpha byte cleared when additive.
  int32_t drawingColour() const noexcept;
  bool isShown() const noexcept { return visible && alpha != 0; }

  int32_t scaleX = 65536;
  int32_t scaleY = 65536;
  int32_t rotationCos = 65536;
  int32_t rotationSin = 0;
  int32_t x = 0;
  int32_t y = 0;
  bool visible = true;
  int32_t colour = -1;
  int32_t alpha = 255;
  int32_t additive = 0;
  kivo_Transform2D__ref localTransform;
  kivo_Transform2D__ref worldTransform;
};
