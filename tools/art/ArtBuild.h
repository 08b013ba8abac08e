#pragma once
// Builds the art of a content folder: content/art/atlases.yaml (images made from recipes, packed
// into atlases), sprites.yaml (frames on the sprite atlas, animations), fonts.yaml (bitmap fonts
// baked from TrueType faces onto the font atlas), lists.yaml (sound and picture name lists).
// pictures.yaml (whole pictures), drawn from SVG sources (art/svg/) or solid colours. The font
// manager, shapes, sounds, cards, levels and maps of the resource table are checked against them.

#include <string>
#include <utility>
#include <vector>

namespace art {

struct ArtOutput {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> assets;  // asset name, bytes
  std::string manifest;  // JSON: what every record holds
};

// A fragment (a test's fixture) is checked as far as it goes; the game's whole art must also
// hold every region, sprite and picture the program uses by number.
enum class Scope { Fragment, Game };

// Nothing is returned unless everything is valid; errors name the file and the object.
// The canvas the stages and maps are made for: the game fits the canvas to at most 1024 high,
// and a portrait screen gives the narrowest, 600 wide. Backgrounds and maps cover it; a field
// fits above the hand bar.
struct Canvas {
  int width = 600;
  int height = 1024;
};

// Warnings (when asked for) name what may not show well without keeping the art from building.
bool buildArt(const std::string& contentFolder, const std::string& fontFolder, ArtOutput& out,
              std::vector<std::string>& errors, Scope scope = Scope::Fragment,
              std::vector<std::string>* warnings = nullptr, Canvas canvas = Canvas{});

}  // namespace art
