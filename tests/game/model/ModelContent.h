#pragma once
// Game records made by the content compiler from YAML sources, loaded by the program's reader.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/Application.h"
#include "framework/core/DatumManager.h"
#include "game/model/Bestiary.h"
#include "game/model/ModelFactory.h"
#include "support/Expect.h"
#include "support/TempAssets.h"
#include "tools/compiler/Compiler.h"
#include "tools/compiler/StreamWriter.h"

namespace rules_test {

// The game's application makes these classes the same way.
struct ModelApplication : kivo_Application {
  kivo_Datum__ref createDatum(int32_t classId) override {
    if (kivo_Datum__ref d = velmarch_ModelFactory::create(classId)) return d;
    return kivo_Application::createDatum(classId);
  }
};

// Unused indices hold an empty deck, which reads two bytes and touches no static.
inline const char* const PACK = "filler: {class: Deck}\n";

// Compiles one datum file (and the pack); the errors, or none.
inline std::optional<contentc::Output> compileDatums(const std::string& datums, std::vector<std::string>& errors) {
  std::vector<contentc::SourceFile> files = {{"pack.yaml", PACK}, {"datums/game.yaml", datums}};
  contentc::Content content = contentc::parseContent(files, errors);
  if (!errors.empty()) return std::nullopt;
  return contentc::compile(content, contentc::Schema::standard(), errors);
}

// Loads what the sources compile to as the program's table; the manifest too.
class LoadedContent {
 public:
  explicit LoadedContent(const std::string& datums) {
    app = new ModelApplication();
    std::vector<std::string> errors;
    std::optional<contentc::Output> out = compileDatums(datums, errors);
    for (const std::string& e : errors) ADD_FAILURE() << e;
    if (!out) return;
    for (const auto& [name, bytes] : out->assets) assets.put(name, bytes);
    manifest = out->manifest;
    kivo_DatumManager::load(lang_String::fromUtf8("resources").get());
    for (const std::string& line : splitLines(out->index)) {
      size_t tab = line.find('\t');
      size_t tab2 = line.find('\t', tab + 1);
      names.emplace_back(line.substr(tab + 1, tab2 - tab - 1), std::stoi(line.substr(0, tab)));
    }
  }
  ~LoadedContent() {
    kivo_Datum::table = nullptr;
    velmarch_Bestiary::instance = nullptr;
    app = nullptr;
  }

  // The loaded object of that source name.
  template <class T>
  Ref<T> get(const std::string& name) const {
    for (const auto& [n, index] : names) {
      if (n == name) return kv_cast<T>(kivo_Datum::get(index));
    }
    ADD_FAILURE() << "no object " << name;
    return nullptr;
  }
  int32_t indexOf(const std::string& name) const {
    for (const auto& [n, index] : names) {
      if (n == name) return index;
    }
    return -1;
  }

  kv_test::TempAssets assets;
  kivo_Application__ref app;
  std::string manifest;
  std::vector<std::pair<std::string, int32_t>> names;

 private:
  static std::vector<std::string> splitLines(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = s.find('\n', start)) != std::string::npos; start = end + 1) out.push_back(s.substr(start, end - start));
    return out;
  }
};

}  // namespace rules_test
