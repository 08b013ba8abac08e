// Atlas records, their checks, and pages loaded on demand.

#include <gtest/gtest.h>

#include "framework/core/AssetDir.h"
#include "framework/gfx/Atlas.h"
#include "framework/gfx/GfxFixture.h"
#include "support/Expect.h"
#include "support/TempAssets.h"
#include "tools/art/AtlasPacker.h"
#include "tools/compiler/StreamWriter.h"

namespace {

struct RawAtlas {
  std::u16string name;
  std::vector<int> pageSizes;              // w, h per page
  std::vector<std::array<int, 5>> regions;  // page, x, y, w, h
};

// Written by hand, so that sizes the packer never writes (not powers of two) can be read.
std::vector<uint8_t> atlasFile(const std::vector<RawAtlas>& atlases) {
  contentc::StreamWriter w;
  w.writeShort(static_cast<int64_t>(atlases.size()));
  // Writes one short more than there are atlases: two atlases are followed by three of these.
  for (size_t i = 0; i <= atlases.size(); ++i) w.writeShort(-7);  // unread
  for (const RawAtlas& a : atlases) {
    w.writeUTF16(a.name);
    // Sizes lie flat, two numbers per page, so the six numbers of SPREAD give a page count of 3.
    w.writeShort(static_cast<int64_t>(a.pageSizes.size() / 2));
    for (int v : a.pageSizes) w.writeShort(v);
    w.writeShort(static_cast<int64_t>(a.regions.size()));
    for (const auto& r : a.regions) {
      for (int v : r) w.writeShort(v);
    }
  }
  return w.bytes();
}

// Widens the values to int so that a whole array can be compared with a braced list in one check.
std::vector<int> shorts(const ArrayRef<int16_t>& a) { return std::vector<int>(a->data, a->data + a->length); }

// The temporary reference lasts to the end of the calling expression, so the raw pointer taken
// from it with get() is good for that one call.
lang_String__ref str(std::u16string_view s) { return lang_String::fromUtf16(s); }

// Page 1 carries no region, and page 0 is the only one whose size is not a power of two.
const RawAtlas SPREAD{u"ui", {100, 60, 256, 256, 8, 8}, {{0, 1, 2, 30, 40}, {2, 0, 0, 8, 8}}};

class AtlasTest : public AssetDirTest {
 protected:
  void TearDown() override {
    // The list is a static and would outlive the test; NoFileReadYetActsAsAnEmptyList needs it to
    // be null at the start.
    kivo_Atlas::atlases = nullptr;
    AssetDirTest::TearDown();
  }
};

TEST_F(AtlasTest, ReadsRecordsAndRoundsPageSizes) {
  putAsset("atlases", atlasFile({SPREAD, {u"empty", {16, 16}, {}}, {u"ui", {4, 4}, {}}}));
  kivo_Atlas::load(str(u"atlases").get());
  ASSERT_EQ(kivo_Atlas::getAtlases()->length, 3);
  kivo_Atlas__ref a = kivo_Atlas::findAtlas(str(u"ui").get());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a.get(), (*kivo_Atlas::atlases)[0].get()) << "the first of two atlases of one name";
  // Each side goes up to the next power of two, 100 to 128 and 60 to 64, while sides that already
  // are one stay as they were.
  EXPECT_EQ(shorts(a->getPageSizes()), (std::vector<int>{128, 64, 256, 256, 8, 8}));
  EXPECT_EQ(shorts(a->getRegionPages()), (std::vector<int>{0, 2}));
  // The five numbers of a region are split on reading: the page goes to getRegionPages, the other
  // four stay together here, so region i starts at 4 * i.
  EXPECT_EQ(shorts(a->getRegionRects()), (std::vector<int>{1, 2, 30, 40, 0, 0, 8, 8}));
  EXPECT_EQ(a->pages->length, 3);
  EXPECT_EQ(a->pageLoaded->length, 3);
  EXPECT_EQ(kivo_Atlas::findAtlas(str(u"empty").get())->pages->length, 1);
  EXPECT_EQ(kivo_Atlas::findAtlas(str(u"none").get()), nullptr);
}

TEST_F(AtlasTest, ThePackersFileReadsBackExactly) {
  // Both page sizes are powers of two, so rounding leaves them alone and any difference comes from
  // the file format.
  art::AtlasRecord r{"pack", {{64, 32}, {16, 16}}, {{0, 2, 2, 10, 20}, {1, 0, 0, 16, 16}}};
  putAsset("atlases", art::writeAtlasFile({r}));
  kivo_Atlas::load(str(u"atlases").get());
  kivo_Atlas__ref a = kivo_Atlas::findAtlas(str(u"pack").get());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(shorts(a->getPageSizes()), (std::vector<int>{64, 32, 16, 16}));
  EXPECT_EQ(shorts(a->getRegionRects()), (std::vector<int>{2, 2, 10, 20, 0, 0, 16, 16}));
}

TEST_F(AtlasTest, RefusesWhatItCannotUseAndKeepsTheList) {
  putAsset("atlases", atlasFile({SPREAD}));
  kivo_Atlas::load(str(u"atlases").get());
  // Holding a reference keeps the first list alive, so the pointer comparisons below can't be met
  // by a new list at the same address.
  ArrayRef<kivo_Atlas__ref> before = kivo_Atlas::atlases;
  // Each record breaks one rule. U+012F ends in the byte 2F, the code of a slash, and would become
  // one if the name were cut to bytes. The region off the page starts at x 4 and is 5 wide, so it
  // ends at 9 on a page 8 wide.
  struct {
    const char* what;
    RawAtlas atlas;
  } cases[] = {
      {"parent folder", {u"..", {8, 8}, {}}},
      {"separator", {u"a/b", {8, 8}, {}}},
      {"low byte is a separator", {u"a\u012F", {8, 8}, {}}},
      {"empty name", {u"", {8, 8}, {}}},
      {"page size 0", {u"a", {0, 8}, {}}},
      {"page size beyond 16384", {u"a", {20000, 8}, {}}},
      {"region on an unlisted page", {u"a", {8, 8}, {{1, 0, 0, 1, 1}}}},
      {"negative page", {u"a", {8, 8}, {{-1, 0, 0, 1, 1}}}},
      {"region off the page", {u"a", {8, 8}, {{0, 4, 0, 5, 1}}}},
      {"negative rectangle", {u"a", {8, 8}, {{0, -1, 0, 2, 2}}}},
  };
  for (const auto& c : cases) {
    putAsset("atlases", atlasFile({c.atlas}));
    KV_EXPECT_THROW(kivo_Atlas::load(str(u"atlases").get()), lang_IllegalStateException);
    EXPECT_EQ(kivo_Atlas::atlases.get(), before.get()) << c.what;
  }
  // The file ends after a count and one more short, so reading runs off the end. That gives
  // another exception than a bad record does, but the old list has to survive it too.
  putAsset("atlases", {0, 3, 0, 0});
  KV_EXPECT_THROW(kivo_Atlas::load(str(u"atlases").get()), lang_IndexOutOfBoundsException);
  // A missing file is no error: load returns normally and leaves the list alone.
  kivo_Atlas::load(str(u"missing").get());
  EXPECT_EQ(kivo_Atlas::atlases.get(), before.get());
}

TEST_F(AtlasTest, NoFileReadYetActsAsAnEmptyList) {
  EXPECT_EQ(kivo_Atlas::findAtlas(str(u"ui").get()), nullptr);
  EXPECT_EQ(kivo_Atlas::getAtlases(), nullptr);
}

class AtlasPagesTest : public kv_test::GfxFixture {
 protected:
  void TearDown() override {
    // Atlases can hold page images, so the list goes before the base class lets go of the graphics
    // instance.
    kivo_Atlas::atlases = nullptr;
    GfxFixture::TearDown();
  }
  kv_test::TempAssets assets_;
};

TEST_F(AtlasPagesTest, PagesLoadOnceAndRegionImagesAreKept) {
  assets_.put("atlases", atlasFile({SPREAD}));
  // A page's file is the atlas name followed by the page number; ui1.png is left out on purpose.
  assets_.put("ui0.png", art::encodePng(art::makeImage(100, 60, 0xFF0000FF)));
  assets_.put("ui2.png", art::encodePng(art::makeImage(8, 8, 0x00FF00FF)));
  kivo_Atlas::load(str(u"atlases").get());
  kivo_Atlas__ref a = kivo_Atlas::findAtlas(str(u"ui").get());
  // The region image loads its page when nothing loaded it before.
  kivo_Image__ref first = a->getImage(0);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE((*a->pageLoaded)[0]);
  EXPECT_FALSE((*a->pageLoaded)[1]);
  EXPECT_EQ(a->getImage(0).get(), first.get());
  kivo_Image__ref page = a->getPageImage(0);
  // Region 0 lies at 1, 2 on its page, and its position is measured from the page image's own
  // corner.
  EXPECT_EQ(first->getX(), page->getX() + 1);
  EXPECT_EQ(first->getY(), page->getY() + 2);
  EXPECT_EQ(first->getWidth(), 30);
  EXPECT_EQ(first->getHeight(), 40);

  a->loadPages();
  EXPECT_EQ((*a->pages)[1], nullptr) << "page 1 has no file";
  // The flag records that loading was tried, not that it worked: page 1 is flagged although its
  // image is null.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE((*a->pageLoaded)[i]);
  EXPECT_EQ((*a->pages)[0].get(), page.get()) << "a page is loaded once";
  assets_.put("ui1.png", art::encodePng(art::makeImage(8, 8, 0xFFFFFFFF)));
  a->loadPages();
  EXPECT_EQ((*a->pages)[1], nullptr) << "a missing page is not tried again";
  a->createAllImages();
  // Region 1 lies on page 2, which has a file, so the gap at page 1 doesn't stop it.
  EXPECT_NE((*a->regionImages)[1], nullptr);
  KV_EXPECT_THROW(a->getImage(2), lang_IndexOutOfBoundsException);
}

TEST_F(AtlasPagesTest, RegionOfAMissingPageHasNoImage) {
  assets_.put("atlases", atlasFile({SPREAD}));
  kivo_Atlas::load(str(u"atlases").get());
  kivo_Atlas__ref a = kivo_Atlas::findAtlas(str(u"ui").get());
  // Region 1 needs ui2.png, which this test never writes; the answer is null, not an exception.
  EXPECT_EQ(a->getImage(1), nullptr);
  EXPECT_EQ(a->getPageImage(1), nullptr);
}

}  // namespace
