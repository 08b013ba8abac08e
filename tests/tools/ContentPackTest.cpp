#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/LC.h"
#include "tools/art/ArtBuild.h"
#include "tools/art/FontBaker.h"
#include "tools/compiler/Compiler.h"

namespace {

// The shipped sources compile without a warning (every text translated, no deck that may run
// short), hold every text the screens show, and name their text tables as the program looks for
// them; the art shows whole on the canvas.
TEST(ContentPackTest, ShippedSourcesCompileAndMatchTheProgramsNames) {
  std::vector<std::string> errors, warnings;
  contentc::Content content =
      contentc::parseContent(contentc::readContentFolder(std::string(KV_SOURCE_DIR) + "/content", errors), errors);
  content.programTexts = contentc::scanProgramTexts({std::string(KV_SOURCE_DIR) + "/game", std::string(KV_SOURCE_DIR) + "/social"}, errors);
  EXPECT_GT(content.programTexts.size(), 40u);
  std::optional<contentc::Output> output = contentc::compile(content, contentc::Schema::game(), errors, &warnings);
  for (const std::string& e : errors) ADD_FAILURE() << e;
  ASSERT_TRUE(output);
  art::ArtOutput art;
  EXPECT_TRUE(art::buildArt(std::string(KV_SOURCE_DIR) + "/content", art::DEJAVU_FOLDER, art, errors, art::Scope::Game, &warnings));
  for (const std::string& e : errors) ADD_FAILURE() << e;
  for (const std::string& w : warnings) ADD_FAILURE() << "warning: " << w;
  EXPECT_EQ(content.pack.baseLanguage, kivo_LC::BASE_LANGUAGE->toUtf8());
  EXPECT_EQ(content.pack.keyTable, kivo_LC::KEY_TABLE->toUtf8());
  EXPECT_EQ(content.pack.textTablePrefix, kivo_LC::TEXT_TABLE_PREFIX->toUtf8());
}

// Everything the build put in the asset folder (atlases, pictures, sounds, data) fits the
// pack's budget.
TEST(ContentPackTest, TheBuiltPackStaysUnderSixteenMebibytes) {
  uintmax_t bytes = 0;
  int files = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(KV_BINARY_DIR "/app/native/assets")) {
    if (!e.is_regular_file()) continue;
    bytes += e.file_size();
    ++files;
  }
  EXPECT_GT(files, 0);
  EXPECT_LT(bytes, uintmax_t{16} << 20);
}

}  // namespace
