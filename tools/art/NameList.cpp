/*
 * Checks the file names of a name list, then leaves the layout to StreamWriter.
 */
#include "tools/art/NameList.h"

#include "tools/art/Bitmap.h"
#include "tools/compiler/StreamWriter.h"

namespace art {

std::vector<uint8_t> writeNameList(const std::vector<std::pair<std::string, std::string>>& items) {
  // File names become paths: no separators, no parent folder.
  for (const auto& [file, key] : items) {
    bool plain = !file.empty() && file != "." && file != "..";
    // Only visible ASCII passes, so "a b" fails on its space. Bytes above 0x7E fail whether char
    // is signed or not.
    for (char c : file) plain = plain && c > 0x20 && c < 0x7F && c != '/' && c != '\\';
    if (!plain) throw ArtError("list entry '" + file + "' is not a plain asset name");
  }
  contentc::StreamWriter w;
  try {
    w.writeNameList(items);
  } catch (const contentc::WriteError& e) {
    throw ArtError(e.what());
  }
  return w.bytes();
}

}  // namespace art
