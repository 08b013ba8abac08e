/*
 * Keeps a drawable's placement twice: as plain fields and as the local transform built from them.
 * The setters change both together, and drawing multiplies the parent's transform by the local one
 * before render shows the result. Colour and opacity are combined only when a colour is asked for.
 */
#include "game/play/Shape.h"

#include "framework/math/FP.h"
#include "framework/util/ImageUtils.h"

velmarch_Shape::velmarch_Shape() : localTransform(new kivo_Transform2D()), worldTransform(new kivo_Transform2D()) {}

void velmarch_Shape::read(kivo_Resource* reader) {
  scaleX = reader->readInt();
  scaleY = reader->readInt();
  int32_t angle = kivo_FP::toRadians(reader->readInt());
  if (angle != 0) {
    rotationCos = kivo_FP::cos(angle);
    rotationSin = kivo_FP::sin(angle);
  }
  x = reader->readInt();
  y = reader->readInt();
  colour = reader->readInt();
  additive = reader->readByte();
  // The fields above were written directly, so the transform is rebuilt from them once here.
  updateTransform();
}

void velmarch_Shape::draw(const kivo_Transform2D* parent) {
  worldTransform->multiply(parent, localTransform.get());
  render();
}

void velmarch_Shape::render() {}

void velmarch_Shape::setPosition(int32_t px, int32_t py) {
  x = px;
  y = py;
  localTransform->setTranslation(px, py);
}

void velmarch_Shape::setScale(int32_t sx, int32_t sy) {
  scaleX = sx;
  scaleY = sy;
  localTransform->setRotationScale(rotationCos, rotationSin, sx, sy);
}

void velmarch_Shape::setRotation(int32_t radians) {
  rotationCos = kivo_FP::cos(radians);
  rotationSin = kivo_FP::sin(radians);
  localTransform->setRotationScale(rotationCos, rotationSin, scaleX, scaleY);
}

void velmarch_Shape::setAlpha(int32_t a) {
  // The product is shifted back to a byte: 65536 gives 255 and 32768 gives 127.
  alpha = static_cast<int32_t>(static_cast<uint32_t>(a) * 255u) >> 16;
}

void velmarch_Shape::updateTransform() {
  localTransform->setRotationScale(rotationCos, rotationSin, scaleX, scaleY);
  localTransform->setTranslation(x, y);
}

int32_t velmarch_Shape::drawingColour() const noexcept {
  return kivo_util_ImageUtils::premultiply(tint(), additive != 0);
}
