#pragma once
// The shared assets, loaded once at start-up and handed out by number: the atlases, the font
// table, the sprites, the main atlas's region images and the sound and picture name lists. A
// name list is a string array of (asset file, key) pairs; item i is pair i.

#include "framework/audio/Sound.h"
#include "framework/gfx/Atlas.h"
#include "framework/gfx/Image.h"

class kivo_util_Assets {
 public:
  static lang_Class* classObject();

  // Atlases, fonts, sprites, the main atlas, then the music, effect and picture lists.
  static void init();
  // init for the program's start-up: every table must be there and read to its end, and every
  // file they name must be there and readable: an atlas page or a picture whole (a PNG's chunks
  // and checksums), a sound's headers, and each text table (the key table and every language's
  // beside it) read to its end, a language's with one text per key. The first that is missing or
  // damaged throws lang_IllegalStateException with one line that names its file and what is wrong.
  static void load();
  // Every page not loaded yet, then the main atlas's region images.
  static void loadAllImages();
  // Throws lang_IllegalStateException before init (or without a main atlas).
  static kivo_Image__ref getRegionImage(int32_t region);
  // A new sound for the item's file. Throws lang_IllegalStateException when the list is
  // missing and lang_IndexOutOfBoundsException for an item beyond it.
  static kivo_Sound__ref createSoundEffect(int32_t item);
  static kivo_Sound__ref createMusic(int32_t item);
  // A new image of the item's file every call; null when the file cannot be decoded.
  static kivo_Image__ref loadPicture(int32_t item);
  // The first picture whose key is the same object as `key` or equal to it; null when none.
  static kivo_Image__ref findPicture(lang_String* key);
  // Null when the asset is missing.
  static ArrayRef<lang_String__ref> readNameList(lang_String* name);

  static kivo_Atlas__ref atlas;
  static ArrayRef<lang_String__ref> effectNames;
  static ArrayRef<lang_String__ref> musicNames;
  static ArrayRef<lang_String__ref> pictureNames;

  // Makes the sounds; kivo_Sound::create unless a test records the calls.
  using SoundMaker = kivo_Sound__ref (*)(bool effect, lang_String* name);
  static SoundMaker soundMaker;
};
