/*
 * Keeps one text's quads ready on the graphics side and draws them at a point or under a
 * transform. Setting text goes through the font's layout, and setGeometry stores the result twice:
 * in a block of the shared vertex buffers and in a CPU copy. The draw methods differ in how they
 * place the text; each then ends in drawQuads. Color is read at draw time, so changing it needs no
 * new layout.
 */
#include "framework/text/BitmapFontGeometry.h"

#include <algorithm>
#include <cstring>

#include "framework/gfx/GeometryUtils.h"
#include "framework/gfx/Graphics3D.h"
#include "framework/gfx/VertexFormat.h"
#include "framework/util/ImageUtils.h"
#include "framework/util/MathUtils.h"

// Created by the first geometry constructed and then shared by later ones.
kivo_util_VertexBlockManager__ref kivo_BitmapFontGeometry::vertexBlocks;
kivo_Transform2D__ref kivo_BitmapFontGeometry::scratchTransform = new kivo_Transform2D();

namespace {

constexpr int32_t TRIANGLES = 4;

// The offset of the anchor point from the top-left corner; the centre bit wins over the edge bit.
int32_t anchorShift(int32_t size, int32_t anchor, int32_t centre, int32_t edge) {
  if (anchor & centre) return size >> 1;
  if (anchor & edge) return size;
  return 0;
}

}  // namespace

kivo_BitmapFontGeometry::kivo_BitmapFontGeometry(kivo_BitmapFont* f) : kivo_TextGeometry(f), bitmapFont(f) {
  if (!vertexBlocks) vertexBlocks = new kivo_util_VertexBlockManager(kivo_VertexFormat::P2X_T2X.get());
  block = vertexBlocks->createBlock(this);
}

// Gives the vertex range back to the shared buffers.
kivo_BitmapFontGeometry::~kivo_BitmapFontGeometry() {
  if (block) block->free();
}

// Stores the premultiplied value and also returns it, whereas setColor stores its argument
// unchanged.
int32_t kivo_BitmapFontGeometry::setColorPremultiplied(int32_t argb, bool additive) {
  color = kivo_util_ImageUtils::premultiply(argb, additive);
  return color;
}

kivo_TextGeometry* kivo_BitmapFontGeometry::setText(Array<uint16_t>* chars, int32_t offset, int32_t length,
                                                    int32_t flags) {
  bitmapFont->layout(this, chars, offset, length, flags);
  return this;
}

void kivo_BitmapFontGeometry::setGeometry(kivo_Image* page, int32_t w, int32_t h, Array<int32_t>* quads,
                                          int32_t quadCount) {
  // The clamp keeps the byte count within one page; a negative count becomes an empty text.
  quadCount = std::clamp(quadCount, 0, MAX_QUADS);
  pageImage = page;
  width = w;
  height = h;
  vertexCount = 4 * quadCount;
  const int32_t bytes = QUAD_BYTES * quadCount;
  // Growing frees the old range first, since its quads are replaced in full below. Five quads need
  // 320 bytes, so the capacity becomes 512. Buffer and offset must be fetched again because they
  // belong to the new range.
  if (capacity < bytes) {
    block->free();
    capacity = std::max(kivo_util_MathUtils::nextPowerOfTwo(bytes), kivo_util_VertexBlockManager::MIN_BLOCK);
    block->allocate(capacity);
    vertexBuffer = block->getBuffer();
    vertexOffset = block->getOffset();
  }
  // Each quad is two triangles over four vertices: five quads give 20 vertices and 30 indices.
  // With zero quads the old block contents stay, but the draw methods return early.
  indexCount = 6 * quadCount;
  if (indexCount > 0) {
    kivo_util_GeometryUtils::ensureQuadIndices(quadCount);
    indexBuffer = kivo_util_GeometryUtils::getQuadIndices();
    block->put(0, quads, 0, bytes / 4);
    // A copy for batched drawing, which places the quads on the CPU.
    if (!quadData || quadData->length < bytes / 4) quadData = Array<int32_t>::make(capacity / 4);
    std::memcpy(quadData->data, quads->data, static_cast<size_t>(bytes));
  }
}

void kivo_BitmapFontGeometry::applyFilter(kivo_Texture* texture) {
  texture->setFilter(antialias ? kivo_Texture::LINEAR : kivo_Texture::NEAREST);
}

void kivo_BitmapFontGeometry::drawQuads(kivo_Texture* texture) {
  kivo_Graphics3D* g = kivo_Graphics3D::instance.get();
  g->bindTexture(texture);
  // When gatherQuads returns true the indexed call must be skipped, or the text would be drawn
  // twice.
  if (g->gatherQuads(vertexBuffer.get(), quadData.get(), 0, vertexCount / 4)) return;
  g->setIndexBuffer(indexBuffer.get(), 0);
  g->setVertexBuffer(vertexBuffer.get(), vertexOffset);
  g->drawElements(TRIANGLES, 0, indexCount, 0, vertexCount);
}

void kivo_BitmapFontGeometry::draw(const kivo_Transform2D* t) {
  kivo_Texture__ref texture = pageImage ? pageImage->getTexture() : nullptr;
  kivo_Graphics3D* g = kivo_Graphics3D::instance.get();
  if (indexCount == 0 || !texture || !g) return;
  applyFilter(texture.get());
  g->setColor(color);
  g->setTransform(t);
  drawQuads(texture.get());
}

void kivo_BitmapFontGeometry::drawAt(int32_t x, int32_t y, int32_t anchor) {
  kivo_Texture__ref texture = pageImage ? pageImage->getTexture() : nullptr;
  kivo_Graphics3D* g = kivo_Graphics3D::instance.get();
  if (indexCount == 0 || !texture || !g) return;
  applyFilter(texture.get());
  x -= anchorShift(width, anchor, ANCHOR_HCENTER, ANCHOR_RIGHT);
  y -= anchorShift(height, anchor, ANCHOR_VCENTER, ANCHOR_BOTTOM);
  g->setColor(color);
  // Positions are 16.16 fixed point, so one pixel is 65536.
  g->setTranslation(x * 65536, y * 65536);
  drawQuads(texture.get());
}

void kivo_BitmapFontGeometry::drawTransformed(int32_t x, int32_t y, int32_t anchor, const kivo_Transform2D* t) {
  kivo_Texture__ref texture = pageImage ? pageImage->getTexture() : nullptr;
  kivo_Graphics3D* g = kivo_Graphics3D::instance.get();
  if (indexCount == 0 || !texture || !g) return;
  applyFilter(texture.get());
  // Works on a copy so that the caller's transform stays unchanged; the scratch is shared and
  // overwritten by each call. The anchor shift is applied locally, the position afterwards with
  // translate.
  scratchTransform->set(t);
  scratchTransform->translateLocal(-anchorShift(width, anchor, ANCHOR_HCENTER, ANCHOR_RIGHT) * 65536,
                                   -anchorShift(height, anchor, ANCHOR_VCENTER, ANCHOR_BOTTOM) * 65536);
  scratchTransform->translate(x * 65536, y * 65536);
  g->setColor(color);
  g->setTransform(scratchTransform.get());
  drawQuads(texture.get());
}
