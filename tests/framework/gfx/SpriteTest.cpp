// Sprite records, bounds, the shared quads, colours, animations and frames drawn at their anchors.

#include <gtest/gtest.h>

#include "framework/core/AssetDir.h"
#include "framework/gfx/BufferNIO.h"
#include "framework/gfx/GfxFixture.h"
#include "framework/gfx/Sprite.h"
#include "support/Expect.h"
#include "support/TempAssets.h"
#include "tools/art/AtlasPacker.h"
#include "tools/art/SpriteTable.h"
#include "tools/compiler/StreamWriter.h"

namespace {

lang_String__ref str(std::u16string_view s) { return lang_String::fromUtf16(s); }

// The sprite atlas: page 0 listed as 200 x 100 (stored 256 x 128) with four regions.
std::vector<uint8_t> spriteAtlas() {
  // The three shorts ahead of the name belong to the file, not to a record: spriteRecord below
  // writes a record without them.
  contentc::StreamWriter w;
  w.writeShort(1);
  w.writeShort(0);
  w.writeShort(0);
  w.writeUTF("sprites");
  w.writeShort(1);
  w.writeShort(200);
  w.writeShort(100);
  // Each region is x, y, width, height on page 0. Frames in the tests name them by position, 0 to
  // 3.
  const int regions[][4] = {{0, 0, 30, 40}, {64, 0, 64, 32}, {0, 50, 20, 20}, {140, 0, 20, 20}};
  w.writeShort(4);
  for (const auto& r : regions) {
    w.writeShort(0);
    for (int v : r) w.writeShort(v);
  }
  return w.bytes();
}

void readAtlas(const std::vector<uint8_t>& bytes) {
  // Reading fills the static kivo_Atlas::atlases, where loading sprites looks for its atlas; the
  // fixtures clear it again.
  kivo_Resource__ref r = readerOver(bytes);
  kivo_Atlas::readAll(r.get());
}

class SpriteTest : public AssetDirTest {
 protected:
  void SetUp() override {
    AssetDirTest::SetUp();
    // Plain memory instead of a VBO, so that vertexInt can read back what loading wrote.
    kivo_Buffer::USE_VBO = false;
    // The atlas has to be there before any sprites load: without it kivo_Sprite::load changes
    // nothing.
    readAtlas(spriteAtlas());
  }
  void TearDown() override {
    kivo_Sprite::releaseAll();
    kivo_Atlas::atlases = nullptr;
    kivo_Buffer::USE_VBO = true;
    AssetDirTest::TearDown();
  }
  void load(const std::vector<art::Sprite>& sprites) {
    // The 4 agrees with the four regions of spriteAtlas.
    putAsset("sprites", art::writeSpriteFile(sprites, 4));
    kivo_Sprite::load(str(u"sprites").get());
  }
  // Int k of the shared vertex buffer.
  int32_t vertexInt(int32_t k) {
    // Each corner takes four ints, x, y, u, v, and each frame four corners, so frame f of the
    // whole buffer starts at int 16 * f. The cast gives null if the buffer is a VBO.
    auto* nio = dynamic_cast<kivo_BufferNIO*>(kivo_Sprite::vertexBuffer.get());
    return reinterpret_cast<const int32_t*>(nio->getStorage()->data)[k];
  }
};

TEST_F(SpriteTest, QuadsOfEveryFrameShareOneBuffer) {
  // A frame is x, y, region, anchor x, anchor y; an animation is its name, first frame, last frame
  // and loop count.
  load({{"a", {{0, 0, 2, 0, 0}, {10, 20, 0, 4, 8}, {0, 0, 1, 0, 0}}, {}, {}},
        {"b", {{0, 0, 2, 0, 0}, {0, 0, 1, 0, 0}}, {}, {{"play", 0, 1, 3}}}});
  ASSERT_EQ(kivo_Sprite::sprites->length, 2);
  kivo_Sprite__ref a = kivo_Sprite::get(0), b = kivo_Sprite::get(1);
  EXPECT_EQ(a->firstVertex, 0);
  // The three frames of a come first, four vertices each, so b starts at vertex 12.
  EXPECT_EQ(b->firstVertex, 12);
  EXPECT_EQ(b->index, 1);
  EXPECT_EQ(kivo_Sprite::vertexBuffer->getSize(), 5 * 64);
  // Frame 1 of a: (10, 20) less the anchor (4, 8) on the 30 x 40 region: (6, 12) to (36, 52).
  const int32_t q = 16;
  // Corners run top left, top right, bottom left, bottom right, the order the shared quad indices
  // expect. Positions are stored as 16.16 fixed point, hence the shift by 16.
  const int32_t expected[][2] = {{6, 12}, {36, 12}, {6, 52}, {36, 52}};
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(vertexInt(q + 4 * c), expected[c][0] << 16) << c;
    EXPECT_EQ(vertexInt(q + 4 * c + 1), expected[c][1] << 16) << c;
  }
  // Frame 2 of a: region (64, 0) 64 x 32 on a page stored as 256 x 128.
  EXPECT_EQ(vertexInt(32 + 2), 16384);
  // Texture coordinates divide by the stored size, not the listed 200 x 100: the left edge is 64 /
  // 256 = 0.25, or 16384, and the right edge is 128 / 256 = 0.5, or 32768.
  EXPECT_EQ(vertexInt(32 + 6), 32768);
  EXPECT_EQ(vertexInt(32 + 3), 0);
  // Int 11 is v of the bottom left corner: 32 / 128 = 0.25.
  EXPECT_EQ(vertexInt(32 + 11), 16384);
  // The animation table.
  EXPECT_EQ(b->getAnimationCount(), 1);
  EXPECT_EQ(b->getAnimationStart(0), 0);
  EXPECT_EQ(b->getAnimationEnd(0), 1);
  EXPECT_EQ(b->getAnimationLoops(0), 3);
  KV_EXPECT_THROW(b->getAnimationLoops(1), lang_IndexOutOfBoundsException);
  KV_EXPECT_THROW(kivo_Sprite::get(2), lang_IndexOutOfBoundsException);
  // b has two frames, so 1 is the last index setFrame takes.
  KV_EXPECT_THROW(b->setFrame(2), lang_IndexOutOfBoundsException);
  b->setFrame(1);
  EXPECT_EQ(b->getFrame(), 1);
}

TEST_F(SpriteTest, BoundsIgnoreTheAnchor) {
  // Both frames use 20 x 20 regions, at (0, 0) and (50, 10), so together they span (0, 0) to (70,
  // 30). Had the anchor (9, 9) counted, left and top would be -9.
  load({{"a", {{0, 0, 2, 9, 9}, {50, 10, 3, 0, 0}}, {{-4, 2, 6, -8}}, {}}, {"none", {}, {}, {}}});
  kivo_Sprite__ref a = kivo_Sprite::get(0);
  EXPECT_EQ(a->left, 0);
  EXPECT_EQ(a->top, 0);
  EXPECT_EQ(a->right, 70 << 16);
  EXPECT_EQ(a->bottom, 30 << 16);
  // Half the box is 35 x 15, whose diagonal sqrt(1450) = 38.08 is cut to a whole 38 before the
  // shift.
  EXPECT_EQ(a->radius, 38 << 16);
  // Shape bounds are plain whole numbers, unlike the fixed-point frame bounds above. The points
  // are (-4, 2) and (6, -8).
  EXPECT_EQ(a->shapeLeft, -4);
  EXPECT_EQ(a->shapeBottom, 2);
  EXPECT_EQ(a->shapeRadius, 7);  // half box 5 x 5
  EXPECT_EQ(a->maxShapePoints, 2);
  kivo_Sprite__ref none = kivo_Sprite::get(1);
  // A sprite without frames gets a box from -1.0 to 0 in fixed point, with radius 0.
  EXPECT_EQ(none->left, -65536);
  EXPECT_EQ(none->top, -65536);
  EXPECT_EQ(none->right, 0);
  EXPECT_EQ(none->bottom, 0);
  EXPECT_EQ(none->radius, 0);
  EXPECT_EQ(none->shapeCoords, nullptr);
  EXPECT_EQ(none->shapeStarts, nullptr);
}

TEST_F(SpriteTest, SetColorPremultiplies) {
  kivo_Sprite__ref s = new kivo_Sprite();
  EXPECT_EQ(s->getColor(), -1);
  // Each colour channel is scaled by alpha / 255, and additive then zeroes the alpha byte. For
  // 0x40204080 alpha is 64, so 32, 64 and 128 become 8, 16 and 32, giving 0x00081020.
  struct {
    uint32_t argb;
    bool additive;
    uint32_t expected;
  } cases[] = {{0x80FF0000, false, 0x80800000}, {0x80FF0000, true, 0x00800000}, {0xFFFFFFFF, false, 0xFFFFFFFF},
               {0x00FFFFFF, false, 0x00000000}, {0x40204080, true, 0x00081020}};
  for (const auto& c : cases) {
    s->setColor(static_cast<int32_t>(c.argb), c.additive);
    EXPECT_EQ(static_cast<uint32_t>(s->getColor()), c.expected) << std::hex << c.argb;
  }
  // The raw setter stores the value unscaled, even with an alpha of 0x12.
  s->setColorRaw(0x12345678);
  EXPECT_EQ(s->getColor(), 0x12345678);
}

// A record written by hand: name, V, F, frames, S, shapes, D, points.
std::vector<uint8_t> spriteFile(int V, int region, std::vector<std::vector<int>> shapes) {
  contentc::StreamWriter w;
  w.writeShort(1);
  w.writeShort(0);
  w.writeShort(0);
  w.writeUTF("x");
  w.writeShort(V);
  w.writeShort(1);
  // The one frame is six shorts with the region third, which lets a caller plant an index outside
  // the atlas.
  for (int v : {0, 0, region, 0, 0, 0}) w.writeShort(v);
  w.writeShort(static_cast<int64_t>(shapes.size()));
  for (const auto& s : shapes) {
    // Each shape is preceded by its number of values, which is how an odd count or a total at odds
    // with V can be written.
    w.writeShort(static_cast<int64_t>(s.size()));
    for (int v : s) w.writeShort(v);
  }
  w.writeShort(0);
  return w.bytes();
}

// One bare record with `frames` frames of region 0, no shapes and no points.
std::vector<uint8_t> spriteRecord(int frames) {
  // Starts straight at the name because it is read by kivo_Sprite::read, not by load.
  contentc::StreamWriter w;
  w.writeUTF("bare");
  w.writeShort(0);
  w.writeShort(frames);
  for (int f = 0; f < frames; ++f) {
    for (int v : {0, 0, 0, 0, 0, 0}) w.writeShort(v);
  }
  w.writeShort(0);
  w.writeShort(0);
  return w.bytes();
}

TEST_F(SpriteTest, RefusesRecordsThatWouldReachBeyondTheirArrays) {
  load({{"keep", {{0, 0, 0, 0, 0}}, {}, {}}});
  // Holding the array keeps its address in use, so comparing pointers later proves that a refused
  // load did not replace it.
  ArrayRef<kivo_Sprite__ref> before = kivo_Sprite::sprites;
  struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"shapes longer than V", spriteFile(1, 0, {{1, 2, 3, 4}})},
      {"shapes shorter than V", spriteFile(3, 0, {{1, 2}})},
      {"odd shape", spriteFile(1, 0, {{1, 2, 3}})},
      {"region beyond the atlas", spriteFile(0, 4, {})},
      {"negative region", spriteFile(0, -1, {})},
  };
  for (const auto& c : cases) {
    putAsset("sprites", c.bytes);
    KV_EXPECT_THROW(kivo_Sprite::load(str(u"sprites").get()), lang_IllegalStateException);
    EXPECT_EQ(kivo_Sprite::sprites.get(), before.get()) << c.what;
  }
  // Without the sprite atlas nothing changes.
  kivo_Atlas::atlases = nullptr;
  // This load must not throw either: a missing atlas is passed over quietly, while a bad record is
  // an error.
  putAsset("sprites", art::writeSpriteFile({{"other", {}, {}, {}}}, 0));
  kivo_Sprite::load(str(u"sprites").get());
  EXPECT_EQ(kivo_Sprite::sprites.get(), before.get());
  // A record read on its own, with no atlas: a frameless sprite reads, one with frames is refused.
  kivo_Sprite::atlas = nullptr;
  // The static atlas was cleared separately from the atlas list because read checks frames against
  // it. With no atlas even region 0 cannot be resolved, but zero frames need none.
  for (int32_t frames : {0, 1}) {
    putAsset("one", spriteRecord(frames));
    kivo_Resource__ref r = kivo_Resource::load(str(u"one").get());
    kivo_Sprite__ref s = new kivo_Sprite();
    if (frames == 0) {
      s->read(r.get());
      EXPECT_EQ(s->getFrameCount(), 0);
    } else {
      KV_EXPECT_THROW(s->read(r.get()), lang_IllegalStateException);
    }
  }
}

class SpriteDrawTest : public kv_test::GfxFixture {
 protected:
  void TearDown() override {
    // Sprites and atlases are released before the base class takes down what it set up.
    kivo_Sprite::releaseAll();
    kivo_Atlas::atlases = nullptr;
    GfxFixture::TearDown();
  }
};

TEST_F(SpriteDrawTest, FramesDrawAtTheirAnchorsFromTheirRegions) {
  // A 64 x 16 page: red 8 x 8 at (0, 0), green 8 x 8 at (16, 0), blue 4 x 4 at (32, 0).
  art::Bitmap page(64, 16, 4);
  // Fills a w x w square from the top row down; each byte assignment keeps the low 8 bits of the
  // shifted colour.
  auto paint = [&](int x0, int w, uint32_t rgba) {
    for (int y = 0; y < w; ++y) {
      for (int x = x0; x < x0 + w; ++x) {
        uint8_t* p = page.at(x, y);
        p[0] = rgba >> 24, p[1] = rgba >> 16, p[2] = rgba >> 8, p[3] = rgba;
      }
    }
  };
  paint(0, 8, 0xFF0000FF);
  paint(16, 8, 0x00FF00FF);
  paint(32, 4, 0x0000FFFF);
  // Here a region starts with its page number: page, x, y, width, height.
  art::AtlasRecord atlas{"sprites", {{64, 16}}, {{0, 0, 0, 8, 8}, {0, 16, 0, 8, 8}, {0, 32, 0, 4, 4}}};
  kv_test::TempAssets assets;
  // The page image is named after the atlas plus the page number, and must be in place before
  // loadPages.
  assets.put("sprites0.png", art::encodePng(page));
  readAtlas(art::writeAtlasFile({atlas}));
  kivo_Atlas::findAtlas(str(u"sprites").get())->loadPages();
  std::vector<uint8_t> file = art::writeSpriteFile(
      {{"one", {{0, 0, 0, 4, 4}}, {}, {}}, {"two", {{0, 0, 0, 0, 0}, {3, 2, 1, 4, 4}}, {}, {}}}, 3);
  kivo_Sprite::readAll(readerOver(file).get());
  kivo_Sprite__ref two = kivo_Sprite::get(1);
  two->setFrame(1);
  two->drawAt(20, 30);
  // Frame 1 of sprite two: green, at (20 + 3 - 4, 30 + 2 - 4) = (19, 28), 8 x 8.
  EXPECT_EQ(gl.pixel(19, 28), 0x00FF00u);
  // (26, 35) is the last pixel inside, 19 + 7 and 28 + 7; columns 18 and 27 and row 36 are the
  // first ones outside.
  EXPECT_EQ(gl.pixel(26, 35), 0x00FF00u);
  EXPECT_EQ(gl.pixel(18, 28), 0u);
  EXPECT_EQ(gl.pixel(27, 28), 0u);
  EXPECT_EQ(gl.pixel(19, 36), 0u);
  kivo_Sprite__ref one = kivo_Sprite::get(0);
  one->setColor(0xFFFFFFFF, false);
  one->drawAt(50, 10);
  // The anchor (4, 4) moves the 8 x 8 square to (46, 6), so x = 53 is its last column. Red here
  // also shows that sprite one still uses the first quad, though two was drawn before it.
  EXPECT_EQ(gl.pixel(46, 6), 0xFF0000u);
  EXPECT_EQ(gl.pixel(53, 13), 0xFF0000u);
  EXPECT_EQ(gl.pixel(54, 13), 0u);
}

}  // namespace
