#pragma once
// The 2D drawing facade of activities and widgets: a colour, an integer translation, filled
// rectangles, lines and circles drawn from shared unit shapes placed by one transform, and a
// clip in canvas units turned into a GL scissor in screen pixels. Draws through kivo_Graphics3D.

#include "framework/gfx/Graphics3D.h"
#include "framework/gfx/Image.h"

KV_REF(kivo_Graphics2D);

class kivo_Graphics2D : public lang_Object {
  KV_CLASS(kivo_Graphics2D, lang_Object)

 public:
  static kivo_Graphics2D__ref instance;
  // Makes the instance over kivo_Graphics3D::instance (which must exist).
  static void init();
  // Program start-up, with the GL context current: both drawing objects, then the hooks through
  // which the framework core sets the canvas projection and fills the canvas.
  static void startup();

  void setColor(int32_t argb) noexcept { color = argb; }
  int32_t getColor() const noexcept { return color; }
  void setBlend(int32_t mode) { g3d->setBlending(mode); }
  void clear(int32_t argb) { g3d->clear(argb); }
  void translate(int32_t dx, int32_t dy) noexcept {
    translateX += dx;
    translateY += dy;
  }
  int32_t getTranslateX() const noexcept { return translateX; }
  int32_t getTranslateY() const noexcept { return translateY; }

  // In canvas units, moved by the translation.
  void fillRect(int32_t x, int32_t y, int32_t width, int32_t height);
  // From (x1, y1) to (x2, y2) through pixel centres, the end point left out; moved by the
  // translation.
  void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // The outline of a circle of 32 segments; moved by the translation.
  void drawCircle(int32_t cx, int32_t cy, int32_t radius);

  // Clips later drawing to a rectangle in canvas units (not moved by the translation). A clip
  // that is empty or off the screen clips everything.
  void setClip(int32_t x, int32_t y, int32_t width, int32_t height);
  void resetClip();
  // Clips to (x, y, w, h) and draws the image there from its point (srcX, srcY); inside a clip
  // already set, to both, and that clip is in force again afterwards.
  void drawImageClipped(kivo_Image* image, int32_t srcX, int32_t srcY, int32_t w, int32_t h, int32_t x, int32_t y);

  const kivo_Rectangle* getClipRect() const noexcept { return clipRect.get(); }
  const kivo_Rectangle* getScreenRect() const noexcept { return screenRect.get(); }

 private:
  kivo_Graphics2D();
  void drawUnitShape(kivo_Buffer* shape, const Array<int32_t>* data, int32_t mode, int32_t count);
  // The scissor in screen pixels, switched on; kept so that a clip inside it can give it back.
  void applyScissor(int32_t x, int32_t y, int32_t w, int32_t h);

  kivo_Transform2D__ref transform;
  kivo_Rectangle__ref clipRect;
  kivo_Rectangle__ref screenRect;
  int32_t scissorX = 0;
  int32_t scissorY = 0;
  int32_t scissorWidth = 0;
  int32_t scissorHeight = 0;
  kivo_Graphics3D__ref g3d;
  int32_t color = -1;
  int32_t translateX = 0;
  int32_t translateY = 0;
  kivo_Buffer__ref unitQuad;
  ArrayRef<int32_t> unitQuadData;
  kivo_Buffer__ref unitLine;
  ArrayRef<int32_t> unitLineData;
  kivo_Buffer__ref unitCircle;
  ArrayRef<int32_t> unitCircleData;
};
