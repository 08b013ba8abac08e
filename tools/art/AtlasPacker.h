#pragma once
// Packs images into power-of-two atlas pages and writes the atlas file.
// Atlas file: short n, n + 1 shorts (zeros, unread), then per atlas its name, short P, P pairs of
// shorts (width, height), short R, R times five shorts (page, x, y, width, height).

#include <string>
#include <vector>

#include "tools/art/Bitmap.h"

namespace art {

struct Region {
  int page = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct AtlasRecord {
  std::string name;
  std::vector<std::pair<int, int>> pageSizes;
  std::vector<Region> regions;
};

struct PackOptions {
  int maxPageSize = 2048;
  // Pixels kept free around each region on every side.
  int gutter = 2;
  // Copies each region's edge pixels into its gutter, so linear filtering at the edge samples
  // the region's own colour; font glyphs keep a transparent border instead.
  bool extrude = true;
  // 4: premultiplied RGBA pages; 2: grey+alpha (fonts: grey = alpha = coverage).
  int pageChannels = 4;
};

struct PackedAtlas {
  AtlasRecord record;          // regions in input order
  std::vector<Bitmap> pages;   // exactly the listed page sizes
};

// Only [A-Za-z0-9_-]: an atlas name becomes part of its page file names.
bool isAtlasName(const std::string& name);

// Images are straight RGBA (4 channels) or coverage (1 channel, for fonts). Throws ArtError for
// an image larger than a page or a bad name.
PackedAtlas packAtlas(const std::string& name, const std::vector<Bitmap>& images, const PackOptions& options);

// What is wrong with a record (empty when nothing): the file's rules the program relies on.
std::vector<std::string> checkAtlas(const AtlasRecord& record);

// Throws ArtError naming the first fault of any record.
std::vector<uint8_t> writeAtlasFile(const std::vector<AtlasRecord>& atlases);

// The asset name of page `page` of an atlas.
std::string pageAssetName(const std::string& atlas, int page);

}  // namespace art
