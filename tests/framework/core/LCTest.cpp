/*
 * Checks how kivo_LC chooses a language and looks up its texts. The tests write a key table and
 * text tables into the asset directory, set kivo_Platform::currentLanguage and call kivo_LC::init,
 * which pairs keys and texts by position. If the tables cannot be used, the language falls back to
 * "en" with no table loaded, and get hands back the key. The language and the tables are static,
 * so the fixture resets both after each test.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "framework/core/LC.h"
#include "framework/core/Platform.h"
#include "framework/core/AssetDir.h"
#include "support/Expect.h"
#include "tools/compiler/StreamWriter.h"

namespace {

std::vector<uint8_t> stringTable(const std::vector<std::string>& entries) {
  contentc::StreamWriter w;
  w.writeStringArray(entries);
  return w.bytes();
}

class LCTest : public AssetDirTest {
 protected:
  void TearDown() override {
    kivo_LC::shutdown();
    kivo_Platform::currentLanguage = nullptr;
    AssetDirTest::TearDown();
  }
};

const std::vector<std::string> KEYS = {"Play", "Options", "Back", "Quit"};

TEST_F(LCTest, PicksTheTableOfTheDeviceLanguage) {
  struct Case {
    const char* what;
    const char* device;
    std::map<std::string, std::vector<uint8_t>> files;
    const char* language;                       // chosen language
    std::map<std::string, std::string> lookups;  // key -> text shown
  };
  const std::vector<uint8_t> keys = stringTable(KEYS);
  const std::vector<uint8_t> fr = stringTable({"Jouer", "Options", "Retour", ""});
  // These texts would show up as X if the base language ever opened its table.
  const std::vector<uint8_t> en = stringTable({"X", "X", "X", "X"});
  // In the translated case Play is key 0 and shows text 0, Jouer, while Quit is key 3, whose text
  // is empty, so the key itself is shown. Five texts for four keys do not pair up, so that table
  // is refused as a whole.
  const Case cases[] = {
      {"base language opens nothing", "en", {{"text.keys", keys}, {"text.en", en}}, "en", {{"Play", "Play"}}},
      {"translated, empty entry shows the key",
       "fr",
       {{"text.keys", keys}, {"text.fr", fr}},
       "fr",
       {{"Play", "Jouer"}, {"Back", "Retour"}, {"Quit", "Quit"}, {"Unknown", "Unknown"}}},
      {"text table one longer", "fr", {{"text.keys", keys}, {"text.fr", stringTable({"a", "b", "c", "d", "e"})}}, "en",
       {{"Play", "Play"}}},
      {"missing text table", "de", {{"text.keys", keys}, {"text.fr", fr}}, "en", {{"Play", "Play"}}},
      {"missing key table", "fr", {{"text.fr", fr}}, "en", {{"Play", "Play"}}},
      {"cut text table", "fr", {{"text.keys", keys}, {"text.fr", std::vector<uint8_t>(fr.begin(), fr.end() - 3)}}, "en",
       {{"Play", "Play"}}},
      {"duplicate key: the later wins", "fr", {{"text.keys", stringTable({"Hi", "Hi"})}, {"text.fr", stringTable({"Salut", "Bonjour"})}},
       "fr", {{"Hi", "Bonjour"}}},
      {"empty tables", "fr", {{"text.keys", stringTable({})}, {"text.fr", stringTable({})}}, "fr", {{"Play", "Play"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the files of the case before. Otherwise the cases with a missing table would find an
    // older one.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directory(dir_);
    for (const auto& [name, bytes] : c.files) putAsset(name, bytes);
    kivo_Platform::currentLanguage = S(c.device);
    kivo_LC::init();
    EXPECT_EQ(kivo_LC::currentLanguage->toUtf8(), c.language);
    // strings is null exactly when the language is "en". Even the pair of empty tables counts as
    // loaded and keeps "fr".
    EXPECT_EQ(kivo_LC::strings == nullptr, std::string(c.language) == "en");
    for (const auto& [key, text] : c.lookups) {
      lang_String__ref k = S(key.c_str());
      EXPECT_EQ(kivo_LC::get(k.get())->toUtf8(), text) << key;
    }
  }
}

TEST_F(LCTest, OnlyAPlainLanguageCodeNamesATable) {
  const std::vector<uint8_t> keys = stringTable(KEYS);
  const std::vector<uint8_t> texts = stringTable({"1", "2", "3", "4"});
  putAsset("text.keys", keys);
  // Both tables exist, so codes of two and of three small letters can be accepted.
  for (const char* name : {"text.fr", "text.fra"}) putAsset(name, texts);
  std::filesystem::create_directory(dir_ / "sub");
  putAsset("sub/x", texts);
  for (const char* code : {"fr", "fra"}) {
    kivo_Platform::currentLanguage = S(code);
    kivo_LC::init();
    EXPECT_EQ(kivo_LC::currentLanguage->toUtf8(), code);
  }
  // Refused for their form: path characters, a region suffix, capitals, one or four letters,
  // nothing at all, a digit. The loop above leaves "fra" loaded, so the first refusal also shows
  // that init drops the table it had.
  for (const char* code : {"../text.fr", "fr_FR", "FR", "f", "frfr", "", "/sub/x", "f1"}) {
    kivo_Platform::currentLanguage = S(code);
    kivo_LC::init();
    EXPECT_EQ(kivo_LC::currentLanguage->toUtf8(), "en") << code;
    EXPECT_EQ(kivo_LC::strings, nullptr) << code;
  }
  kivo_Platform::currentLanguage = nullptr;
  kivo_LC::init();
  EXPECT_EQ(kivo_LC::currentLanguage, kivo_LC::BASE_LANGUAGE);
}

TEST_F(LCTest, GetReturnsTheSameKeyWithoutATable) {
  lang_String__ref key = S("Play");
  EXPECT_EQ(kivo_LC::get(key.get()), key);
  // A null key is handed back like any other key when no table is loaded.
  EXPECT_EQ(kivo_LC::get(nullptr), nullptr);
}

}  // namespace
