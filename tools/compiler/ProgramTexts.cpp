// The program's own texts, read from its sources: the key table must hold every label and
// message the screens look up by literal, or a translated game shows them in the base language.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/compiler/Content.h"
#include "tools/compiler/StreamWriter.h"

namespace contentc {

namespace {

bool identifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The literal's text from just after its opening quote; `i` ends after the closing quote.
std::string literalText(const std::string& s, size_t& i, int& line) {
  std::string out;
  while (i < s.size() && s[i] != '"') {
    char c = s[i++];
    if (c == '\n') ++line;
    if (c != '\\' || i >= s.size()) {
      out += c;
      continue;
    }
    char e = s[i++];
    switch (e) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'u':
        if (i + 4 <= s.size()) {
          out += modifiedUtf8(std::u16string(1, static_cast<char16_t>(std::stoul(s.substr(i, 4), nullptr, 16))));
          i += 4;
        }
        break;
      default: out += e; break;  // \" \\ \'
    }
  }
  ++i;
  return out;
}

// A text a player reads begins with a capital letter and is made of words; names, codes,
// addresses and protocol keys begin otherwise, and keys run longer than any word.
bool shown(const std::string& text) {
  constexpr size_t LONGEST_WORD = 24;
  if (text.empty() || text[0] < 'A' || text[0] > 'Z') return false;
  size_t word = 0;
  for (char c : text) {
    word = c == ' ' || c == '|' ? 0 : word + 1;
    if (word > LONGEST_WORD) return false;
  }
  return true;
}

}  // namespace

void scanProgramText(const std::string& path, const std::string& s, std::vector<ProgramText>& out) {
  int line = 1;
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
      while (i < s.size() && s[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      i += 2;
      while (i + 1 < s.size() && !(s[i] == '*' && s[i + 1] == '/')) line += s[i++] == '\n';
      i += 2;
    } else if (c == '\'') {
      // A character literal, '"' among them.
      ++i;
      while (i < s.size() && s[i] != '\'') i += s[i] == '\\' ? 2 : 1;
      ++i;
    } else if (c == '"') {
      ++i;
      literalText(s, i, line);
    } else if (c == 'u' && i + 1 < s.size() && s[i + 1] == '"' && (i == 0 || !identifierChar(s[i - 1]))) {
      const int at = line;
      i += 2;
      std::string text = literalText(s, i, line);
      if (shown(text)) out.push_back({text, path + ":" + std::to_string(at)});
    } else {
      ++i;
    }
  }
}

std::vector<ProgramText> scanProgramTexts(const std::vector<std::string>& folders, std::vector<std::string>& errors) {
  namespace fs = std::filesystem;
  std::vector<ProgramText> texts;
  for (const std::string& folder : folders) {
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::end(it); it.increment(ec)) {
      const std::string ext = it->path().extension().string();
      if (it->is_regular_file() && (ext == ".cpp" || ext == ".h")) files.push_back(it->path().generic_string());
    }
    if (ec || files.empty()) {
      errors.push_back(folder + ": no program sources to read");
      continue;
    }
    std::sort(files.begin(), files.end());
    for (const std::string& f : files) {
      std::ifstream in(f, std::ios::binary);
      scanProgramText(f, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), texts);
    }
  }
  return texts;
}

}  // namespace contentc
