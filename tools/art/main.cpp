// artc: builds the atlases, sprites, fonts and name lists of a content folder.
//   artc build <content folder> <asset folder> --fonts <font folder> [--manifest FILE]
//   artc check <content folder> --fonts <font folder>
// Nothing is written unless everything is valid; errors and warnings go to stderr, one a line.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/art/ArtBuild.h"
#include "tools/compiler/Content.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: artc build <content folder> <asset folder> --fonts <font folder> [--manifest FILE]\n"
               "       artc check <content folder> --fonts <font folder>\n");
  return 2;
}

bool put(const std::filesystem::path& path, const void* data, size_t size) {
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!file) return false;
  }
  std::filesystem::rename(temporary, path, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() < 2) return usage();
  const bool build = args[0] == "build";
  if (!build && args[0] != "check") return usage();
  size_t first = build ? 3 : 2;
  if (args.size() < first) return usage();
  std::string fonts, manifest;
  for (size_t i = first; i < args.size(); i += 2) {
    if (i + 1 >= args.size()) return usage();
    if (args[i] == "--fonts") {
      fonts = args[i + 1];
    } else if (args[i] == "--manifest" && build) {
      manifest = args[i + 1];
    } else {
      return usage();
    }
  }
  if (fonts.empty()) return usage();
  std::vector<std::string> errors, warnings;
  art::ArtOutput out;
  if (!art::buildArt(args[1], fonts, out, errors, art::Scope::Game, &warnings)) {
    for (const std::string& e : errors) std::fprintf(stderr, "%s\n", contentc::inContentFolder(args[1], e).c_str());
    std::fprintf(stderr, "artc: %zu error(s); nothing written\n", errors.size());
    return 1;
  }
  for (const std::string& w : warnings) std::fprintf(stderr, "warning: %s\n", contentc::inContentFolder(args[1], w).c_str());
  if (!build) return 0;
  for (const auto& [name, bytes] : out.assets) {
    if (!put(std::filesystem::path(args[2]) / name, bytes.data(), bytes.size())) {
      std::fprintf(stderr, "artc: %s cannot be written\n", name.c_str());
      return 1;
    }
  }
  if (!manifest.empty() && !put(manifest, out.manifest.data(), out.manifest.size())) {
    std::fprintf(stderr, "artc: %s cannot be written\n", manifest.c_str());
    return 1;
  }
  return 0;
}
