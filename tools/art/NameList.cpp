#include "tools/art/NameList.h"

#include "tools/art/Bitmap.h"
#include "tools/compiler/StreamWriter.h"

namespace art {

std::vector<uint8_t> writeNameList(const std::vector<std::pair<std::string, std::string>>& items) {
  std::vector<std::string> flat;
  for (const auto& [file, key] : items) {
    bool plain = !file.empty() && file != "." && file != "..";
    for (char c : file) plain = plain && c > 0x20 && c < 0x7F && c != '/' && c != '\\';
    if (!plain) throw ArtError("list entry '" + file + "' is not a plain asset name");
    flat.push_back(file);
    flat.push_back(key);
  }
  contentc::StreamWriter w;
  try {
    w.writeStringArray(flat);
  } catch (const contentc::WriteError& e) {
    throw ArtError(e.what());
  }
  return w.bytes();
}

}  // namespace art
