/*
 * Lays out a string in a font and draws the result at an anchor point. The setters only mark the
 * widget dirty; layout, measure or a posted run then passes a width to the update step, which
 * clears the mark and fills the geometry. Drawing uses that geometry as it stands.
 */
#include "framework/ui/TextWidget.h"

#include "framework/core/Platform.h"
#include "framework/gfx/Graphics2D.h"

namespace {

const lang_String__ref NO_TEXT = lang_String::literal(u"");

}  // namespace

kivo_ui_TextWidget::kivo_ui_TextWidget(const lang_String__ref& value, const kivo_Font__ref& f) {
  setFont(f);
  setText(value);
}

void kivo_ui_TextWidget::setText(const lang_String__ref& value) {
  if (kivo_Platform::refEquals(text.get(), value.get())) return;
  text = value;
  dirty = true;
}

void kivo_ui_TextWidget::setFont(const kivo_Font__ref& value) {
  if (font == value) return;
  font = value;
  geometry = nullptr;
  dirty = true;
}

bool kivo_ui_TextWidget::updateText(int32_t layoutWidth) {
  if (!dirty || !font) return false;
  // Cleared before the geometry is requested, so a font that returns none is not asked again until
  // the widget is next marked dirty.
  dirty = false;
  if (!geometry) geometry = font->createGeometry();
  if (!geometry) return true;
  lang_String__ref shown = text ? text : NO_TEXT;
  if (wrap) shown = font->wrapText(shown.get(), layoutWidth);
  kivo_TextGeometry::setTextFromString(geometry.get(), shown.get(), anchor);
  return true;
}

void kivo_ui_TextWidget::run() { updateText(width); }

void kivo_ui_TextWidget::layout() { updateText(width); }

void kivo_ui_TextWidget::measure(kivo_Rectangle* size, int32_t widthHint, int32_t) {
  updateText(widthHint);
  size->x = geometry ? geometry->getWidth() : 0;
  size->y = geometry ? geometry->getHeight() : 0;
}

int32_t kivo_ui_TextWidget::anchorPoint(int32_t anchor, int32_t w, int32_t h, int32_t* px, int32_t* py) noexcept {
  int32_t a = 0;
  // With anchor 16 + 8 in a 100 x 40 box, the point moves by 50 and 40, and both bits are
  // returned.
  if (anchor & kivo_TextGeometry::ANCHOR_HCENTER) {
    *px += w >> 1;
    a = kivo_TextGeometry::ANCHOR_HCENTER;
  } else if (anchor & kivo_TextGeometry::ANCHOR_RIGHT) {
    *px += w;
    a = kivo_TextGeometry::ANCHOR_RIGHT;
  }
  if (anchor & kivo_TextGeometry::ANCHOR_VCENTER) {
    *py += h >> 1;
    a |= kivo_TextGeometry::ANCHOR_VCENTER;
  } else if (anchor & kivo_TextGeometry::ANCHOR_BOTTOM) {
    *py += h;
    a |= kivo_TextGeometry::ANCHOR_BOTTOM;
  }
  return a;
}

void kivo_ui_TextWidget::draw() {
  // Checked before the dirty test: without a font updateText leaves the widget dirty, so it would
  // be posted again at every draw.
  if (!font) return;
  if (dirty) {
    kivo_Platform::post(this);
    return;
  }
  const kivo_Graphics2D* g = kivo_Graphics2D::instance.get();
  if (!geometry || !g) return;
  int32_t px = x + g->getTranslateX(), py = y + g->getTranslateY();
  const int32_t a = anchorPoint(anchor, width, height, &px, &py);
  geometry->setColor(color);
  geometry->drawAt(px, py, a);
}
