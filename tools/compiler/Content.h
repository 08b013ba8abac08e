#pragma once
// The readable sources of the content, parsed but not yet checked against the schema:
//   pack.yaml         names of the output files, the base language, the filler object
//   datums/*.yaml     the objects of the resource table: name: {class: ..., index: ..., fields}
//   text/keys.yaml    texts the program localises besides those of the objects
//   text/<lang>.yaml  translations: base-language text: translated text
// Files are taken in name order and objects in file order, so the output is deterministic.

#include <yaml-cpp/yaml.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace contentc {

struct SourceFile {
  std::string path;  // relative to the content folder, '/'-separated
  std::string text;
};

struct SourceObject {
  std::string name;       // symbolic name
  std::string className;  // the `class:` of the source
  std::string where;      // file:line, for messages
  std::optional<int64_t> pin;
  YAML::Node node;
};

struct Translation {
  std::string language;
  std::string where;
  std::vector<std::pair<std::string, std::string>> entries;  // key, text
};

struct Pack {
  std::string baseLanguage = "en";
  std::string resourceTable = "resources";
  std::string keyTable = "text.keys";
  std::string textTablePrefix = "text.";
  YAML::Node filler;  // the object put in free slots below the highest used index
};

// A text the program shows through the key table, found in its sources.
struct ProgramText {
  std::string text;
  std::string where;  // file:line of the source
};

struct Content {
  Pack pack;
  std::vector<SourceObject> objects;
  std::vector<std::string> keys;
  std::vector<Translation> translations;
  // When given, the key table must hold each (the program shows the key itself otherwise, in
  // every language).
  std::vector<ProgramText> programTexts;
};

// Reads every .yaml file of the folder (relative paths, in name order).
std::vector<SourceFile> readContentFolder(const std::string& folder, std::vector<std::string>& errors);
// An error that names a source inside the content folder, led by the folder as the tool was
// given it, so that the line opens from where the tool runs (the build: the repository root).
std::string inContentFolder(const std::string& folder, const std::string& error);
Content parseContent(std::vector<SourceFile> files, std::vector<std::string>& errors);
// The texts of the program's sources (.cpp and .h files of the folders, as the tool was given
// them) that a player reads: every u"..." literal beginning with a capital letter and made of
// words of at most 24 characters. Names, codes, addresses and protocol keys begin otherwise or
// run longer.
std::vector<ProgramText> scanProgramTexts(const std::vector<std::string>& folders, std::vector<std::string>& errors);
// The same for one source's text.
void scanProgramText(const std::string& path, const std::string& text, std::vector<ProgramText>& out);

}  // namespace contentc
