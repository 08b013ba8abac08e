// contentc: the content compiler.
//   contentc build <content folder> <asset folder> [--manifest FILE] [--index FILE]
//   contentc check <content folder> [<asset folder>] [--fonts <font folder>]
// Every source is checked before anything is written; errors go to stderr, one a line. check
// also checks the art (so a reference to a font, sprite, image or sound item that does not exist
// is caught here too), and with an asset folder reports every compiled file that differs from
// the folder's copy.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/art/ArtBuild.h"
#include "tools/art/FontBaker.h"
#include "tools/compiler/Compiler.h"
#include "tools/compiler/Content.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: contentc build <content folder> <asset folder> [--manifest FILE] [--index FILE]\n"
               "       contentc check <content folder> [<asset folder>] [--fonts <font folder>]\n");
  return 2;
}

int report(const std::string& folder, const std::vector<std::string>& errors) {
  for (const std::string& e : errors) std::fprintf(stderr, "%s\n", contentc::inContentFolder(folder, e).c_str());
  std::fprintf(stderr, "contentc: %zu error(s); nothing written\n", errors.size());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() < 2) return usage();
  const std::string& command = args[0];
  std::string manifest, index, fonts = art::DEJAVU_FOLDER;
  if (command == "build") {
    if (args.size() < 3) return usage();
    for (size_t i = 3; i < args.size(); i += 2) {
      if (i + 1 >= args.size()) return usage();
      if (args[i] == "--manifest") {
        manifest = args[i + 1];
      } else if (args[i] == "--index") {
        index = args[i + 1];
      } else {
        return usage();
      }
    }
  } else if (command == "check") {
    for (size_t i = 2; i < args.size(); ++i) {
      if (args[i] == "--fonts") {
        if (i + 1 >= args.size()) return usage();
        fonts = args[i + 1];
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        break;
      }
    }
    if (args.size() > 3) return usage();
  } else {
    return usage();
  }
  std::vector<std::string> errors;
  std::vector<contentc::SourceFile> files = contentc::readContentFolder(args[1], errors);
  contentc::Content content = contentc::parseContent(std::move(files), errors);
  if (!errors.empty()) return report(args[1], errors);
  std::optional<contentc::Output> output = contentc::compile(content, contentc::Schema::game(), errors);
  if (!output) return report(args[1], errors);
  if (command == "build" && !contentc::writeOutput(*output, args[2], manifest, index, errors)) return report(args[1], errors);
  if (command == "check") {
    // The art's own checks, references from the data to the art among them.
    art::ArtOutput art;
    if (!art::buildArt(args[1], fonts, art, errors, art::Scope::Game)) return report(args[1], errors);
  }
  if (command == "check" && args.size() == 3) {
    for (const auto& [name, bytes] : output->assets) {
      std::ifstream in(args[2] + "/" + name, std::ios::binary);
      std::vector<uint8_t> onDisk{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      if (onDisk != bytes) errors.push_back(args[2] + "/" + name + ": differs from what the sources give");
    }
    if (!errors.empty()) return report(args[1], errors);
  }
  return 0;
}
