/*
 * Packs a list of images into as few growing power-of-two pages as it can and turns the resulting
 * records into file bytes. packAtlas pads each image by the gutter, lets stb_rect_pack place the
 * boxes, then copies the pixels and records where each image landed under its input index. That
 * index is the link to other tables: fonts and sprites refer to a region by number, so reordering
 * the images changes what those numbers mean. writeAtlasFile runs checkAtlas over the records
 * before it writes, so a record built by hand meets the same rules as a packed one.
 */
#include "tools/art/AtlasPacker.h"

#include <algorithm>

#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>

#include "framework/util/AssetLiterals.h"
#include "tools/compiler/StreamWriter.h"

namespace art {

namespace {

// The largest power of two that fits a signed short, the form in which page sides are written.
constexpr int MAX_SIDE = 16384;

// v & (v - 1) clears the lowest set bit, so only a single-bit number gives 0: 64 & 63 is 0, but 96
// & 95 is 64. Zero and negatives are ruled out first.
bool isPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// Packs the boxes (padded sizes) into one w x h page; returns which fit.
std::vector<stbrp_rect> tryPack(const std::vector<std::pair<int, int>>& boxes, const std::vector<size_t>& which, int w,
                                int h) {
  std::vector<stbrp_rect> rects;
  for (size_t i : which) {
    stbrp_rect r{};
    // The id carries the index into boxes, since on later pages a rectangle's position in this
    // list is no longer its image number.
    r.id = static_cast<int>(i);
    r.w = boxes[i].first;
    r.h = boxes[i].second;
    rects.push_back(r);
  }
  // One node per pixel of width lets stb_rect_pack work without rounding widths up. The context
  // points into this vector, so it must live until packing ends.
  std::vector<stbrp_node> nodes(static_cast<size_t>(w));
  stbrp_context ctx;
  stbrp_init_target(&ctx, w, h, nodes.data(), static_cast<int>(nodes.size()));
  stbrp_pack_rects(&ctx, rects.data(), static_cast<int>(rects.size()));
  return rects;
}

// True for an empty list, which lets an atlas without images settle on the first page size tried.
bool allPacked(const std::vector<stbrp_rect>& rects) {
  return std::all_of(rects.begin(), rects.end(), [](const stbrp_rect& r) { return r.was_packed != 0; });
}

// Copies the image into the page at (x, y), premultiplied (RGBA) or as grey = alpha = coverage.
void blit(Bitmap& page, const Bitmap& image, int x, int y) {
  // There is no clipping here: the caller must place the image wholly inside the page.
  for (int j = 0; j < image.height; ++j) {
    for (int i = 0; i < image.width; ++i) {
      const uint8_t* s = image.at(i, j);
      uint8_t* d = page.at(x + i, y + j);
      uint8_t r, g, b, a;
      if (image.channels == 1) {
        // Coverage goes into all four channels, which is white already multiplied by its alpha.
        r = g = b = a = s[0];
      } else if (image.channels == 2) {
        r = g = b = s[0];
        a = s[1];
      } else {
        a = s[3];
        // Adding 127 rounds to nearest: colour 200 at alpha 128 gives (25600 + 127) / 255 = 100.
        r = static_cast<uint8_t>((s[0] * a + 127) / 255);
        g = static_cast<uint8_t>((s[1] * a + 127) / 255);
        b = static_cast<uint8_t>((s[2] * a + 127) / 255);
      }
      if (page.channels == 2) {
        // On a grey+alpha page an RGBA image leaves only its alpha, stored in both channels; its
        // colour is dropped.
        d[0] = image.channels <= 2 ? r : a;
        d[1] = a;
      } else {
        d[0] = r, d[1] = g, d[2] = b, d[3] = a;
      }
    }
  }
}

// Repeats the region's edge pixels outwards into its gutter.
void extrude(Bitmap& page, const Region& r, int gutter) {
  // Only the target is clipped to the page; the source pixel must already lie on it.
  auto copy = [&](int fx, int fy, int tx, int ty) {
    if (tx < 0 || ty < 0 || tx >= page.width || ty >= page.height) return;
    std::copy_n(page.at(fx, fy), page.channels, page.at(tx, ty));
  };
  for (int g = 1; g <= gutter; ++g) {
    for (int i = 0; i < r.width; ++i) {
      copy(r.x + i, r.y, r.x + i, r.y - g);
      copy(r.x + i, r.y + r.height - 1, r.x + i, r.y + r.height - 1 + g);
    }
  }
  // The columns come second and run over the gutter rows too, so the corners copy pixels the first
  // pass has just written. In the opposite order the corners would pick up empty pixels.
  for (int g = 1; g <= gutter; ++g) {
    for (int j = -gutter; j < r.height + gutter; ++j) {
      int y = r.y + j;
      // Here y is the source row as well as the target row, so it has to be tested before copy
      // reads from it.
      if (y < 0 || y >= page.height) continue;
      copy(r.x, y, r.x - g, y);
      copy(r.x + r.width - 1, y, r.x + r.width - 1 + g, y);
    }
  }
}

}  // namespace

bool isAtlasName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

std::string pageAssetName(const std::string& atlas, int page) {
  std::string suffix;
  for (char16_t c : kivo_literals::PAGE_SUFFIX) suffix += static_cast<char>(c);
  return atlas + std::to_string(page) + suffix;
}

PackedAtlas packAtlas(const std::string& name, const std::vector<Bitmap>& images, const PackOptions& options) {
  if (!isAtlasName(name)) throw ArtError("atlas name '" + name + "' is not made of A-Z, a-z, 0-9, _ and -");
  if (!isPowerOfTwo(options.maxPageSize) || options.maxPageSize > MAX_SIDE) {
    throw ArtError("the largest page must be a power of two up to 16384");
  }
  // Each box is the image plus a gutter on both sides. With a gutter of 2 and pages up to 2048,
  // the largest image side that passes is 2044.
  const int g = options.gutter;
  std::vector<std::pair<int, int>> boxes;
  for (size_t i = 0; i < images.size(); ++i) {
    const Bitmap& im = images[i];
    if (im.width < 1 || im.height < 1) throw ArtError("image " + std::to_string(i) + " is empty");
    if (im.width + 2 * g > options.maxPageSize || im.height + 2 * g > options.maxPageSize) {
      throw ArtError("image " + std::to_string(i) + " (" + std::to_string(im.width) + "x" + std::to_string(im.height) +
                     ") does not fit on a page");
    }
    boxes.emplace_back(im.width + 2 * g, im.height + 2 * g);
  }
  PackedAtlas out;
  out.record.name = name;
  out.record.regions.resize(images.size());
  std::vector<size_t> left(images.size());
  for (size_t i = 0; i < left.size(); ++i) left[i] = i;
  // The second condition makes the loop run once even without images, so the result has at least
  // one page, 16x16 in that case.
  while (!left.empty() || out.pages.empty()) {
    // The smallest power-of-two page (width >= height) that takes every image left; else a full
    // page of the largest size and the rest on the next.
    int w = 16, h = 16;
    std::vector<stbrp_rect> placed;
    for (;;) {
      placed = tryPack(boxes, left, w, h);
      // A page of the largest size is accepted even when some boxes are left over. The equality
      // test relies on maxPageSize being a power of two no smaller than 16, as the sides double
      // from there.
      if (allPacked(placed) || (w == options.maxPageSize && h == options.maxPageSize)) break;
      // The width grows first, so the sizes tried are 16x16, 32x16, 32x32, 64x32 and so on.
      if (h < w) {
        h *= 2;
      } else {
        w *= 2;
      }
    }
    int page = static_cast<int>(out.pages.size());
    Bitmap bitmap(w, h, options.pageChannels);
    std::vector<size_t> rest;
    for (const stbrp_rect& r : placed) {
      size_t i = static_cast<size_t>(r.id);
      if (!r.was_packed) {
        rest.push_back(i);
        continue;
      }
      // The region leaves the gutter out: a box placed at 0,0 with a gutter of 2 gives a region at
      // 2,2.
      Region region{page, r.x + g, r.y + g, images[i].width, images[i].height};
      blit(bitmap, images[i], region.x, region.y);
      if (options.extrude) extrude(bitmap, region, g);
      out.record.regions[i] = region;
    }
    // A page that took nothing would leave the same list for the next round, and the loop would
    // never end.
    if (!left.empty() && rest.size() == left.size()) throw ArtError("atlas " + name + ": the images cannot be packed");
    out.record.pageSizes.emplace_back(w, h);
    out.pages.push_back(std::move(bitmap));
    std::sort(rest.begin(), rest.end());
    left = rest;
  }
  return out;
}

std::vector<std::string> checkAtlas(const AtlasRecord& a) {
  std::vector<std::string> errors;
  auto fail = [&](const std::string& m) { errors.push_back("atlas " + a.name + ": " + m); };
  if (!isAtlasName(a.name)) fail("the name is not made of A-Z, a-z, 0-9, _ and -");
  for (size_t p = 0; p < a.pageSizes.size(); ++p) {
    auto [w, h] = a.pageSizes[p];
    if (!isPowerOfTwo(w) || !isPowerOfTwo(h) || w > MAX_SIDE || h > MAX_SIDE) {
      fail("page " + std::to_string(p) + " is " + std::to_string(w) + "x" + std::to_string(h) +
           ", not powers of two up to 16384");
    }
  }
  if (a.pageSizes.size() > 32767 || a.regions.size() > 32767) fail("too many pages or regions");
  for (size_t i = 0; i < a.regions.size(); ++i) {
    const Region& r = a.regions[i];
    std::string what = "region " + std::to_string(i);
    if (r.page < 0 || static_cast<size_t>(r.page) >= a.pageSizes.size()) {
      fail(what + " is on page " + std::to_string(r.page) + " of " + std::to_string(a.pageSizes.size()));
      // Without a valid page there is no size to compare with, so the bounds test is skipped for
      // this region.
      continue;
    }
    auto [w, h] = a.pageSizes[static_cast<size_t>(r.page)];
    // Touching the far edge is allowed: x 2046 with width 2 ends exactly at 2048.
    if (r.x < 0 || r.y < 0 || r.width < 1 || r.height < 1 || r.x + r.width > w || r.y + r.height > h) {
      fail(what + " does not lie inside its page");
    }
  }
  return errors;
}

std::vector<uint8_t> writeAtlasFile(const std::vector<AtlasRecord>& atlases) {
  for (const AtlasRecord& a : atlases) {
    std::vector<std::string> errors = checkAtlas(a);
    if (!errors.empty()) throw ArtError(errors.front());
  }
  // One less than the largest short, so that the n + 1 entries below still count within a short.
  if (atlases.size() > 32766) throw ArtError("too many atlases");
  contentc::StreamWriter w;
  w.writeShort(static_cast<int64_t>(atlases.size()));
  for (size_t i = 0; i <= atlases.size(); ++i) w.writeShort(0);
  for (const AtlasRecord& a : atlases) {
    w.writeUTF(a.name);
    w.writeShort(static_cast<int64_t>(a.pageSizes.size()));
    for (auto [pw, ph] : a.pageSizes) {
      w.writeShort(pw);
      w.writeShort(ph);
    }
    w.writeShort(static_cast<int64_t>(a.regions.size()));
    for (const Region& r : a.regions) {
      for (int v : {r.page, r.x, r.y, r.width, r.height}) w.writeShort(v);
    }
  }
  return w.bytes();
}

}  // namespace art
