#pragma once
// A name list: short n, then n strings, in pairs (asset file name, key).

#include <string>
#include <utility>
#include <vector>

namespace art {

// Throws ArtError for a file name that is not a plain asset name.
std::vector<uint8_t> writeNameList(const std::vector<std::pair<std::string, std::string>>& items);

}  // namespace art
