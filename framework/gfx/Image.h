#pragma once
// A rectangle of a texture with a colour, drawn as one textured quad. The quads of all images
// live in one shared vertex buffer (16 ints each: x, y, u, v per corner, top-left, top-right,
// bottom-left, bottom-right), so a draw is colour, transform, texture and four vertices.

#include "framework/core/Base.h"
#include "framework/gfx/Buffer.h"
#include "framework/gfx/Texture.h"
#include "framework/math/Matrix4x.h"
#include "framework/math/Transform2D.h"

KV_REF(kivo_Image);

class kivo_Image : public kivo_Base {
  KV_CLASS(kivo_Image, kivo_Base)

 public:
  // Anchor bits: the centre bit of an axis wins over its edge bit; none is the top-left corner.
  static constexpr int32_t ANCHOR_RIGHT = 2;
  static constexpr int32_t ANCHOR_BOTTOM = 8;
  static constexpr int32_t ANCHOR_HCENTER = 16;
  static constexpr int32_t ANCHOR_VCENTER = 32;

  kivo_Image() noexcept = default;

  // Sets the region and texture and rewrites the quad (allocating one the first time).
  void setRegion(int32_t x, int32_t y, int32_t width, int32_t height, kivo_Texture* texture);
  // A new image over (x, y, width, height) of the parent's region, with a quad of its own.
  static kivo_Image__ref subImage(kivo_Image* parent, int32_t x, int32_t y, int32_t width, int32_t height);
  // A new image sharing the other's region, texture and quad, with its own colour. Such an image
  // never deletes the shared texture.
  static kivo_Image__ref copy(kivo_Image* other);
  static kivo_Image__ref fromTexture(kivo_Image* other) { return copy(other); }

  int32_t getX() const noexcept { return x; }
  int32_t getY() const noexcept { return y; }
  int32_t getWidth() const noexcept { return width; }
  int32_t getHeight() const noexcept { return height; }
  kivo_Texture__ref getTexture() const { return texture; }
  int32_t getColor() const noexcept { return color; }
  int32_t getFirstVertex() const noexcept { return firstVertex; }
  // ARGB, used as given (premultiplied under premultiplied blending).
  void setColor(int32_t argb) noexcept { color = argb; }
  bool isDisposed() const noexcept { return !texture || texture->isDisposed(); }

  // Drops the texture; deletes it only when this image made it (not a sub-image or a copy).
  void dispose() override;
  // Runs ensureQuad (an image posted by a draw before it had a quad).
  void run() override { ensureQuad(); }
  void ensureQuad();

  // Draws with the anchor point at (x, y) (canvas units).
  void drawAt(int32_t x, int32_t y, int32_t anchor);
  // Draws under t with the anchor point placed at (x, y).
  void draw(int32_t x, int32_t y, int32_t anchor, const kivo_Transform2D* t);
  void drawTransformed(const kivo_Transform2D* t);
  void drawWithMatrix(const kivo_math_Matrix4x* m);

  // The shared quad buffer and its size in quads, for tests and benchmarks.
  static kivo_Buffer* getQuadBuffer();
  static int32_t getQuadCount() noexcept;
  // Forgets the shared quads (a fresh GL context starts without them).
  static void resetQuads() noexcept;

 private:
  friend kivo_Image__ref native_image_make(uint8_t*, int32_t, int32_t, int32_t, bool);

  void anchorOffset(int32_t anchor, int32_t* dx, int32_t* dy) const noexcept;
  void drawQuad();
  void updateQuad();
  void writeQuad(int32_t slot);
  static int32_t allocateQuad(kivo_Image* image);

  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  kivo_Texture__ref texture;
  int32_t color = -1;
  int32_t firstVertex = -1;
  // True when this image created its texture and so may delete it.
  bool ownsTexture = false;
};
