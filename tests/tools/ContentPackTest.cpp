#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/LC.h"
#include "tools/compiler/Compiler.h"

namespace {

// The shipped sources compile, and name their text tables as the program looks for them.
TEST(ContentPackTest, ShippedSourcesCompileAndMatchTheProgramsNames) {
  std::vector<std::string> errors;
  contentc::Content content =
      contentc::parseContent(contentc::readContentFolder(std::string(KV_SOURCE_DIR) + "/content", errors), errors);
  std::optional<contentc::Output> output = contentc::compile(content, contentc::Schema::game(), errors);
  for (const std::string& e : errors) ADD_FAILURE() << e;
  ASSERT_TRUE(output);
  EXPECT_EQ(content.pack.baseLanguage, kivo_LC::BASE_LANGUAGE->toUtf8());
  EXPECT_EQ(content.pack.keyTable, kivo_LC::KEY_TABLE->toUtf8());
  EXPECT_EQ(content.pack.textTablePrefix, kivo_LC::TEXT_TABLE_PREFIX->toUtf8());
}

}  // namespace
