// contentc: the content compiler.
//   contentc build <content folder> <asset folder> [--manifest FILE] [--index FILE] [--program FOLDER]...
//   contentc check <content folder> [<asset folder>] [--fonts <font folder>] [--program FOLDER]...
// Every source is checked before anything is written; errors go to stderr, one a line, and so
// do warnings (which write the output all the same). --program names program sources whose
// shown texts the key table must hold. check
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
               "usage: contentc build <content folder> <asset folder> [--manifest FILE] [--index FILE] [--program FOLDER]...\n"
               "       contentc check <content folder> [<asset folder>] [--fonts <font folder>] [--program FOLDER]...\n");
  return 2;
}

int report(const std::string& folder, const std::vector<std::string>& errors) {
  for (const std::string& e : errors) std::fprintf(stderr, "%s\n", contentc::inContentFolder(folder, e).c_str());
  std::fprintf(stderr, "contentc: %zu error(s); nothing written\n", errors.size());
  return 1;
}

void warn(const std::string& folder, const std::vector<std::string>& warnings) {
  for (const std::string& w : warnings) std::fprintf(stderr, "warning: %s\n", contentc::inContentFolder(folder, w).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return usage();
  const std::string command = args[0];
  if (command != "build" && command != "check") return usage();
  std::string manifest, index, fonts = art::DEJAVU_FOLDER;
  std::vector<std::string> positional, programFolders;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i].rfind("--", 0) != 0) {
      positional.push_back(args[i]);
      continue;
    }
    if (i + 1 >= args.size()) return usage();
    const std::string& option = args[i];
    const std::string& value = args[++i];
    if (option == "--manifest" && command == "build") {
      manifest = value;
    } else if (option == "--index" && command == "build") {
      index = value;
    } else if (option == "--fonts" && command == "check") {
      fonts = value;
    } else if (option == "--program") {
      programFolders.push_back(value);
    } else {
      return usage();
    }
  }
  if (command == "build" ? positional.size() != 2 : positional.empty() || positional.size() > 2) return usage();
  const std::string& folder = positional[0];
  std::vector<std::string> errors, warnings;
  std::vector<contentc::SourceFile> files = contentc::readContentFolder(folder, errors);
  contentc::Content content = contentc::parseContent(std::move(files), errors);
  if (!programFolders.empty()) content.programTexts = contentc::scanProgramTexts(programFolders, errors);
  if (!errors.empty()) return report(folder, errors);
  std::optional<contentc::Output> output = contentc::compile(content, contentc::Schema::game(), errors, &warnings);
  if (!output) return report(folder, errors);
  if (command == "build" && !contentc::writeOutput(*output, positional[1], manifest, index, errors)) return report(folder, errors);
  if (command == "check") {
    // The art's own checks, references from the data to the art among them.
    art::ArtOutput art;
    if (!art::buildArt(folder, fonts, art, errors, art::Scope::Game, &warnings)) return report(folder, errors);
  }
  warn(folder, warnings);
  if (command == "check" && positional.size() == 2) {
    for (const auto& [name, bytes] : output->assets) {
      std::ifstream in(positional[1] + "/" + name, std::ios::binary);
      std::vector<uint8_t> onDisk{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      if (onDisk != bytes) errors.push_back(positional[1] + "/" + name + ": differs from what the sources give");
    }
    if (!errors.empty()) return report(folder, errors);
  }
  return 0;
}
