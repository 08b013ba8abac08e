#include "game/play/DamageEffect.h"

kivo_TextBuffer__ref velmarch_DamageEffect::textBuffer;

namespace {

int32_t age(int32_t startFrame) {
  return static_cast<int32_t>(static_cast<uint32_t>(velmarch_GameEffect::playFrame()) - static_cast<uint32_t>(startFrame));
}

int32_t shl16(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) << 16); }

}  // namespace

velmarch_DamageEffect::velmarch_DamageEffect(velmarch_EntityPool* home)
    : velmarch_GameEffect(home), transform(new kivo_Transform2D()) {}

void velmarch_DamageEffect::setup(int32_t amount, int32_t px, int32_t py) {
  if (!font) {
    font = kivo_Font::byIndex(FONT);
    geometry = font->createGeometry();
    alphaCurve = kv_cast<kivo_Curve>(kivo_Datum::get(ALPHA_CURVE));
    offsetCurve = kv_cast<kivo_Curve>(kivo_Datum::get(OFFSET_CURVE));
    // Without its curves a number has no life and is never drawn.
    duration = alphaCurve && offsetCurve ? alphaCurve->getDuration() : 0;
  }
  if (!textBuffer) textBuffer = new kivo_TextBuffer();
  textBuffer->clear();
  textBuffer->appendChar(u'-');
  textBuffer->appendInt(amount);
  int32_t width = 0, height = 0;
  if (geometry) {
    kivo_TextGeometry::setTextFromBuffer(geometry.get(), textBuffer.get(), 0);
    width = geometry->getWidth();
    height = geometry->getHeight();
  }
  x = shl16(px - width / 2);
  y = shl16(py - height / 2);
}

void velmarch_DamageEffect::start() { startFrame = playFrame(); }

bool velmarch_DamageEffect::isAlive() { return duration > age(startFrame); }

void velmarch_DamageEffect::draw() {
  if (!geometry || !alphaCurve || !offsetCurve) return;
  const int32_t t = age(startFrame);
  // The curves share one result array: the opacity is taken before the offset is evaluated.
  const int32_t a = (*alphaCurve->evaluate(t))[0];
  ArrayRef<int32_t> offset = offsetCurve->evaluate(t);
  transform->setTranslation(static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>((*offset)[0])),
                            static_cast<int32_t>(static_cast<uint32_t>(y) + static_cast<uint32_t>((*offset)[1])));
  const uint32_t alpha = (static_cast<uint32_t>(a) * 255u >> 16) & 0xFFu;
  // Premultiplied like every other colour of the game's blending: white as it is would stay
  // white at any opacity, and the number would never fade.
  geometry->setColorPremultiplied(static_cast<int32_t>(alpha << 24 | 0xFFFFFFu), false);
  geometry->draw(transform.get());
}
