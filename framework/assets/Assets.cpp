#include "framework/assets/Assets.h"

#include "framework/core/Platform.h"
#include "framework/gfx/ImageNatives.h"
#include "framework/gfx/Sprite.h"
#include "framework/text/Font.h"
#include "framework/util/AssetLiterals.h"
#include "native/Files.h"
#include "native/gl/Graphics.h"
#include "runtime/IllegalStateException.h"

#include <string>

namespace lit = kivo_literals;

kivo_Atlas__ref kivo_util_Assets::atlas;
ArrayRef<lang_String__ref> kivo_util_Assets::effectNames;
ArrayRef<lang_String__ref> kivo_util_Assets::musicNames;
ArrayRef<lang_String__ref> kivo_util_Assets::pictureNames;
kivo_util_Assets::SoundMaker kivo_util_Assets::soundMaker = &kivo_Sound::create;

namespace {

const lang_String__ref ATLAS_TABLE = lang_String::literal(lit::ATLAS_TABLE);
const lang_String__ref FONT_TABLE = lang_String::literal(lit::FONT_TABLE);
const lang_String__ref SPRITE_TABLE = lang_String::literal(lit::SPRITE_TABLE);
const lang_String__ref MAIN_ATLAS = lang_String::literal(lit::MAIN_ATLAS);
const lang_String__ref MUSIC_LIST = lang_String::literal(lit::MUSIC_LIST);
const lang_String__ref EFFECT_LIST = lang_String::literal(lit::EFFECT_LIST);
const lang_String__ref PICTURE_LIST = lang_String::literal(lit::PICTURE_LIST);

// The file of item i of a list: entry 2i, present only when its key is too.
lang_String* fileOf(Array<lang_String__ref>* list, int32_t item, const char* what) {
  if (!list) kv_throw<lang_IllegalStateException>(std::string_view(std::string("no ") + what + " list is loaded"));
  const int32_t items = list->length / 2;
  if (item < 0 || item >= items) kv_throw_index_out_of_bounds(item, items);
  return (*list)[2 * item].get();
}

[[noreturn]] void badTable(const std::string& file, const std::string& what) {
  kv_throw<lang_IllegalStateException>(std::string_view(file + " " + what));
}

std::string assetFile(lang_String* name) {
  std::string path;
  native_asset_path(name, path);
  return path;
}

// Reads one start-up table whole with `read`; a missing, unreadable or damaged file, or bytes
// left after the table, stop start-up naming the file.
template <class Read>
void readTable(lang_String* name, Read read) {
  const std::string file = assetFile(name);
  kivo_Resource__ref reader = kivo_Resource::load(name);
  if (!reader) badTable(file, "is missing or cannot be read");
  try {
    read(reader.get());
  } catch (lang_RuntimeException* e) {
    lang_RuntimeException__ref guard(e);
    badTable(file, "is damaged: " + (e->getMessage() ? e->getMessage()->toUtf8() : std::string("bad data")));
  }
  if (reader->remaining() != 0) badTable(file, "is damaged: " + std::to_string(reader->remaining()) + " bytes after its end");
  reader->close();
}

ArrayRef<lang_String__ref> readListTable(lang_String* name) {
  ArrayRef<lang_String__ref> list;
  readTable(name, [&list](kivo_Resource* r) { list = r->readStringArray(); });
  return list;
}

}  // namespace

lang_Class* kivo_util_Assets::classObject() {
  static lang_Class c("kivo_util_Assets", lang_Object::classObject());
  return &c;
}

void kivo_util_Assets::init() {
  kivo_Atlas::load(ATLAS_TABLE.get());
  kivo_Font::loadAll(FONT_TABLE.get());
  kivo_Sprite::load(SPRITE_TABLE.get());
  atlas = kivo_Atlas::findAtlas(MAIN_ATLAS.get());
  musicNames = readNameList(MUSIC_LIST.get());
  effectNames = readNameList(EFFECT_LIST.get());
  pictureNames = readNameList(PICTURE_LIST.get());
}

void kivo_util_Assets::load() {
  readTable(ATLAS_TABLE.get(), [](kivo_Resource* r) { kivo_Atlas::readAll(r); });
  readTable(FONT_TABLE.get(), [](kivo_Resource* r) { kivo_Font::readAll(r); });
  readTable(SPRITE_TABLE.get(), [](kivo_Resource* r) { kivo_Sprite::readAll(r); });
  atlas = kivo_Atlas::findAtlas(MAIN_ATLAS.get());
  if (!atlas) badTable(assetFile(ATLAS_TABLE.get()), "has no atlas named " + MAIN_ATLAS->toUtf8());
  musicNames = readListTable(MUSIC_LIST.get());
  effectNames = readListTable(EFFECT_LIST.get());
  pictureNames = readListTable(PICTURE_LIST.get());
}

void kivo_util_Assets::loadAllImages() {
  ArrayRef<kivo_Atlas__ref> all = kivo_Atlas::getAtlases();
  for (int32_t i = 0; all && i < all->length; ++i) (*all)[i]->loadPages();
  if (atlas) atlas->createAllImages();
}

kivo_Image__ref kivo_util_Assets::getRegionImage(int32_t region) {
  if (!atlas) kv_throw<lang_IllegalStateException>(std::string_view("the main atlas is not loaded"));
  return atlas->getImage(region);
}

kivo_Sound__ref kivo_util_Assets::createSoundEffect(int32_t item) {
  return soundMaker(true, fileOf(effectNames.get(), item, "sound effect"));
}

kivo_Sound__ref kivo_util_Assets::createMusic(int32_t item) {
  return soundMaker(false, fileOf(musicNames.get(), item, "music"));
}

kivo_Image__ref kivo_util_Assets::loadPicture(int32_t item) {
  return native_image_load_asset(fileOf(pictureNames.get(), item, "picture"));
}

kivo_Image__ref kivo_util_Assets::findPicture(lang_String* key) {
  if (!pictureNames) kv_throw<lang_IllegalStateException>(std::string_view("no picture list is loaded"));
  for (int32_t i = 0; i < pictureNames->length / 2; ++i) {
    lang_String* k = (*pictureNames)[2 * i + 1].get();
    if (k == key || (k && k->equals(key))) return loadPicture(i);
  }
  return nullptr;
}

ArrayRef<lang_String__ref> kivo_util_Assets::readNameList(lang_String* name) {
  kivo_Resource__ref reader = kivo_Resource::load(name);
  if (!reader) return nullptr;
  ArrayRef<lang_String__ref> list = reader->readStringArray();
  reader->close();
  return list;
}
