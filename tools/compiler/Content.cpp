/*
 * Turns the YAML sources of a content folder into one Content value. readContentFolder loads the
 * file texts, then parseContent sorts them, parses each and hands its root node to a parser picked
 * by path. Those parsers share the Content and an error list: they append a message and carry on,
 * so one run reports many mistakes. A returned Content may therefore be partial, and the error
 * list tells whether it is complete.
 */
#include "tools/compiler/Content.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace contentc {

namespace {

// yaml-cpp counts lines from 0, while messages count from 1 as editors do.
std::string at(const std::string& path, const YAML::Node& node) {
  return path + ":" + std::to_string(node.Mark().line + 1);
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// A setting left out keeps the default from Pack. Unlike the other parsers, this one reports an
// empty file, since a null root is not a map.
void parsePack(const SourceFile& file, const YAML::Node& root, Pack& pack, std::vector<std::string>& errors) {
  if (!root.IsMap()) {
    errors.push_back(file.path + ": expected a mapping");
    return;
  }
  const std::pair<const char*, std::string*> names[] = {{"base_language", &pack.baseLanguage},
                                                        {"resource_table", &pack.resourceTable},
                                                        {"key_table", &pack.keyTable},
                                                        {"text_table_prefix", &pack.textTablePrefix}};
  for (const auto& entry : root) {
    std::string key = entry.first.as<std::string>();
    bool known = key == "filler";
    for (const auto& [name, target] : names) {
      if (key == name) {
        known = true;
        if (entry.second.IsScalar()) {
          *target = entry.second.Scalar();
        } else {
          errors.push_back(at(file.path, entry.second) + ": " + key + " must be a text");
        }
      }
    }
    if (!known) errors.push_back(at(file.path, entry.first) + ": unknown setting '" + key + "'");
  }
  if (root["filler"]) pack.filler = root["filler"];
}

void parseDatums(const SourceFile& file, const YAML::Node& root, Content& content, std::vector<std::string>& errors) {
  if (root.IsNull()) return;
  if (!root.IsMap()) {
    errors.push_back(file.path + ": expected a mapping of object names");
    return;
  }
  for (const auto& entry : root) {
    SourceObject o;
    o.name = entry.first.as<std::string>();
    o.where = at(file.path, entry.first);
    o.node = entry.second;
    // IsMap must be tested first: subscripting a scalar throws, and the catch in parseContent
    // would then drop the rest of the file.
    if (!o.node.IsMap() || !o.node["class"] || !o.node["class"].IsScalar()) {
      errors.push_back(o.where + ": " + o.name + ": expected a mapping with a class");
      continue;
    }
    o.className = o.node["class"].Scalar();
    if (YAML::Node pin = o.node["index"]) {
      int64_t v = -1;
      if (!pin.IsScalar() || !YAML::convert<int64_t>::decode(pin, v) || v < 0 || v > 32766) {
        // The object is still added with the rejected value, so a pin is within range only if no
        // error was recorded. An `index:` with nothing after it, for example, is stored as -1.
        errors.push_back(o.where + ": " + o.name + ": index must be a whole number in 0..32766");
      }
      o.pin = v;
    }
    content.objects.push_back(std::move(o));
  }
}

void parseKeys(const SourceFile& file, const YAML::Node& root, Content& content, std::vector<std::string>& errors) {
  if (root.IsNull()) return;
  if (!root.IsSequence()) {
    errors.push_back(file.path + ": expected a list of texts");
    return;
  }
  for (const YAML::Node& key : root) {
    if (key.IsScalar()) {
      content.keys.push_back(key.Scalar());
    } else {
      errors.push_back(at(file.path, key) + ": expected a text");
    }
  }
}

void parseTranslation(const SourceFile& file, const std::string& language, const YAML::Node& root, Content& content,
                      std::vector<std::string>& errors) {
  Translation t;
  t.language = language;
  t.where = file.path;
  // An empty file passes and yields a language with no entries.
  if (!root.IsNull() && !root.IsMap()) {
    errors.push_back(file.path + ": expected a mapping of base-language texts to translations");
    return;
  }
  std::set<std::string> seen;
  for (const auto& entry : root) {
    if (!entry.first.IsScalar() || !entry.second.IsScalar()) {
      errors.push_back(at(file.path, entry.first) + ": expected text: translation");
      continue;
    }
    std::string key = entry.first.Scalar();
    // A repeated key is reported, yet both entries are kept in file order.
    if (!seen.insert(key).second) errors.push_back(at(file.path, entry.first) + ": '" + key + "' translated twice");
    t.entries.emplace_back(key, entry.second.Scalar());
  }
  content.translations.push_back(std::move(t));
}

}  // namespace

std::string inContentFolder(const std::string& folder, const std::string& error) {
  // Only a source named inside the folder: "datums/curves.yaml:3: ...".
  const std::string file = error.substr(0, error.find(':'));
  // Messages that start with an absolute path or with something other than a .yaml name, such as a
  // folder that cannot be opened, are returned unchanged. The size test keeps size() - 5 from
  // wrapping below zero.
  if (file.empty() || file[0] == '/' || file.size() < 5 || file.compare(file.size() - 5, 5, ".yaml") != 0) return error;
  return (std::filesystem::path(folder) / error).generic_string();
}

std::vector<SourceFile> readContentFolder(const std::string& folder, std::vector<std::string>& errors) {
  std::vector<SourceFile> files;
  std::error_code ec;
  std::filesystem::path root(folder);
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec); !ec && it != std::filesystem::end(it);
       it.increment(ec)) {
    if (!it->is_regular_file() || it->path().extension() != ".yaml") continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof()) errors.push_back(it->path().string() + ": cannot be read");
    files.push_back({std::filesystem::relative(it->path(), root).generic_string(), std::move(text)});
  }
  // A missing folder skips the loop and ends here; a failure midway still returns the files read
  // so far.
  if (ec) errors.push_back(folder + ": " + ec.message());
  return files;
}

Content parseContent(std::vector<SourceFile> files, std::vector<std::string>& errors) {
  // Directory iteration has no defined order, so this sort is what makes the object order
  // repeatable.
  std::sort(files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
  Content content;
  for (const SourceFile& file : files) {
    const std::string& p = file.path;
    try {
      // Loading comes before the path tests, so a syntax error is reported even in a file no
      // branch takes.
      YAML::Node root = YAML::Load(file.text);
      if (p == "pack.yaml") {
        parsePack(file, root, content.pack, errors);
      } else if (startsWith(p, "datums/") && p.find('/', 7) == std::string::npos) {
        parseDatums(file, root, content, errors);
      } else if (p == "text/keys.yaml") {
        parseKeys(file, root, content, errors);
      } else if (startsWith(p, "text/") && p.find('/', 5) == std::string::npos) {
        // The language is the file name without "text/" and ".yaml", 5 characters each:
        // "text/de.yaml" has 12, leaving 2, "de". keys.yaml must be matched earlier, or it would
        // become a language called "keys".
        parseTranslation(file, p.substr(5, p.size() - 5 - 5), root, content, errors);
      }
      // Other files belong to the other content tools.
    } catch (const YAML::Exception& e) {
      // Only this file is cut short: objects or keys it already added stay, and the next file is
      // parsed.
      errors.push_back(p + ":" + std::to_string(e.mark.line + 1) + ": " + e.msg);
    }
  }
  return content;
}

}  // namespace contentc
