#pragma once
// A shape that shows laid-out text in a font of the font table. Its record names only the font:
// nothing in the content gives it a text, so until a geometry is set it draws nothing.

#include "framework/text/Font.h"
#include "game/play/Shape.h"

KV_REF(velmarch_TextShape);

class velmarch_TextShape : public velmarch_Shape {
  KV_CLASS(velmarch_TextShape, velmarch_Shape)

 public:
  static constexpr int32_t CLASS_ID = 31;

  // The shape record, then the font's index in the font table.
  void read(kivo_Resource* reader) override;
  // The text centred on the shape's position under parent x local; nothing when hidden,
  // transparent or without a geometry.
  void draw(const kivo_Transform2D* parent) override;
  // The text centred at the origin of the local transform; nothing without a geometry.
  void render() override;

  kivo_Font__ref font;
  kivo_TextGeometry__ref geometry;
};
