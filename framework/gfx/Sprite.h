#pragma once
// Sprites: named frames cut from the sprite atlas, with an animation table and optional outline
// shapes. The quads of every frame of every sprite live in one static vertex buffer, so a draw
// is a colour, a transform, a texture and one four-vertex strip.
// Sprite file: short n, n + 1 shorts (unread), then per sprite its name, short V (shape
// vertices), short F, F times (x, y, region, anchor x, anchor y, unused), short S, the shapes
// (short k, k shorts) when S > 0, short D, D times (name, three shorts).

#include "framework/core/Datum.h"
#include "framework/gfx/Atlas.h"
#include "framework/gfx/Buffer.h"
#include "framework/math/Transform2D.h"

KV_REF(kivo_Sprite);

class kivo_Sprite : public kivo_Datum {
  KV_CLASS(kivo_Sprite, kivo_Datum)

 public:
  // One record, checked against the sprite atlas (regions that exist, shapes that add up to V
  // vertices): bad data throws lang_IllegalStateException.
  void read(kivo_Resource* reader) override;

  // Reads the sprite file of that asset; a missing file or a missing sprite atlas keeps the
  // previous sprites.
  static void load(lang_String* name);
  static void readAll(kivo_Resource* reader);
  static void buildVertices();
  // Throws lang_IndexOutOfBoundsException outside the sprites (or before any are read).
  static kivo_Sprite__ref get(int32_t i);
  // Drops the sprites, their atlas and their buffer (a new GL context, program exit).
  static void releaseAll();

  // Throws lang_IndexOutOfBoundsException outside the frames.
  void setFrame(int32_t f);
  int32_t getFrame() const noexcept { return frame; }
  int32_t getFrameCount() const noexcept { return frames ? frames->length / 6 : 0; }
  // Stores the colour premultiplied by its alpha; alpha 0 when additive.
  void setColor(int32_t argb, bool additive);
  void setPremultipliedColor(int32_t argb) noexcept { color = argb; }
  void setColorRaw(int32_t argb) noexcept { color = argb; }
  int32_t getColor() const noexcept { return color; }
  int32_t getPointX(int32_t i) const { return points->at(3 * i); }
  int32_t getPointY(int32_t i) const { return points->at(3 * i + 1); }
  int32_t getPointZ(int32_t i) const { return points->at(3 * i + 2); }
  // Animation i is point i: first frame, last frame, loop count (0 or less: for ever).
  int32_t getAnimationStart(int32_t i) const { return getPointX(i); }
  int32_t getAnimationEnd(int32_t i) const { return getPointY(i); }
  int32_t getAnimationLoops(int32_t i) const { return getPointZ(i); }
  int32_t getAnimationCount() const noexcept { return points ? points->length / 3 : 0; }

  // The current frame under t; nothing while its page is not loaded.
  void draw(const kivo_Transform2D* t);
  // The current frame translated to whole pixels (x, y).
  void drawAt(int32_t x, int32_t y);

  int32_t index = 0;
  lang_String__ref name;
  ArrayRef<int16_t> frames;
  ArrayRef<int16_t> points;
  ArrayRef<lang_String__ref> pointNames;
  ArrayRef<int16_t> shapeCoords;
  ArrayRef<int32_t> shapeStarts;
  int32_t maxShapePoints = 0;
  // Bounds of the frames (16.16; the anchor is not subtracted) and of the shapes (pixels).
  int32_t left = 0, top = 0, right = 0, bottom = 0, radius = 0;
  int32_t shapeLeft = 0, shapeTop = 0, shapeRight = 0, shapeBottom = 0, shapeRadius = 0;
  int32_t firstVertex = 0;
  int32_t frame = 0;
  int32_t color = -1;

  static ArrayRef<kivo_Sprite__ref> sprites;
  static kivo_Transform2D__ref drawTransform;
  static kivo_Atlas__ref atlas;
  static kivo_Buffer__ref vertexBuffer;
  // The buffer's contents, kept so batched draws can read them.
  static ArrayRef<int32_t> vertexData;

 private:
  void computeBounds();
  void putQuads(Array<int32_t>* data, int32_t pos) const;
};
