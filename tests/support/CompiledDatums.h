#pragma once
// Datums written in YAML, compiled by the content compiler (with a flat filler curve for free
// slots) into a temporary asset folder and loaded as the resource table through the program's
// reader and the current application's factory.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/DatumManager.h"
#include "support/TempAssets.h"
#include "tools/compiler/Compiler.h"

namespace kv_test {

// The compiler's manifest; on a compile error each message is a test failure, nothing is
// loaded and the result is empty.
inline std::string loadCompiledDatums(const TempAssets& assets, const std::string& yaml) {
  std::vector<std::string> errors;
  contentc::Content content = contentc::parseContent(
      {{"pack.yaml", "filler: {class: Curve, type: step, keys: [[0, 0], [1, 0]]}\n"}, {"datums/a.yaml", yaml}},
      errors);
  std::optional<contentc::Output> out = contentc::compile(content, contentc::Schema::standard(), errors);
  for (const std::string& e : errors) ADD_FAILURE() << e;
  if (!out) {
    ADD_FAILURE() << "the datums do not compile";
    return "";
  }
  for (const auto& [name, bytes] : out->assets) assets.put(name, bytes);
  kivo_DatumManager::load(lang_String::fromUtf8("resources").get());
  return out->manifest;
}

}  // namespace kv_test
