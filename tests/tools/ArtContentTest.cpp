// The built art of the shipped content, read back by the program's own readers: every record
// holds what the art manifest says, and every reader ends exactly at its file's end.

#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "framework/assets/Assets.h"
#include "framework/core/Application.h"
#include "framework/core/DatumManager.h"
#include "framework/gfx/Atlas.h"
#include "framework/gfx/Sprite.h"
#include "framework/math/Curve.h"
#include "framework/text/BitmapFont.h"
#include "framework/text/FontManager.h"
#include "framework/text/SystemFont.h"
#include "framework/util/AssetLiterals.h"
#include "game/app/Main.h"
#include "support/LoadedAssets.h"

namespace {

// The trailing slashes matter: file names are appended to these paths as they stand.
const std::string ASSETS = std::string(KV_BINARY_DIR) + "/app/native/assets/";
const std::string MANIFESTS = std::string(KV_BINARY_DIR) + "/content/";

lang_String__ref str(std::u16string_view s) { return lang_String::fromUtf16(s); }

std::vector<int64_t> numbers(const YAML::Node& n) { return n.as<std::vector<int64_t>>(); }

// Widens the elements of an array of the program to int64_t, as the overload above does for a
// manifest list, so the two compare as plain vectors whatever integer type T is. A null array
// gives an empty vector and therefore equals an empty list.
template <class T>
std::vector<int64_t> numbers(const ArrayRef<T>& a) {
  return a ? std::vector<int64_t>(a->data, a->data + a->length) : std::vector<int64_t>{};
}

class ArtContentTest : public ::testing::Test {
 protected:
  // The asset folder has to be in the environment before the first load of a test. The manifest is
  // JSON, which the YAML parser reads as flow syntax.
  void SetUp() override {
    setenv("KV_ASSET_DIR", ASSETS.c_str(), 1);
    manifest = YAML::LoadFile(MANIFESTS + "art.manifest.json");
    kivo_Buffer::USE_VBO = false;
  }
  // The environment, the datum table and USE_VBO belong to the process and not to the fixture, so
  // they are put back here; otherwise the next test would start with what this one left.
  void TearDown() override {
    unsetenv("KV_ASSET_DIR");
    kv_test::releaseLoadedAssets();
    kivo_Datum::table = nullptr;
    kivo_Buffer::USE_VBO = true;
  }
  // Reads a whole asset with `read`, which must end at its last byte.
  template <class F>
  void readWhole(std::u16string_view name, F read) {
    kivo_Resource__ref r = kivo_Resource::load(str(name).get());
    // A fatal assertion returns from this helper but not from the test that called it. The sprite
    // and font sections below therefore assert that their table is there before they use it.
    ASSERT_NE(r, nullptr) << "missing asset";
    read(r.get());
    // Bytes left over mean that the reader and the file disagree on the layout, even when the
    // values read so far look right.
    EXPECT_EQ(r->remaining(), 0);
  }
  YAML::Node manifest;
};

TEST_F(ArtContentTest, AtlasesSpritesFontsAndListsReadBack) {
  readWhole(kivo_literals::ATLAS_TABLE, [](kivo_Resource* r) { kivo_Atlas::readAll(r); });
  ASSERT_EQ(kivo_Atlas::atlases->length, static_cast<int32_t>(manifest["atlases"].size()));
  // Position is identity here: record i of the table must be entry i of the manifest, because
  // other data refers to records by index.
  for (size_t i = 0; i < manifest["atlases"].size(); ++i) {
    const YAML::Node& m = manifest["atlases"][i];
    kivo_Atlas* a = (*kivo_Atlas::atlases)[static_cast<int32_t>(i)].get();
    SCOPED_TRACE(m["name"].as<std::string>());
    EXPECT_EQ(a->name->toUtf8(), m["name"].as<std::string>());
    EXPECT_EQ(numbers(a->getPageSizes()), numbers(m["pageSizes"]));
    // Flattens each region to five numbers, its page and then its four rectangle values, the
    // layout of the manifest's list. The rectangles lie end to end in one array, so region 2 has
    // its values at 8 to 11.
    std::vector<int64_t> regions;
    for (int32_t r = 0; r < a->getRegionCount(); ++r) {
      regions.push_back((*a->regionPages)[r]);
      for (int k = 0; k < 4; ++k) regions.push_back((*a->regionRects)[4 * r + k]);
    }
    EXPECT_EQ(regions, numbers(m["regions"]));
  }

  readWhole(kivo_literals::SPRITE_TABLE, [](kivo_Resource* r) { kivo_Sprite::readAll(r); });
  ASSERT_NE(kivo_Sprite::sprites, nullptr);
  ASSERT_EQ(kivo_Sprite::sprites->length, static_cast<int32_t>(manifest["sprites"].size()));
  for (size_t i = 0; i < manifest["sprites"].size(); ++i) {
    const YAML::Node& m = manifest["sprites"][i];
    kivo_Sprite* s = (*kivo_Sprite::sprites)[static_cast<int32_t>(i)].get();
    EXPECT_EQ(s->name->toUtf8(), m["name"].as<std::string>());
    EXPECT_EQ(numbers(s->frames), numbers(m["frames"]));
    // The manifest's `animations` are compared with the array called `points`, number by number as
    // one flat list.
    EXPECT_EQ(numbers(s->points), numbers(m["animations"]));
    // Effects end: every animation plays at least once through frames that exist.
    for (int32_t k = 0; k < s->getAnimationCount(); ++k) {
      // The end is inclusive: start 2 and end 2 is one frame, and in a sprite of three frames 2 is
      // the highest end allowed.
      EXPECT_LE(s->getAnimationStart(k), s->getAnimationEnd(k));
      EXPECT_LT(s->getAnimationEnd(k), s->getFrameCount());
    }
  }

  readWhole(kivo_literals::FONT_TABLE, [](kivo_Resource* r) { kivo_Font::readAll(r); });
  ASSERT_NE(kivo_Font::fonts, nullptr);
  ASSERT_EQ(kivo_Font::fonts->length, static_cast<int32_t>(manifest["fonts"].size()));
  for (int32_t i = 0; i < kivo_Font::fonts->length; ++i) {
    const YAML::Node& m = manifest["fonts"][static_cast<size_t>(i)];
    kivo_Font* f = (*kivo_Font::fonts)[i].get();
    SCOPED_TRACE(m["name"].as<std::string>());
    // For a system font the concrete class is the whole check; the metrics and glyphs compared
    // below are reached through kivo_BitmapFont.
    if (m["kind"].as<std::string>() == "system") {
      EXPECT_NE(dynamic_cast<kivo_SystemFont*>(f), nullptr);
      continue;
    }
    auto* b = dynamic_cast<kivo_BitmapFont*>(f);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->name->toUtf8(), m["name"].as<std::string>());
    EXPECT_EQ(b->chars->toUtf8(), m["ownChars"].as<std::string>());
    EXPECT_EQ(b->lineHeight, m["lineHeight"].as<int>());
    EXPECT_EQ(b->topOffset, m["topOffset"].as<int>());
    EXPECT_EQ(b->lineGap, m["lineGap"].as<int>());
    EXPECT_EQ(b->spacing, m["spacing"].as<int>());
    EXPECT_EQ(b->spaceWidth, m["spaceWidth"].as<int>());
    EXPECT_EQ(b->antialias, m["antialias"].as<bool>());
    EXPECT_EQ(numbers(b->glyphs), numbers(m["glyphs"]));
    // What the screens draw: digits, signs and letters.
    for (char16_t c : std::u16string_view(u"0123456789-%+ABCXYZabcxyz!?.,")) {
      // An index of 0 or more counts as found. The cast in the message loses nothing, since the
      // characters listed are ASCII.
      EXPECT_GE(b->findGlyph(c, false), 0) << static_cast<char>(c);
    }
  }

  for (const auto& entry : manifest["lists"]) {
    std::string name = entry.first.as<std::string>();
    // Each list is read twice: here by name, for its texts and their order, and at the end of the
    // loop as a raw resource, to see that one string array fills the whole file.
    ArrayRef<lang_String__ref> list = kivo_util_Assets::readNameList(lang_String::fromUtf8(name).get());
    ASSERT_NE(list, nullptr) << name;
    std::vector<std::string> texts;
    for (int32_t i = 0; i < list->length; ++i) texts.push_back((*list)[i]->toUtf8());
    EXPECT_EQ(texts, entry.second.as<std::vector<std::string>>()) << name;
    readWhole(lang_String::fromUtf8(name)->view(), [](kivo_Resource* r) { r->readStringArray(); });
  }
}

TEST_F(ArtContentTest, TheFontManagerAnswersEveryFontOfTheScreens) {
  // Goes the way of the running program: the application object first, then the assets, then the
  // datum table, whose loading has to leave a current font manager behind. The reference keeps the
  // application alive to the end of the test.
  kivo_Application__ref app = new velmarch_Main();
  kivo_util_Assets::init();
  kivo_DatumManager::load(str(u"resources").get());
  ASSERT_NE(kivo_FontManager::current, nullptr);
  YAML::Node objects = YAML::LoadFile(MANIFESTS + "content.manifest.json")["objects"];
  for (const YAML::Node& o : objects) {
    // Objects of other classes are passed over. The manifest's index leads to the loaded object,
    // whose class is checked by the cast before its bundles are compared.
    if (o["class"].as<std::string>() != "FontManager") continue;
    auto* m = dynamic_cast<kivo_FontManager*>(kivo_Datum::get(o["index"].as<int32_t>()).get());
    ASSERT_NE(m, nullptr);
    const YAML::Node& bundles = o["expected"]["bundles"];
    ASSERT_EQ(m->bundles->length, static_cast<int32_t>(bundles.size()));
    for (size_t i = 0; i < bundles.size(); ++i) {
      kivo_FontBundle* b = (*m->bundles)[static_cast<int32_t>(i)].get();
      EXPECT_EQ(numbers(b->fontIds), numbers(bundles[i]["fontIds"]));
      EXPECT_EQ(numbers(b->fontIndices), numbers(bundles[i]["fontIndices"]));
    }
  }
  // The ids the game's and the social screens ask for.
  for (int id : {1, 2, 3, 4, 5, 6, 7, 9}) {
    kivo_Font__ref f = kivo_FontManager::getFont(id);
    ASSERT_NE(f, nullptr) << id;
    EXPECT_GT(f->getHeight(), 0) << id;
    EXPECT_GT(f->stringWidth(str(u"Score 100%").get()), 0) << id;
  }
}

}  // namespace
