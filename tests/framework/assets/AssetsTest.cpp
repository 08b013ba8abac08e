// The asset utilities: start-up loading, name lists paired into items, sounds and pictures by item.

#include <gtest/gtest.h>

#include "framework/assets/Assets.h"
#include "framework/gfx/GfxFixture.h"
#include "framework/gfx/Sprite.h"
#include "framework/text/Font.h"
#include "support/Expect.h"
#include "support/LoadedAssets.h"
#include "support/TempAssets.h"
#include "tools/art/AtlasPacker.h"
#include "tools/art/NameList.h"
#include "tools/art/SpriteTable.h"
#include "tools/compiler/StreamWriter.h"

namespace {

lang_String__ref str(std::u16string_view s) { return lang_String::fromUtf16(s); }

// Calls seen by recordSound, in order: true for an effect, false for music, with the file name. It
// outlives a single test, so SetUp empties it.
std::vector<std::pair<bool, std::string>> made;

// Takes the place of kivo_Sound::create through soundMaker, so the sound tests need neither an
// audio engine nor real files. The null result means that only the recorded call can be checked.
kivo_Sound__ref recordSound(bool effect, lang_String* name) {
  made.emplace_back(effect, name->toUtf8());
  return nullptr;
}

// Writes a bare string array, which may have an odd length; art::writeNameList takes whole pairs
// and could not produce that case.
std::vector<uint8_t> strings(const std::vector<std::string>& s) {
  contentc::StreamWriter w;
  w.writeStringArray(s);
  return w.bytes();
}

class AssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    made.clear();
    kivo_util_Assets::soundMaker = &recordSound;
  }
  // soundMaker and USE_VBO are static and would carry over into later tests, so both are put back
  // here, even for tests that did not change them.
  void TearDown() override {
    kivo_util_Assets::soundMaker = &kivo_Sound::create;
    kv_test::releaseLoadedAssets();
    kivo_Buffer::USE_VBO = true;
  }
  kv_test::TempAssets assets;
};

TEST_F(AssetsTest, ItemsArePairsOfFileAndKey) {
  // Five strings make two items: item i has its file at 2 * i and its key at 2 * i + 1. The last
  // string has no key.
  assets.put("list.effects", strings({"a.ogg", "a", "b.ogg", "b", "odd.ogg"}));
  assets.put("list.music", art::writeNameList({{"theme.ogg", "theme"}}));
  kivo_util_Assets::init();
  ASSERT_EQ(kivo_util_Assets::effectNames->length, 5);
  // Item 1 starts at string 2, hence "b.ogg" below.
  kivo_util_Assets::createSoundEffect(1);
  kivo_util_Assets::createMusic(0);
  EXPECT_EQ(made, (std::vector<std::pair<bool, std::string>>{{true, "b.ogg"}, {false, "theme.ogg"}}));
  // Item 2 would start at string 4, "odd.ogg", which has no partner, so the valid items are 0 and
  // 1 although the array holds five strings.
  KV_EXPECT_THROW(kivo_util_Assets::createSoundEffect(2), lang_IndexOutOfBoundsException);
  KV_EXPECT_THROW(kivo_util_Assets::createSoundEffect(-1), lang_IndexOutOfBoundsException);
  KV_EXPECT_THROW(kivo_util_Assets::createMusic(1), lang_IndexOutOfBoundsException);
  // A missing list stays null and its items are refused.
  EXPECT_EQ(kivo_util_Assets::pictureNames, nullptr);
  KV_EXPECT_THROW(kivo_util_Assets::loadPicture(0), lang_IllegalStateException);
  KV_EXPECT_THROW(kivo_util_Assets::findPicture(str(u"x").get()), lang_IllegalStateException);
  KV_EXPECT_THROW(kivo_util_Assets::getRegionImage(0), lang_IllegalStateException);
  EXPECT_EQ(kivo_util_Assets::readNameList(str(u"nothing").get()), nullptr);
}

TEST_F(AssetsTest, InitLoadsAtlasesSpritesAndTheMainAtlas) {
  // This fixture does not build on GfxFixture, so buffer objects are turned off before init loads
  // the atlases and sprites.
  kivo_Buffer::USE_VBO = false;
  art::AtlasRecord main{"main", {{16, 16}}, {{0, 0, 0, 4, 4}}};
  art::AtlasRecord sprites{"sprites", {{16, 16}}, {{0, 0, 0, 8, 8}}};
  // "main" is written second, so the check below fails if init simply takes the first atlas.
  assets.put("atlases", art::writeAtlasFile({sprites, main}));
  assets.put("sprites", art::writeSpriteFile({{"s", {{0, 0, 0, 4, 4}}, {}, {}}}, 1));
  kivo_util_Assets::init();
  ASSERT_NE(kivo_util_Assets::atlas, nullptr);
  EXPECT_EQ(kivo_util_Assets::atlas->name->view(), u"main");
  EXPECT_EQ(kivo_Sprite::get(0)->name->view(), u"s");
  EXPECT_EQ(kivo_Font::fonts, nullptr) << "no font table: nothing changes";
}

class AssetPicturesTest : public kv_test::GfxFixture {
 protected:
  void TearDown() override {
    // Loaded images go first, while the graphics set-up of GfxFixture is still in place.
    kv_test::releaseLoadedAssets();
    GfxFixture::TearDown();
  }
  kv_test::TempAssets assets;
};

TEST_F(AssetPicturesTest, PicturesByItemAndByKey) {
  // The widths differ (3 for red, 5 for green), so a width alone tells which picture was loaded.
  assets.put("p.png", art::encodePng(art::makeImage(3, 2, 0xFF0000FF)));
  assets.put("q.png", art::encodePng(art::makeImage(5, 4, 0x00FF00FF)));
  assets.put("list.pictures", art::writeNameList({{"p.png", "red"}, {"q.png", "green"}}));
  art::AtlasRecord main{"main", {{16, 16}}, {{0, 2, 3, 4, 4}}};
  assets.put("atlases", art::writeAtlasFile({main}));
  assets.put("main0.png", art::encodePng(art::makeImage(16, 16, 0xFFFFFFFF)));
  kivo_util_Assets::init();
  kivo_Image__ref a = kivo_util_Assets::loadPicture(0), b = kivo_util_Assets::loadPicture(0);
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a.get(), b.get()) << "a new image every call";
  EXPECT_EQ(a->getWidth(), 3);
  kivo_Image__ref green = kivo_util_Assets::findPicture(str(u"green").get());  // equal, not the same object
  ASSERT_NE(green, nullptr);
  EXPECT_EQ(green->getWidth(), 5);
  // With a list present, an unknown key gives null; only a missing list throws.
  EXPECT_EQ(kivo_util_Assets::findPicture(str(u"blue").get()), nullptr);
  kivo_util_Assets::loadAllImages();
  EXPECT_NE((*kivo_util_Assets::atlas->regionImages)[0], nullptr);
  kivo_Image__ref region = kivo_util_Assets::getRegionImage(0);
  EXPECT_EQ(region->getWidth(), 4);
  // The region's offset of 2 counts from the page image's own x, so the check holds wherever the
  // page lies in its texture.
  EXPECT_EQ(region->getX(), kivo_util_Assets::atlas->getPageImage(0)->getX() + 2);
}

// A page or picture that does not come up is named once, however often it is asked for.
TEST_F(AssetPicturesTest, APageOrPictureThatDoesNotDecodeIsNamedOnce) {
  assets.put("list.pictures", art::writeNameList({{"bad.png", "bad"}, {"gone.png", "gone"}}));
  // The opening bytes of a PNG signature followed by junk: the file exists but cannot be decoded,
  // unlike "gone.png", which is never written.
  assets.put("bad.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
  art::AtlasRecord main{"main", {{16, 16}}, {{0, 0, 0, 4, 4}}};
  assets.put("atlases", art::writeAtlasFile({main}));
  assets.put("main0.png", std::vector<uint8_t>(40, 7));
  kivo_util_Assets::init();
  // Capture starts after init, so the expected text covers only the loads below.
  testing::internal::CaptureStderr();
  kivo_util_Assets::loadAllImages();
  EXPECT_EQ(kivo_util_Assets::loadPicture(0), nullptr);
  EXPECT_EQ(kivo_util_Assets::loadPicture(0), nullptr);
  EXPECT_EQ(kivo_util_Assets::loadPicture(1), nullptr);
  const std::string said = testing::internal::GetCapturedStderr();
  const std::string dir = std::getenv("KV_ASSET_DIR");
  // Comparing the whole text checks the order, the two wordings and that the second loadPicture(0)
  // adds no line.
  EXPECT_EQ(said, "image " + dir + "main0.png does not decode\n" + "image " + dir + "bad.png does not decode\n" +
                      "image " + dir + "gone.png is missing\n");
}

}  // namespace
