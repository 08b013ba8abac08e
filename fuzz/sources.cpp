// Feeds arbitrary text as the content tools' readable sources: the content compiler's YAML
// (pack, datums, key table, translations), compiled against the game's schema, and the art
// tool's recipes (atlases of SVG images filled from their vars, sprites, lists) with their SVG
// files. A damaged source must give an error, never a crash; every error of the compiler's
// reading names the file it is about and what failed without output comes with an error.
// Byte 0 picks the tool (even: the compiler, odd: the art tool). The text is one or more files:
// a line "@@ <path>" starts the next one; the first is datums/a.yaml or art/atlases.yaml.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/Scratch.h"
#include "tools/art/ArtBuild.h"
#include "tools/compiler/Compiler.h"
#include "tools/compiler/Content.h"
#include "tools/compiler/Schema.h"

namespace {

std::string folder;

void check(bool ok) {
  if (!ok) std::abort();
}

// Relative, '/'-separated and inside the folder; anything else is dropped.
bool plainPath(const std::string& p) {
  if (p.empty() || p.size() > 64 || p[0] == '/' || p.find("..") != std::string::npos) return false;
  return p.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_./") == std::string::npos;
}

std::vector<contentc::SourceFile> split(const std::string& text, const std::string& first) {
  std::vector<contentc::SourceFile> files{{first, ""}};
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(at, end - at);
    if (line.rfind("@@ ", 0) == 0) {
      std::string path = line.substr(3);
      while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
      files.push_back({path, ""});
    } else {
      files.back().text += line;
    }
    at = end;
  }
  std::vector<contentc::SourceFile> kept;
  for (auto& f : files) {
    if (plainPath(f.path)) kept.push_back(std::move(f));
  }
  return kept;
}

void compiler(const std::string& text) {
  std::vector<contentc::SourceFile> files = split(text, "datums/a.yaml");
  std::vector<std::string> errors;
  contentc::Content content = contentc::parseContent(files, errors);
  for (const std::string& e : errors) {
    bool named = false;
    for (const auto& f : files) named = named || e.rfind(f.path + ":", 0) == 0;
    check(named);
  }
  if (!errors.empty()) return;
  std::optional<contentc::Output> out = contentc::compile(content, contentc::Schema::standard(), errors);
  check(out.has_value() || !errors.empty());
}

void artTool(const std::string& text) {
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  for (const auto& f : split(text, "art/atlases.yaml")) {
    const std::filesystem::path p = std::filesystem::path(folder) / f.path;
    std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream(p, std::ios::binary) << f.text;
  }
  std::filesystem::create_directories(folder, ec);
  art::ArtOutput out;
  std::vector<std::string> errors;
  const bool built = art::buildArt(folder, KV_FUZZ_FONTS, out, errors);
  check(built || !errors.empty());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static std::string dir = scratch("kv-fuzz-sources-XXXXXX");
  folder = dir + "/content";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 14) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] % 2 == 0) {
    compiler(text);
  } else {
    artTool(text);
  }
  return 0;
}
