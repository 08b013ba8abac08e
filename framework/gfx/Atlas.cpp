/*
 * Parses atlas records and hands out images of their regions. readAll fills a new list by calling
 * read for each record, and read checks page and region numbers before storing them, so the
 * lookups can index with them directly. Images come later: getImage goes from the region to its
 * page, has ensurePage load that page's file if it was not tried yet, and cuts the region out of
 * it. Page and region images are cached in arrays that read sets up, so a record must be read
 * before an image is asked for.
 */
#include "framework/gfx/Atlas.h"

#include <string>

#include "framework/gfx/ImageNatives.h"
#include "framework/util/AssetLiterals.h"
#include "framework/util/MathUtils.h"
#include "native/gl/Graphics.h"
#include "runtime/IllegalStateException.h"

ArrayRef<kivo_Atlas__ref> kivo_Atlas::atlases;

namespace {

const lang_String__ref PAGE_SUFFIX = lang_String::literal(kivo_literals::PAGE_SUFFIX);

[[noreturn]] void badAtlas(const lang_String* name, const std::string& why) {
  kv_throw<lang_IllegalStateException>(std::string_view("atlas " + (name ? name->toUtf8() : std::string("?")) + ": " + why));
}

}  // namespace

// Null and empty names fail as well. The ranges are plain ASCII, so a dot, a slash or an accented
// letter is refused.
bool kivo_Atlas::isValidName(const lang_String* s) noexcept {
  if (!s || s->length() == 0) return false;
  for (int32_t i = 0; i < s->length(); ++i) {
    uint16_t c = s->units()[i];
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

void kivo_Atlas::read(kivo_Resource* reader) {
  lang_String__ref n = reader->readUTF();
  // The name becomes part of the page file names.
  if (!isValidName(n.get())) badAtlas(n.get(), "the name may hold only A-Z, a-z, 0-9, _ and -");
  int32_t P = reader->readShort();
  if (P < 0) badAtlas(n.get(), "negative page count");
  ArrayRef<int16_t> sizes = Array<int16_t>::make(2 * P);
  reader->readShorts(sizes.get(), 0, 2 * P);
  // Keeps the sizes as the file states them for the region check below, because `sizes` itself is
  // rounded up: 100 by 60 becomes 128 by 64.
  ArrayRef<int16_t> listed = Array<int16_t>::make(2 * P);
  for (int32_t i = 0; i < 2 * P; ++i) {
    int32_t v = (*sizes)[i];
    // The cap leaves room for the rounding: 16384 is the largest power of two an int16_t holds,
    // and 16385 would round up to 32768.
    if (v < 1 || v > MAX_PAGE_SIZE) badAtlas(n.get(), "page size " + std::to_string(v) + " outside 1..16384");
    (*listed)[i] = static_cast<int16_t>(v);
    (*sizes)[i] = static_cast<int16_t>(kivo_util_MathUtils::nextPowerOfTwo(v));
  }
  int32_t R = reader->readShort();
  if (R < 0) badAtlas(n.get(), "negative region count");
  ArrayRef<int16_t> pagesOf = Array<int16_t>::make(R);
  ArrayRef<int16_t> rects = Array<int16_t>::make(4 * R);
  int32_t maxPage = 0;
  for (int32_t i = 0; i < R; ++i) {
    int32_t page = reader->readShort();
    reader->readShorts(rects.get(), 4 * i, 4);
    if (page < 0 || page >= P) badAtlas(n.get(), "region " + std::to_string(i) + " is on page " + std::to_string(page));
    int32_t x = (*rects)[4 * i], y = (*rects)[4 * i + 1], w = (*rects)[4 * i + 2], h = (*rects)[4 * i + 3];
    // Regions are held to the listed size, not the rounded one: on a page 100 wide, x 90 with
    // width 20 ends at 110 and throws, though 128 would hold it.
    if (x < 0 || y < 0 || w < 0 || h < 0 || x + w > (*listed)[2 * page] || y + h > (*listed)[2 * page + 1]) {
      badAtlas(n.get(), "region " + std::to_string(i) + " does not lie inside its page");
    }
    (*pagesOf)[i] = static_cast<int16_t>(page);
    if (page > maxPage) maxPage = page;
  }
  // The fields change only after the checks above have passed, so a record that throws leaves the
  // object as it was.
  name = n;
  pageSizes = sizes;
  regionPages = pagesOf;
  regionRects = rects;
  // One slot per page up to the highest one in use, not per listed page: five listed pages with
  // regions on 0 and 2 only give three slots.
  pages = Array<kivo_Image__ref>::make(maxPage + 1);
  pageLoaded = Array<bool>::make(maxPage + 1);
  regionImages = nullptr;
}

void kivo_Atlas::load(lang_String* assetName) {
  kivo_Resource__ref reader = kivo_Resource::load(assetName);
  if (!reader) return;
  readAll(reader.get());
  reader->close();
}

void kivo_Atlas::readAll(kivo_Resource* reader) {
  int32_t n = reader->readShort();
  if (n < 0) badAtlas(nullptr, "negative atlas count");
  ArrayRef<kivo_Atlas__ref> list = Array<kivo_Atlas__ref>::make(n);
  // For n = 3 this skips 8 bytes and lands on the first record's name.
  reader->skipBytes((n + 1) * 2);
  for (int32_t i = 0; i < n; ++i) {
    kivo_Atlas__ref a = new kivo_Atlas();
    a->read(reader);
    (*list)[i] = a;
  }
  atlases = list;
}

kivo_Atlas__ref kivo_Atlas::findAtlas(lang_String* n) {
  if (!atlases || !n) return nullptr;
  for (int32_t i = 0; i < atlases->length; ++i) {
    kivo_Atlas* a = (*atlases)[i].get();
    if (a && n->equals(a->name.get())) return a;
  }
  return nullptr;
}

kivo_Image__ref kivo_Atlas::loadPage(int32_t page) {
  lang_String__ref file = name->concat(lang_String::valueOf(page).get())->concat(PAGE_SUFFIX.get());
  return native_image_load_asset(file.get());
}

void kivo_Atlas::ensurePage(int32_t page) {
  // Tests the flag and not the image, since a null image can mean either not tried or missing.
  if ((*pageLoaded).at(page)) return;
  (*pages)[page] = loadPage(page);
  (*pageLoaded)[page] = true;
}

void kivo_Atlas::loadPages() {
  for (int32_t i = 0; i < pages->length; ++i) ensurePage(i);
}

kivo_Image__ref kivo_Atlas::getImage(int32_t region) {
  if (!regionImages) regionImages = Array<kivo_Image__ref>::make(regionPages->length);
  // A reference to the cache slot, so the assignment below keeps the image for later calls. When
  // the page is missing the slot stays null, and the next call finds the page already tried and
  // returns null without loading.
  kivo_Image__ref& image = regionImages->at(region);
  if (!image) {
    int32_t page = (*regionPages)[region];
    ensurePage(page);
    kivo_Image* p = (*pages)[page].get();
    if (!p) return nullptr;
    const int16_t* r = regionRects->data + 4 * region;
    image = kivo_Image::subImage(p, r[0], r[1], r[2], r[3]);
  }
  return image;
}

void kivo_Atlas::createAllImages() {
  for (int32_t i = 0; i < getRegionCount(); ++i) getImage(i);
}

kivo_Image__ref kivo_Atlas::getPageImage(int32_t region) { return (*pages)[regionPages->at(region)]; }
