#pragma once
// Builds the art of a content folder: content/art/atlases.yaml (images made from recipes, packed
// into atlases), sprites.yaml (frames on the sprite atlas, animations), fonts.yaml (bitmap fonts
// baked from TrueType faces onto the font atlas), lists.yaml (sound and picture name lists).
// The font manager of the resource table is checked against the font table.

#include <string>
#include <utility>
#include <vector>

namespace art {

struct ArtOutput {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> assets;  // asset name, bytes
  std::string manifest;  // JSON: what every record holds
};

// Nothing is returned unless everything is valid; errors name the file and the object.
bool buildArt(const std::string& contentFolder, const std::string& fontFolder, ArtOutput& out,
              std::vector<std::string>& errors);

}  // namespace art
