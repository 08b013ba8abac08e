/*
 * Draws a text geometry centred on the shape. draw moves the world transform back by half the
 * text's size, while render leaves the centring to the anchors and uses the local transform alone.
 */
#include "game/play/TextShape.h"

namespace {

// Half a pixel size, truncated, as a 16.16 move back.
int32_t backByHalf(int32_t pixels) { return static_cast<int32_t>(static_cast<uint32_t>(-(pixels / 2)) << 16); }

}  // namespace

void velmarch_TextShape::read(kivo_Resource* reader) {
  velmarch_Shape::read(reader);
  font = kivo_Font::byIndex(reader->readShort());
}

void velmarch_TextShape::draw(const kivo_Transform2D* parent) {
  if (!isShown() || !geometry) return;
  worldTransform->multiply(parent, localTransform.get());
  worldTransform->translate(backByHalf(geometry->getWidth()), backByHalf(geometry->getHeight()));
  geometry->setColorPremultiplied(tint(), additive != 0);
  geometry->draw(worldTransform.get());
}

void velmarch_TextShape::render() {
  // Unlike draw, this checks neither visibility nor opacity, so that is up to the caller.
  if (!geometry) return;
  geometry->setColorPremultiplied(tint(), additive != 0);
  geometry->drawTransformed(0, 0, kivo_TextGeometry::ANCHOR_HCENTER | kivo_TextGeometry::ANCHOR_VCENTER,
                            localTransform.get());
}
