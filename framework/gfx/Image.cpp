/*
 * Keeps the corners and texture coordinates of images in one growing int array, mirrored by one
 * vertex buffer, and draws an image by the number of its first vertex. Writing a quad changes only
 * the array and widens a dirty range; the buffer receives that range when a draw cannot be batched
 * or when getQuadBuffer asks for it. The public draw methods set colour and model-view, then go
 * through the private drawQuad, which binds the texture. Array, buffer, count and dirty range are
 * shared by all images without a lock.
 */
#include "framework/gfx/Image.h"

#include <algorithm>
#include <cstring>

#include "framework/core/Platform.h"
#include "framework/gfx/GeometryUtils.h"
#include "framework/gfx/Graphics3D.h"

namespace {

constexpr int32_t INTS_PER_QUAD = 16;
constexpr int32_t FIRST_CAPACITY = 64;  // quads

kivo_Transform2D__ref& drawTransform() {
  static kivo_Transform2D__ref t = new kivo_Transform2D();
  return t;
}
ArrayRef<int32_t> quadData;
kivo_Buffer__ref quadBuffer;
int32_t quadCount = 0;
// Ints of quadData written since the buffer was last updated: [dirtyFirst, dirtyEnd).
int32_t dirtyFirst = 0;
int32_t dirtyEnd = 0;

// Batched draws read quadData; the buffer catches up before a draw that reads it.
void uploadQuads() {
  if (dirtyEnd <= dirtyFirst) return;
  // The first argument counts bytes, the others ints: with only quad 3 dirty, ints 48 to 63 go to
  // byte 192.
  quadBuffer->put(dirtyFirst * 4, quadData.get(), dirtyFirst, dirtyEnd - dirtyFirst);
  dirtyFirst = dirtyEnd = 0;
}

}  // namespace

void kivo_Image::setRegion(int32_t nx, int32_t ny, int32_t w, int32_t h, kivo_Texture* t) {
  x = nx;
  y = ny;
  width = w;
  height = h;
  texture = t;
  updateQuad();
}

kivo_Image__ref kivo_Image::subImage(kivo_Image* parent, int32_t px, int32_t py, int32_t w, int32_t h) {
  kivo_Image__ref image = new kivo_Image();
  // The offset is added to the parent's own, so sub-images of sub-images still hold page
  // coordinates; nothing clips the region to the parent.
  image->setRegion(parent->x + px, parent->y + py, w, h, parent->texture.get());
  return image;
}

kivo_Image__ref kivo_Image::copy(kivo_Image* other) {
  kivo_Image__ref image = new kivo_Image();
  image->x = other->x;
  image->y = other->y;
  image->width = other->width;
  image->height = other->height;
  image->texture = other->texture;
  // Both images now name the same slot, so setRegion on either changes what both draw. If the
  // other has no quad yet, -1 is copied and each gets its own later.
  image->firstVertex = other->firstVertex;
  return image;
}

void kivo_Image::dispose() {
  if (!texture) return;
  // Sub-images and copies share their source's texture: deleting it would blank every image
  // on the same page.
  if (ownsTexture) texture->dispose();
  texture = nullptr;
}

void kivo_Image::ensureQuad() {
  if (firstVertex == -1) firstVertex = allocateQuad(this);
}

void kivo_Image::updateQuad() {
  if (firstVertex != -1) {
    writeQuad(firstVertex / 4);
  } else {
    firstVertex = allocateQuad(this);
  }
}

// Appends a quad and returns its first vertex; slots are never given back one by one.
int32_t kivo_Image::allocateQuad(kivo_Image* image) {
  kivo_Graphics3D* g3d = kivo_Graphics3D::instance.get();
  if (!quadBuffer) {
    quadData = Array<int32_t>::make(FIRST_CAPACITY * INTS_PER_QUAD);
    quadBuffer = g3d->createVertexBuffer(kivo_VertexFormat::P2X_T2X.get(), 4 * quadData->length, false);
  } else if (quadCount == quadData->length / INTS_PER_QUAD) {
    // The 65th quad doubles the array from 1024 to 2048 ints. The new buffer is filled from the
    // whole array, pending writes included, so the dirty range can be emptied; this must come
    // before writeQuad marks the new slot.
    ArrayRef<int32_t> grown = Array<int32_t>::make(quadData->length * 2);
    std::memcpy(grown->data, quadData->data, static_cast<size_t>(quadCount) * INTS_PER_QUAD * 4);
    quadData = grown;
    quadBuffer->dispose();
    quadBuffer = g3d->createVertexBuffer(kivo_VertexFormat::P2X_T2X.get(), 4 * quadData->length, false);
    quadBuffer->put(0, quadData.get(), 0, quadCount * INTS_PER_QUAD);
    dirtyFirst = dirtyEnd = 0;
  }
  const int32_t slot = quadCount++;
  image->writeQuad(slot);
  return slot * 4;
}

void kivo_Image::writeQuad(int32_t slot) {
  const int32_t base = slot * INTS_PER_QUAD;
  kivo_util_GeometryUtils::putQuad(quadData.get(), base, 4, 0, 0, width << 16, height << 16);
  if (texture) {
    kivo_util_GeometryUtils::putTexCoords(quadData.get(), base + 2, 4, texture->getWidth(), texture->getHeight(), x,
                                          y, width, height);
  }
  // One interval covers all pending writes: after quads 2 and 5 it is [32, 96), so quads 3 and 4
  // are uploaded again with them.
  if (dirtyEnd <= dirtyFirst) {
    dirtyFirst = base;
    dirtyEnd = base + INTS_PER_QUAD;
  } else {
    dirtyFirst = std::min(dirtyFirst, base);
    dirtyEnd = std::max(dirtyEnd, base + INTS_PER_QUAD);
  }
}

// Gives the step from the anchor point to the top-left corner. Halves round down: a width of 5
// centred gives -2.
void kivo_Image::anchorOffset(int32_t anchor, int32_t* dx, int32_t* dy) const noexcept {
  *dx = (anchor & ANCHOR_HCENTER) ? -(width >> 1) : (anchor & ANCHOR_RIGHT) ? -width : 0;
  *dy = (anchor & ANCHOR_VCENTER) ? -(height >> 1) : (anchor & ANCHOR_BOTTOM) ? -height : 0;
}

// Colour and transform are set by the caller; the texture and the quad follow.
void kivo_Image::drawQuad() {
  kivo_Graphics3D* g3d = kivo_Graphics3D::instance.get();
  g3d->bindTexture(texture.get());
  // Nothing is drawn this time; the posted run() allocates the quad for later draws.
  if (firstVertex == -1) {
    kivo_Platform::post(this);
    return;
  }
  if (!g3d->batchesQuad(quadBuffer.get())) uploadQuads();
  g3d->drawQuad(quadBuffer.get(), quadData.get(), firstVertex);
}

void kivo_Image::drawAt(int32_t px, int32_t py, int32_t anchor) {
  int32_t dx, dy;
  anchorOffset(anchor, &dx, &dy);
  kivo_Graphics3D* g3d = kivo_Graphics3D::instance.get();
  g3d->setColor(color);
  g3d->setTranslation((px + dx) << 16, (py + dy) << 16);
  drawQuad();
}

void kivo_Image::draw(int32_t px, int32_t py, int32_t anchor, const kivo_Transform2D* t) {
  int32_t dx, dy;
  anchorOffset(anchor, &dx, &dy);
  kivo_Transform2D* d = drawTransform().get();
  // The order matters: the anchor point is first moved to the origin, so that t turns and scales
  // about it, and only then is the result moved to (px, py).
  d->set(t);
  d->translateLocal(dx << 16, dy << 16);
  d->translate(px << 16, py << 16);
  kivo_Graphics3D* g3d = kivo_Graphics3D::instance.get();
  g3d->setColor(color);
  g3d->setTransform(d);
  drawQuad();
}

void kivo_Image::drawTransformed(const kivo_Transform2D* t) {
  kivo_Graphics3D* g3d = kivo_Graphics3D::instance.get();
  g3d->setColor(color);
  g3d->setTransform(t);
  drawQuad();
}

void kivo_Image::drawWithMatrix(const kivo_math_Matrix4x* m) {
  kivo_Graphics3D* g3d = kivo_Graphics3D::instance.get();
  g3d->setColor(color);
  g3d->setMatrix(m);
  drawQuad();
}

kivo_Buffer* kivo_Image::getQuadBuffer() {
  if (quadBuffer) uploadQuads();
  return quadBuffer.get();
}
int32_t kivo_Image::getQuadCount() noexcept { return quadCount; }

// Existing images keep their firstVertex, which then names no quad of theirs, so they must be made
// anew.
void kivo_Image::resetQuads() noexcept {
  quadData = nullptr;
  quadBuffer = nullptr;
  quadCount = 0;
  dirtyFirst = dirtyEnd = 0;
}
