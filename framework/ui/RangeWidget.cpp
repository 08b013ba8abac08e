#include "framework/ui/RangeWidget.h"

#include <algorithm>

#include "framework/gfx/Graphics2D.h"
#include "framework/ui/Layout.h"

kivo_ui_RangeWidget::kivo_ui_RangeWidget() { touchable = true; }

void kivo_ui_RangeWidget::measure(kivo_Rectangle* size, int32_t, int32_t) {
  size->x = (emptyImage ? emptyImage->getWidth() : 0) + 2 * insetX;
  size->y = (emptyImage ? emptyImage->getHeight() : 0) + 2 * insetY;
}

void kivo_ui_RangeWidget::touchDown(int32_t px, int32_t) { setValueFromOffset(px - (x + insetX + endCap)); }

void kivo_ui_RangeWidget::touchMove(int32_t px, int32_t) { setValueFromOffset(px - (x + insetX + endCap)); }

void kivo_ui_RangeWidget::touchUp(int32_t, int32_t) {}

void kivo_ui_RangeWidget::setValue(int32_t v) {
  v = std::clamp(v, std::min(minimum, maximum), maximum);
  if (v == value) return;
  value = v;
  fireEvent(value, nullptr);
}

void kivo_ui_RangeWidget::setValueFromOffset(int32_t p) {
  const int32_t track = trackLength();
  if (track <= 0) {
    // No bar to map along: the left end or the right.
    setValue(p > 0 ? maximum : minimum);
    return;
  }
  int32_t v = kivo_ui_Layout::scale(maximum - minimum, p, track) + minimum;
  if (p > 0) v += 1;
  setValue(v);
}

void kivo_ui_RangeWidget::draw() {
  kivo_Graphics2D* g = kivo_Graphics2D::instance.get();
  if (!emptyImage || !fullImage || !g) return;
  // Images and clips are not moved by the translation: add it, as the other widgets do.
  const int32_t bx = x + insetX + g->getTranslateX(), by = y + insetY + g->getTranslateY();
  if (value == maximum) {
    fullImage->drawAt(bx, by, 0);
    return;
  }
  emptyImage->drawAt(bx, by, 0);
  if (value > minimum && maximum != minimum) {
    // The left cap and the track up to the value.
    const int32_t fill = endCap + kivo_ui_Layout::scale(trackLength(), value - minimum, maximum - minimum);
    g->drawImageClipped(fullImage.get(), 0, 0, fill, fullImage->getHeight(), bx, by);
  }
}
