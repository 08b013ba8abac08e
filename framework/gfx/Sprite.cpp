/*
 * Loads a set of sprites from one resource and packs their frames as textured quads into one
 * vertex buffer. readAll finds the atlas first, because read checks each frame's region against
 * it, and publishes the new list only once every record has passed. buildVertices then lays the
 * quads out in sprite order and tells each sprite where its own begin. A draw picks the current
 * frame's quad and binds the atlas page its region lies on. List, atlas, buffer and vertex array
 * are static and are dropped together by releaseAll.
 */
#include "framework/gfx/Sprite.h"

#include <string>

#include "framework/gfx/GeometryUtils.h"
#include "framework/gfx/Graphics3D.h"
#include "framework/gfx/VertexFormat.h"
#include "framework/math/FP.h"
#include "framework/util/AssetLiterals.h"
#include "framework/util/ImageUtils.h"
#include "runtime/IllegalStateException.h"

ArrayRef<kivo_Sprite__ref> kivo_Sprite::sprites;
// Scratch for drawAt, overwritten by each call.
kivo_Transform2D__ref kivo_Sprite::drawTransform = new kivo_Transform2D();
kivo_Atlas__ref kivo_Sprite::atlas;
kivo_Buffer__ref kivo_Sprite::vertexBuffer;
ArrayRef<int32_t> kivo_Sprite::vertexData;

namespace {

const lang_String__ref SPRITE_ATLAS = lang_String::literal(kivo_literals::SPRITE_ATLAS);

// A null name prints as "?", for errors found before any sprite has been read.
[[noreturn]] void badSprite(const lang_String* name, const std::string& why) {
  kv_throw<lang_IllegalStateException>(std::string_view("sprite " + (name ? name->toUtf8() : std::string("?")) + ": " + why));
}

// Shifts as unsigned because shifting a negative int left was undefined before C++20; -3 becomes
// -196608.
int32_t shl16(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) << 16); }

}  // namespace

void kivo_Sprite::read(kivo_Resource* reader) {
  name = reader->readUTF();
  int32_t V = reader->readShort();
  int32_t F = reader->readShort();
  if (V < 0 || F < 0) badSprite(name.get(), "negative counts");
  // Six shorts per frame: 0 and 1 are its position, 2 its atlas region, and putQuads subtracts 3
  // and 4 from the position.
  frames = Array<int16_t>::make(6 * F);
  reader->readShorts(frames.get(), 0, 6 * F);
  const int32_t regions = atlas ? atlas->getRegionCount() : 0;
  for (int32_t j = 0; j < F; ++j) {
    int32_t r = (*frames)[6 * j + 2];
    // computeBounds and putQuads index the atlas tables with this number unchecked, so a bad one
    // must stop here.
    if (r < 0 || r >= regions) badSprite(name.get(), "frame " + std::to_string(j) + " uses region " + std::to_string(r));
  }
  int32_t S = reader->readShort();
  if (S > 0) {
    ArrayRef<int16_t> coords = Array<int16_t>::make(2 * V);
    // The extra entry closes the last shape, so shape s covers points starts[s] up to starts[s +
    // 1]. With V = 7 and shapes of 6 and 8 shorts, starts is 0, 3, 7 and the largest shape has 4
    // points.
    ArrayRef<int32_t> starts = Array<int32_t>::make(S + 1);
    int32_t pos = 0, largest = 0;
    for (int32_t s = 0; s < S; ++s) {
      int32_t k = reader->readShort();
      // The shapes must fill exactly the V vertices the record declares.
      if (k < 0 || k % 2 != 0 || k > 2 * V - pos) badSprite(name.get(), "shapes do not add up to its vertex count");
      reader->readShorts(coords.get(), pos, k);
      (*starts)[s] = pos / 2;
      pos += k;
      if (k > largest) largest = k;
    }
    if (pos != 2 * V) badSprite(name.get(), "shapes do not add up to its vertex count");
    (*starts)[S] = pos / 2;
    shapeCoords = coords;
    shapeStarts = starts;
    maxShapePoints = largest / 2;
  }
  int32_t D = reader->readShort();
  if (D < 0) badSprite(name.get(), "negative point count");
  points = Array<int16_t>::make(3 * D);
  pointNames = Array<lang_String__ref>::make(D);
  for (int32_t d = 0; d < D; ++d) {
    (*pointNames)[d] = reader->readUTF();
    reader->readShorts(points.get(), 3 * d, 3);
  }
  computeBounds();
}

// Frame bounds are stored in 16.16, shape bounds in whole units. Each radius is half the diagonal
// of its box: a box of 60 by 80 hands 30 * 30 + 40 * 40 = 2500 to the root.
void kivo_Sprite::computeBounds() {
  int32_t minX = 2147483647, minY = 2147483647, maxX = -2147483647 - 1, maxY = -2147483647 - 1;
  // Without an atlas read() accepted no frame, so the rectangles are never looked at.
  const int16_t* rects = atlas ? atlas->getRegionRects()->data : nullptr;
  for (int32_t j = 0; rects && j < getFrameCount(); ++j) {
    const int16_t* f = frames->data + 6 * j;
    int32_t x = f[0], y = f[1], w = rects[4 * f[2] + 2], h = rects[4 * f[2] + 3];
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x + w);
    maxY = std::max(maxY, y + h);
  }
  // In 64 bits because a sprite without frames still holds the starting limits here, whose
  // difference does not fit an int; its radius is then set to 0 without using the halves.
  int32_t hw = static_cast<int32_t>((static_cast<int64_t>(maxX) - minX) / 2);
  int32_t hh = static_cast<int32_t>((static_cast<int64_t>(maxY) - minY) / 2);
  left = shl16(minX);
  top = shl16(minY);
  right = shl16(maxX);
  bottom = shl16(maxY);
  radius = getFrameCount() ? shl16(kivo_FP::sqrt(hw * hw + hh * hh)) : 0;
  // shapeCoords may be null at this point, and shapes without points have no bounds.
  if (maxShapePoints < 1) return;
  minX = minY = 2147483647;
  maxX = maxY = -2147483647 - 1;
  for (int32_t i = 0; i + 1 < shapeCoords->length; i += 2) {
    int32_t x = (*shapeCoords)[i], y = (*shapeCoords)[i + 1];
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
  }
  shapeLeft = minX;
  shapeTop = minY;
  shapeRight = maxX;
  shapeBottom = maxY;
  hw = (maxX - minX) / 2;
  hh = (maxY - minY) / 2;
  shapeRadius = kivo_FP::sqrt(hw * hw + hh * hh);
}

void kivo_Sprite::load(lang_String* assetName) {
  kivo_Resource__ref reader = kivo_Resource::load(assetName);
  if (!reader) return;
  readAll(reader.get());
  reader->close();
}

void kivo_Sprite::readAll(kivo_Resource* reader) {
  kivo_Atlas__ref found = kivo_Atlas::findAtlas(SPRITE_ATLAS.get());
  // Without the atlas nothing is read and the sprites already loaded stay.
  if (!found) return;
  kivo_Atlas__ref previous = atlas;
  // Set before reading because read and computeBounds consult the static atlas. If a record is
  // refused the previous one returns, so the old sprites keep the atlas their region numbers
  // belong to.
  atlas = found;
  try {
    int32_t n = reader->readShort();
    if (n < 0) badSprite(nullptr, "negative sprite count");
    ArrayRef<kivo_Sprite__ref> list = Array<kivo_Sprite__ref>::make(n);
    // Passes over n + 1 two-byte entries, 8 bytes for 3 sprites; the records after them are read
    // in sequence.
    reader->skipBytes((n + 1) * 2);
    for (int32_t i = 0; i < n; ++i) {
      kivo_Sprite__ref s = new kivo_Sprite();
      s->index = i;
      s->read(reader);
      (*list)[i] = s;
    }
    sprites = list;
  } catch (lang_RuntimeException*) {
    atlas = previous;
    throw;
  }
  buildVertices();
}

void kivo_Sprite::putQuads(Array<int32_t>* data, int32_t pos) const {
  const int16_t* sizes = atlas->getPageSizes()->data;
  const int16_t* pagesOf = atlas->getRegionPages()->data;
  // Without an atlas read() accepted no frame, so the rectangles are never looked at.
  const int16_t* rects = atlas ? atlas->getRegionRects()->data : nullptr;
  for (int32_t j = 0; rects && j < getFrameCount(); ++j) {
    const int16_t* f = frames->data + 6 * j;
    const int32_t base = pos + 16 * j;
    // Tables are indexed by region: four shorts of rectangle at 4 * r and one page number at r.
    // Texture coordinates are then taken against the size of that page, at 2 * p.
    const int32_t r = f[2], p = pagesOf[r];
    const int32_t rx = rects[4 * r], ry = rects[4 * r + 1], rw = rects[4 * r + 2], rh = rects[4 * r + 3];
    // A frame at x 10 with offset 4 and a region 32 wide spans 6 to 38.
    const int32_t x1 = shl16(f[0] - f[3]), y1 = shl16(f[1] - f[4]);
    kivo_util_GeometryUtils::putQuad(data, base, 4, x1, y1, shl16(f[0] - f[3] + rw), y1 + shl16(rh));
    kivo_util_GeometryUtils::putTexCoords(data, base + 2, 4, sizes[2 * p], sizes[2 * p + 1], rx, ry, rw, rh);
  }
}

void kivo_Sprite::buildVertices() {
  if (!sprites) return;
  int32_t quads = 0;
  for (int32_t i = 0; i < sprites->length; ++i) quads += (*sprites)[i]->getFrameCount();
  vertexBuffer = kivo_Graphics3D::instance
                     ? kivo_Graphics3D::instance->createVertexBuffer(kivo_VertexFormat::P2X_T2X.get(), quads * 64, false)
                     : nullptr;
  // Also covers loading without a graphics instance; create takes no format, so it is set
  // separately. A quad is 64 bytes, four corners of four ints.
  if (!vertexBuffer) {
    vertexBuffer = kivo_Buffer::create(kivo_Buffer::ARRAY_BUFFER, quads * 64, false);
    vertexBuffer->setFormat(kivo_VertexFormat::P2X_T2X.get());
  }
  ArrayRef<int32_t> data = Array<int32_t>::make(quads * 16);
  int32_t pos = 0;
  for (int32_t i = 0; i < sprites->length; ++i) {
    kivo_Sprite* s = (*sprites)[i].get();
    s->putQuads(data.get(), pos);
    // Four ints make a vertex: after a sprite of 2 frames pos is 32, so the next one starts at
    // vertex 8.
    s->firstVertex = pos / 4;
    s->frame = 0;
    pos += s->getFrameCount() * 16;
  }
  if (quads > 0) vertexBuffer->put(0, data.get(), 0, quads * 16);
  // Kept because drawQuad takes the vertices from it when the quad joins a batch, so it must match
  // the buffer.
  vertexData = data;
}

kivo_Sprite__ref kivo_Sprite::get(int32_t i) {
  // Before a load and after releaseAll this reports an index error against length 0 instead of
  // following a null list.
  if (!sprites) kv_throw_index_out_of_bounds(i, 0);
  return sprites->at(i);
}

void kivo_Sprite::releaseAll() {
  sprites = nullptr;
  atlas = nullptr;
  vertexBuffer = nullptr;
  vertexData = nullptr;
}

void kivo_Sprite::setFrame(int32_t f) {
  // draw indexes frames with this value unchecked. A sprite without frames refuses even 0.
  if (f < 0 || f >= getFrameCount()) kv_throw_index_out_of_bounds(f, getFrameCount());
  frame = f;
}

void kivo_Sprite::setColor(int32_t argb, bool additive) { color = kivo_util_ImageUtils::premultiply(argb, additive); }

// Sets colour, transform and texture but not blending, which stays as the caller left it. The
// colour was premultiplied by setColor and goes on unchanged.
void kivo_Sprite::draw(const kivo_Transform2D* t) {
  kivo_Graphics3D* g = kivo_Graphics3D::instance.get();
  if (!g || !atlas || getFrameCount() == 0) return;
  kivo_Image__ref page = atlas->getPageImage((*frames)[6 * frame + 2]);
  if (!page) return;
  g->setColor(color);
  g->setTransform(t);
  g->bindTexture(page->getTexture().get());
  // Each frame has four vertices: with firstVertex 8, frame 2 starts at vertex 16.
  g->drawQuad(vertexBuffer.get(), vertexData.get(), firstVertex + frame * 4);
}

void kivo_Sprite::drawAt(int32_t x, int32_t y) {
  drawTransform->setIdentity();
  drawTransform->setTranslation(shl16(x), shl16(y));
  draw(drawTransform.get());
}
