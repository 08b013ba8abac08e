/*
 * Reports the image's own size to the layout and paints it about the middle of whatever bounds it
 * is given.
 */
#include "framework/ui/ImageWidget.h"

#include "framework/gfx/Graphics2D.h"

kivo_ui_ImageWidget::kivo_ui_ImageWidget(const kivo_Image__ref& value) : image(value) {}

void kivo_ui_ImageWidget::measure(kivo_Rectangle* size, int32_t, int32_t) {
  size->x = image ? image->getWidth() : 0;
  size->y = image ? image->getHeight() : 0;
}

void kivo_ui_ImageWidget::touchUp(int32_t, int32_t) { fireEvent(0, nullptr); }

void kivo_ui_ImageWidget::draw() {
  const kivo_Graphics2D* g = kivo_Graphics2D::instance.get();
  if (!image || !g) return;
  // The tint is set on the image itself, so it is set again before each draw in case another
  // widget shares the image.
  image->setColor(color);
  image->drawAt(x + width / 2 + g->getTranslateX(), y + height / 2 + g->getTranslateY(),
                kivo_Image::ANCHOR_HCENTER | kivo_Image::ANCHOR_VCENTER);
}
