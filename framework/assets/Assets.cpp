/*
 * Fills the shared asset statics from their tables and hands out images and sounds by item number.
 * There are two ways in: init accepts an absent name list and leaves it null, while load sends
 * each table through readTable, then opens the files they name, and throws at the first fault. One
 * of them has to run before the getters, which throw when the main atlas or the list they need is
 * null. Items resolve through fileOf, which turns a number into a file name for the sound maker or
 * the image loader.
 */
#include "framework/assets/Assets.h"

#include "framework/core/LC.h"
#include "framework/core/Platform.h"
#include "framework/gfx/ImageNatives.h"
#include "framework/gfx/Sprite.h"
#include "framework/text/Font.h"
#include "framework/util/AssetLiterals.h"
#include "framework/util/CRC32.h"
#include "native/Files.h"
#include "native/audio/Audio.h"
#include "native/gl/Graphics.h"
#include "runtime/IllegalStateException.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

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
  // Halving drops an unpaired last entry: a list of 5 strings has 2 items, so 0 and 1 are accepted
  // and 2 throws.
  const int32_t items = list->length / 2;
  if (item < 0 || item >= items) kv_throw_index_out_of_bounds(item, items);
  return (*list)[2 * item].get();
}

// The message is the file, a space and `what`, so callers pass a phrase that continues the
// sentence, such as "is empty".
[[noreturn]] void badTable(const std::string& file, const std::string& what) {
  kv_throw<lang_IllegalStateException>(std::string_view(file + " " + what));
}

// The path serves both to name a file in messages and, in checkNamedFiles, to tell whether it was
// already checked.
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
    // Exceptions travel as raw pointers here; the guard holds this one while its message is read
    // and lets go when badTable throws. Exceptions of other types pass through unchanged.
    lang_RuntimeException__ref guard(e);
    badTable(file, "is damaged: " + (e->getMessage() ? e->getMessage()->toUtf8() : std::string("bad data")));
  }
  // Leftover bytes mean the table's layout did not match what `read` expected, even though no read
  // failed: 4 unread bytes give "is damaged: 4 bytes after its end".
  if (reader->remaining() != 0) badTable(file, "is damaged: " + std::to_string(reader->remaining()) + " bytes after its end");
  reader->close();
}

ArrayRef<lang_String__ref> readListTable(lang_String* name) {
  ArrayRef<lang_String__ref> list;
  readTable(name, [&list](kivo_Resource* r) { list = r->readStringArray(); });
  return list;
}

uint32_t bigEndian32(const uint8_t* p) {
  // Each byte is widened before its shift, as a plain uint8_t would become a signed int and 0x80
  // or more would run into its sign bit. Bytes 0, 0, 1, 2 give 258.
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// Why a picture file would not come up, or "" when it reads: its header must name a picture,
// and a PNG must hold every chunk whole with its checksum, up to its end chunk, so that a page
// cut short or damaged anywhere is found now rather than as a missing picture later.
std::string pictureProblem(const std::string& path) {
  kv_read_status status = kv_read_status::read;
  ArrayRef<int8_t> file = kv_read_file(path, NATIVE_FILE_MAX_BYTES, &status);
  if (!file) return kv_read_problem(status);
  // An empty file reads successfully, so it needs its own answer apart from the read failures
  // above.
  if (file->length == 0) return "is empty";
  const auto* bytes = reinterpret_cast<const uint8_t*>(file->data);
  const size_t size = static_cast<size_t>(file->length);
  if (!native_image_probe_memory(bytes, file->length, nullptr, nullptr, nullptr)) return "is damaged: no picture header";
  static const uint8_t PNG[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Other picture formats pass on their header alone; only PNG chunks are walked below.
  if (size < 8 || std::memcmp(bytes, PNG, 8) != 0) return "";
  // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, 12 bytes more than
  // its data. The first starts after the 8-byte signature; with the 13 data bytes of IHDR the next
  // is at 8 + 12 + 13 = 33. The condition also keeps size - at - 12 below from wrapping under
  // zero.
  for (size_t at = 8; at + 12 <= size;) {
    const uint32_t length = bigEndian32(bytes + at);
    const std::string type(reinterpret_cast<const char*>(bytes + at + 4), 4);
    // Compared by subtraction, so a huge length from a damaged file cannot overflow a sum and slip
    // past; the checksum reads below rely on this bound.
    if (length > size - at - 12) return "is cut short: its " + type + " chunk at byte " + std::to_string(at) + " runs past the end";
    // The PNG checksum covers the type and the data but not the length field, hence the start at +
    // 4 and the count length + 4.
    const auto crc = static_cast<uint32_t>(kivo_util_CRC32::updateBytes(0, bytes + at + 4, length + 4));
    if (crc != bigEndian32(bytes + at + 8 + length)) {
      return "is damaged: its " + type + " chunk at byte " + std::to_string(at) + " fails its checksum";
    }
    // The walk ends here, so bytes after the end chunk are not looked at.
    if (type == "IEND") return "";
    at += 12 + length;
  }
  return "is cut short: it has no end chunk";
}

// The text tables: the key table and every language's table beside it, each read to its end,
// a language's with one text per key.
void checkTextTables() {
  const lang_String__ref keysName = kivo_LC::KEY_TABLE;
  const std::string keysFile = assetFile(keysName.get());
  std::vector<std::string> languages;
  std::error_code ec;
  const std::string prefix = kivo_LC::TEXT_TABLE_PREFIX->toUtf8();
  // With `ec`, a directory that cannot be opened gives an empty range instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(kv_asset_dir(), ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix)) continue;
    const std::string code = name.substr(prefix.size());
    // Only a bare code of two or three lower-case letters after the prefix counts as a language,
    // so a name ending in "en" straight after it is taken and one ending in "en.bak" is not.
    if (code.size() >= 2 && code.size() <= 3 && std::all_of(code.begin(), code.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
      languages.push_back(name);
    }
  }
  // Directory order is unspecified; sorting makes the same table be reported first on every run.
  std::sort(languages.begin(), languages.end());
  // Having no text tables at all is accepted, but a single language table is enough to make the
  // key table required.
  if (languages.empty() && !std::filesystem::exists(keysFile)) return;
  const ArrayRef<lang_String__ref> keys = readListTable(keysName.get());
  for (const std::string& language : languages) {
    const lang_String__ref name = lang_String::fromUtf8(language);
    const ArrayRef<lang_String__ref> texts = readListTable(name.get());
    // Texts and keys are matched by count only; 99 texts for 100 keys is refused.
    if (texts->length != keys->length) {
      badTable(assetFile(name.get()), "is damaged: " + std::to_string(texts->length) + " texts for the " +
                                          std::to_string(keys->length) + " keys of " + keysName->toUtf8());
    }
  }
}

// Every file the tables and lists name, each once, in the tables' order: the atlases' pages, the
// music, the sound effects and the pictures; then the text tables. The first that is missing or
// damaged stops start-up, named.
void checkNamedFiles() {
  // One set serves pages, sounds and pictures, so a file named by several lists is opened once.
  std::set<std::string> seen;
  auto picture = [&seen](lang_String* name) {
    const std::string file = assetFile(name);
    if (!seen.insert(file).second) return;
    if (const std::string why = pictureProblem(file); !why.empty()) badTable(file, why);
  };
  auto sound = [&seen](lang_String* name) {
    const std::string file = assetFile(name);
    if (!seen.insert(file).second) return;
    if (const std::string why = native_decoder_problem(file.c_str()); !why.empty()) badTable(file, why);
  };
  const lang_String__ref suffix = lang_String::literal(lit::PAGE_SUFFIX);
  ArrayRef<kivo_Atlas__ref> all = kivo_Atlas::getAtlases();
  for (int32_t i = 0; all && i < all->length; ++i) {
    kivo_Atlas* a = (*all)[i].get();
    // pageSizes holds two numbers per page: a length of 6 means pages 0, 1 and 2, whose files are
    // the atlas name, the page number and the suffix joined.
    const int32_t pages = a->pageSizes ? a->pageSizes->length / 2 : 0;
    for (int32_t p = 0; p < pages; ++p) picture(a->name->concat(lang_String::valueOf(p).get())->concat(suffix.get()).get());
  }
  for (Array<lang_String__ref>* list : {kivo_util_Assets::musicNames.get(), kivo_util_Assets::effectNames.get()}) {
    // Stops at the last full pair, which gives the same item count as fileOf: 5 entries yield
    // items 0 and 1.
    for (int32_t i = 0; list && 2 * i + 1 < list->length; ++i) sound((*list)[2 * i].get());
  }
  Array<lang_String__ref>* pictures = kivo_util_Assets::pictureNames.get();
  for (int32_t i = 0; pictures && 2 * i + 1 < pictures->length; ++i) picture((*pictures)[2 * i].get());
  checkTextTables();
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
  // The lookup has to follow the atlas table's load, or there would be no atlas to find.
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
  // Runs last because it walks the atlases and the three lists set above. Nothing is rolled back
  // when it throws: the statics keep what was loaded.
  checkNamedFiles();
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
  // fileOf throws before the maker is called, so a bad item never creates a sound.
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
    // The pointer test also lets a null key match an entry without one, and `k` is tested before
    // equals is called on it.
    if (k == key || (k && k->equals(key))) return loadPicture(i);
  }
  return nullptr;
}

// Unlike readTable, this does not look for bytes left after the array, and an exception from the
// reader reaches the caller as it is.
ArrayRef<lang_String__ref> kivo_util_Assets::readNameList(lang_String* name) {
  kivo_Resource__ref reader = kivo_Resource::load(name);
  if (!reader) return nullptr;
  ArrayRef<lang_String__ref> list = reader->readStringArray();
  reader->close();
  return list;
}
