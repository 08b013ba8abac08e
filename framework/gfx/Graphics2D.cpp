/*
 * Draws rectangles, lines and circles by stretching three unit shapes, made once in the
 * constructor, with a transform that is rewritten for each draw. It also turns canvas clips into
 * scissor boxes and remembers the current box, so that a clipped image can be drawn inside another
 * clip. startup must run before the rest: it creates the 3D layer, then this one, and installs the
 * platform's graphics hooks.
 */
#include "framework/gfx/Graphics2D.h"

#include <algorithm>

#include "framework/core/Application.h"
#include "framework/core/Platform.h"
#include "framework/math/FP.h"

namespace {

constexpr int32_t GL_LINES_ = 1, GL_LINE_STRIP_ = 3, GL_TRIANGLE_STRIP_ = 5;
constexpr int32_t ONE = 65536;
constexpr int32_t CIRCLE_SEGMENTS = 32;

// The callers keep the points as well, because the draw calls take both the buffer and its array.
kivo_Buffer__ref make_shape(kivo_Graphics3D* g3d, ArrayRef<int32_t> points) {
  kivo_Buffer__ref b = g3d->createVertexBuffer(kivo_VertexFormat::P2X.get(), points->length * 4, false);
  b->put(0, points.get(), 0, points->length);
  return b;
}

// Sets the rows (a, b, tx) and (c, d, ty) in 16.16: a point (x, y) goes to (a*x + b*y + tx, c*x +
// d*y + ty).
void place(kivo_Transform2D* t, int32_t a, int32_t b, int32_t tx, int32_t c, int32_t d, int32_t ty) {
  t->a = a;
  t->b = b;
  t->tx = tx;
  t->c = c;
  t->d = d;
  t->ty = ty;
}

// Canvas units to screen pixels: a 16.16 reciprocal scale times an int, rounded.
int32_t to_screen(int32_t scaleRcp, int32_t v) { return kivo_FP::round(scaleRcp * v) >> 16; }

}  // namespace

kivo_Graphics2D__ref kivo_Graphics2D::instance;

void kivo_Graphics2D::init() { instance = new kivo_Graphics2D(); }

void kivo_Graphics2D::startup() {
  // Has to come before init, because the constructor takes the 3D instance and makes its buffers
  // with it.
  kivo_Graphics3D::init();
  init();
  kivo_Platform::graphicsHooks.setProjection = [](int32_t width, int32_t height) {
    // Canvas y grows downwards.
    kivo_Graphics3D::instance->setOrtho(0, width << 16, height << 16, 0, -ONE, ONE);
  };
  kivo_Platform::graphicsHooks.fillCanvas = [](int32_t argb) {
    // A veil is black at an alpha, which only premultiplied blending shows as a fade.
    kivo_Graphics3D* g3d = kivo_Graphics3D::instance.get();
    // Saved and put back, so that the fill does not change the blending of later draws.
    const int32_t blending = g3d->getBlending();
    g3d->setBlending(kivo_Graphics3D::BLEND_PREMULTIPLIED);
    instance->setColor(argb);
    instance->fillRect(0, 0, kivo_Application::canvasWidth, kivo_Application::canvasHeight);
    g3d->setBlending(blending);
  };
  kivo_Platform::graphicsHooks.beginFrame = [] {
    if (kivo_Graphics3D::instance) kivo_Graphics3D::instance->beginBatch();
  };
  kivo_Platform::graphicsHooks.endFrame = [] {
    if (kivo_Graphics3D::instance) kivo_Graphics3D::instance->endBatch();
  };
}

kivo_Graphics2D::kivo_Graphics2D()
    : transform(new kivo_Transform2D()),
      clipRect(new kivo_Rectangle()),
      screenRect(new kivo_Rectangle(0, 0, kivo_Platform::screenWidth, kivo_Platform::screenHeight)),
      g3d(kivo_Graphics3D::instance) {
  unitQuadData = Array<int32_t>::of({0, 0, ONE, 0, 0, ONE, ONE, ONE});
  unitQuad = make_shape(g3d.get(), unitQuadData);
  unitLineData = Array<int32_t>::of({0, 0, ONE, 0});
  unitLine = make_shape(g3d.get(), unitLineData);
  ArrayRef<int32_t> circle = Array<int32_t>::make((CIRCLE_SEGMENTS + 1) * 2);
  // 411776 is a full turn in 16.16 radians, so each step is 12868. The closing point is written as
  // exactly (1, 0) instead of being computed from the angle.
  const int32_t step = 411776 / CIRCLE_SEGMENTS;
  for (int32_t i = 0; i < CIRCLE_SEGMENTS; ++i) {
    (*circle)[2 * i] = kivo_FP::cos(i * step);
    (*circle)[2 * i + 1] = kivo_FP::sin(i * step);
  }
  (*circle)[2 * CIRCLE_SEGMENTS] = ONE;
  (*circle)[2 * CIRCLE_SEGMENTS + 1] = 0;
  unitCircleData = circle;
  unitCircle = make_shape(g3d.get(), circle);
}

// The caller must have filled `transform` just before, since all shapes share it. The unit quad
// goes through drawQuad, which needs neither mode nor count.
void kivo_Graphics2D::drawUnitShape(kivo_Buffer* shape, const Array<int32_t>* data, int32_t mode, int32_t count) {
  g3d->setColor(color);
  // Untextured: a texture left bound by an image draw would tint the shape.
  g3d->bindTexture(nullptr);
  g3d->setTransform(transform.get());
  if (shape == unitQuad.get()) {
    g3d->drawQuad(shape, data, 0);
    return;
  }
  g3d->drawLines(shape, data, mode, 0, count);
}

// The unit corner (1, 1) lands on (x + w, y + h) plus the translation: x 10, w 30 and translateX 5
// cover 15 to 45. The shifts leave 16 signed bits for whole pixels.
void kivo_Graphics2D::fillRect(int32_t x, int32_t y, int32_t w, int32_t h) {
  place(transform.get(), w << 16, 0, (x + translateX) << 16, 0, h << 16, (y + translateY) << 16);
  drawUnitShape(unitQuad.get(), unitQuadData.get(), GL_TRIANGLE_STRIP_, 4);
}

// From (2, 3) to (10, 3) the ends land on (2.5, 3.5) and (10.5, 3.5). The second column has no
// effect, as both unit points have y 0.
void kivo_Graphics2D::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // The unit line (0, 0)-(1, 0) scaled and turned onto the segment, moved to pixel centres.
  place(transform.get(), (x2 - x1) << 16, 0, ((x1 + translateX) << 16) + ONE / 2, (y2 - y1) << 16, ONE,
                 ((y1 + translateY) << 16) + ONE / 2);
  drawUnitShape(unitLine.get(), unitLineData.get(), GL_LINES_, 2);
}

// The radius scales both axes, and the 33 points of the strip make 32 segments, the last one
// ending where the circle began.
void kivo_Graphics2D::drawCircle(int32_t cx, int32_t cy, int32_t r) {
  place(transform.get(), r << 16, 0, ((cx + translateX) << 16) + ONE / 2, 0, r << 16, ((cy + translateY) << 16) + ONE / 2);
  drawUnitShape(unitCircle.get(), unitCircleData.get(), GL_LINE_STRIP_, CIRCLE_SEGMENTS + 1);
}

void kivo_Graphics2D::setClip(int32_t x, int32_t y, int32_t w, int32_t h) {
  // Scissor boxes count y from the bottom: on a canvas 480 high, y 100 with height 50 starts at
  // 330. The translation is not added here, unlike in the shape methods.
  const int32_t yb = kivo_Application::canvasHeight - y - h;
  const int32_t sx = kivo_Application::canvasScaleRcpX, sy = kivo_Application::canvasScaleRcpY;
  clipRect->set(to_screen(sx, x), to_screen(sy, yb), to_screen(sx, w), to_screen(sy, h));
  if (clipRect->intersect(*screenRect)) {
    applyScissor(clipRect->x, clipRect->y, clipRect->width, clipRect->height);
  } else {
    // Nothing of an empty or off-screen clip may be drawn, so the scissor stays on, empty.
    applyScissor(0, 0, 0, 0);
  }
}

// Records the box as well as setting it, because drawImageClipped has to intersect with it and
// later restore it.
void kivo_Graphics2D::applyScissor(int32_t x, int32_t y, int32_t w, int32_t h) {
  scissorX = x;
  scissorY = y;
  scissorWidth = w;
  scissorHeight = h;
  g3d->setScissor(x, y, w, h);
  g3d->setScissorEnabled(true);
}

// The recorded box goes stale here, so the scissor's enabled state must be tested before the box
// is used.
void kivo_Graphics2D::resetClip() { g3d->setScissorEnabled(false); }

void kivo_Graphics2D::drawImageClipped(kivo_Image* image, int32_t srcX, int32_t srcY, int32_t w, int32_t h,
                                       int32_t x, int32_t y) {
  if (!image) return;
  if (!g3d->isScissorEnabled()) {
    setClip(x, y, w, h);
    // Shifts the whole image so that its source corner meets the clip: srcX 32 drawn at x 100 puts
    // the image at 68.
    image->drawAt(x - srcX, y - srcY, 0);
    resetClip();
    return;
  }
  // Inside a clip already in force (a scroll's band): draw within both, then give it back.
  const int32_t cx = clipRect->x, cy = clipRect->y, cw = clipRect->width, ch = clipRect->height;
  // Saved apart from clipRect, since the two can differ: an empty clip sets the box to zeros
  // without setting clipRect to them. setClip overwrites both.
  const int32_t ox = scissorX, oy = scissorY, ow = scissorWidth, oh = scissorHeight;
  setClip(x, y, w, h);
  // Intersects the two boxes in scissor coordinates: 0 to 100 with 80 to 140 leaves 80 to 100.
  // Boxes that merely touch count as empty.
  const int32_t left = std::max(scissorX, ox), bottom = std::max(scissorY, oy);
  const int32_t right = std::min(scissorX + scissorWidth, ox + ow), top = std::min(scissorY + scissorHeight, oy + oh);
  if (right > left && top > bottom) {
    applyScissor(left, bottom, right - left, top - bottom);
  } else {
    applyScissor(0, 0, 0, 0);
  }
  image->drawAt(x - srcX, y - srcY, 0);
  clipRect->set(cx, cy, cw, ch);
  applyScissor(ox, oy, ow, oh);
}
