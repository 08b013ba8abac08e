#pragma once
// Texture atlases: every atlas of the atlas file, its pages (images loaded on demand) and its
// regions (pixel rectangles on a page). Fonts and sprites read the region arrays directly;
// region images are made once and kept.
// Atlas file: short n, n + 1 shorts (unread), then per atlas its name, short P, P pairs of
// shorts (width, height), short R, R times five shorts (page, x, y, width, height).

#include "framework/core/Datum.h"
#include "framework/gfx/Image.h"

KV_REF(kivo_Atlas);

class kivo_Atlas : public kivo_Datum {
  KV_CLASS(kivo_Atlas, kivo_Datum)

 public:
  static constexpr int32_t MAX_PAGE_SIZE = 16384;

  // One record. Data the program could not use safely (a name beyond [A-Za-z0-9_-], a page size
  // outside 1..16384, a region off its page or on a page not listed) throws
  // lang_IllegalStateException.
  void read(kivo_Resource* reader) override;

  // Reads the atlas file of that asset; a missing file keeps the list as it was.
  static void load(lang_String* name);
  // Replaces `atlases`, only when the whole file reads.
  static void readAll(kivo_Resource* reader);
  static ArrayRef<kivo_Atlas__ref> getAtlases() { return atlases; }
  // The first atlas of that name, or null.
  static kivo_Atlas__ref findAtlas(lang_String* name);
  static bool isValidName(const lang_String* name) noexcept;

  // Loads every page not tried yet; a missing page stays null and is not tried again.
  void loadPages();
  // A new image of the page's file (name, page number, suffix), or null.
  kivo_Image__ref loadPage(int32_t page);
  // The region's image, made on first use; its page is loaded when it was not tried yet. Null
  // when the page file is missing.
  kivo_Image__ref getImage(int32_t region);
  void createAllImages();
  // The whole page that holds the region; null while the page is not loaded.
  kivo_Image__ref getPageImage(int32_t region);

  // Width and height of page p at 2p, 2p + 1, rounded up to powers of two.
  ArrayRef<int16_t> getPageSizes() const { return pageSizes; }
  ArrayRef<int16_t> getRegionPages() const { return regionPages; }
  // x, y, width, height of region r at 4r .. 4r + 3.
  ArrayRef<int16_t> getRegionRects() const { return regionRects; }
  int32_t getRegionCount() const noexcept { return regionPages ? regionPages->length : 0; }

  lang_String__ref name;
  ArrayRef<int16_t> pageSizes;
  ArrayRef<int16_t> regionPages;
  ArrayRef<int16_t> regionRects;
  ArrayRef<kivo_Image__ref> pages;
  ArrayRef<bool> pageLoaded;
  ArrayRef<kivo_Image__ref> regionImages;

  static ArrayRef<kivo_Atlas__ref> atlases;

 private:
  void ensurePage(int32_t page);
};
