#pragma once
// Bitmap text laid out into a range of the shared text vertex buffers, drawn with one indexed
// call. The range grows in powers of two (at least 256 bytes) and never shrinks; a text holds at
// most MAX_QUADS quads, the most one range can take.

#include "framework/gfx/Buffer.h"
#include "framework/gfx/Image.h"
#include "framework/gfx/VertexBlock.h"
#include "framework/gfx/VertexBlockManager.h"
#include "framework/math/Transform2D.h"
#include "framework/text/BitmapFont.h"
#include "framework/text/TextGeometry.h"

class kivo_BitmapFontGeometry : public kivo_TextGeometry {
  KV_CLASS(kivo_BitmapFontGeometry, kivo_TextGeometry)

 public:
  static constexpr int32_t QUAD_BYTES = 64;
  static constexpr int32_t MAX_QUADS = kivo_util_VertexBlockManager::PAGE_SIZE / QUAD_BYTES;

  explicit kivo_BitmapFontGeometry(kivo_BitmapFont* font);
  ~kivo_BitmapFontGeometry() override;

  using kivo_TextGeometry::drawTransformed;
  int32_t getWidth() override { return width; }
  int32_t getHeight() override { return height; }
  void setColor(int32_t argb) override { color = argb; }
  int32_t setColorPremultiplied(int32_t argb, bool additive) override;
  void draw(const kivo_Transform2D* t) override;
  void drawAt(int32_t x, int32_t y, int32_t anchor) override;
  void drawTransformed(int32_t x, int32_t y, int32_t anchor, const kivo_Transform2D* t) override;
  kivo_TextGeometry* setText(Array<uint16_t>* chars, int32_t offset, int32_t length, int32_t flags) override;

  // Called by the layout: the text's page, size and quads (16 ints each).
  void setGeometry(kivo_Image* page, int32_t width, int32_t height, Array<int32_t>* quads, int32_t quadCount);
  void applyFilter(kivo_Texture* texture);

  int32_t getColor() const noexcept { return color; }
  int32_t getCapacity() const noexcept { return capacity; }
  int32_t getIndexCount() const noexcept { return indexCount; }
  int32_t getVertexOffset() const noexcept { return vertexOffset; }
  kivo_Buffer* getVertexBuffer() const noexcept { return vertexBuffer.get(); }

  bool antialias = true;

  static kivo_util_VertexBlockManager__ref vertexBlocks;

 private:
  // The draw steps after the transform: texture, buffers and the indexed call.
  void drawQuads(kivo_Texture* texture);

  kivo_BitmapFont__ref bitmapFont;
  int32_t color = -1;
  kivo_Image__ref pageImage;
  int32_t width = 0;
  int32_t height = 0;
  kivo_Buffer__ref indexBuffer;
  int32_t vertexOffset = 0;
  int32_t capacity = 0;
  kivo_Buffer__ref vertexBuffer;
  // What the block holds (16.16 ints), read by batched draws.
  ArrayRef<int32_t> quadData;
  kivo_util_VertexBlock__ref block;
  int32_t indexCount = 0;
  int32_t vertexCount = 0;

  static kivo_Transform2D__ref scratchTransform;
};
