/*
 * Reads the bundles and makes the first one that fits the current language the shared choice for
 * getFont. The choice is made only during read, so the language must be set beforehand and a later
 * change does not switch bundles.
 */
#include "framework/text/FontManager.h"

#include "framework/core/DatumManager.h"
#include "framework/core/LC.h"

kivo_FontBundle__ref kivo_FontManager::current;

void kivo_FontManager::read(kivo_Resource* reader) {
  int32_t n = reader->readShort();
  if (n < 0) n = 0;
  ArrayRef<kivo_FontBundle__ref> list = Array<kivo_FontBundle__ref>::make(n);
  for (int32_t i = 0; i < n; ++i) {
    kivo_FontBundle__ref b = new kivo_FontBundle();
    b->read(reader);
    (*list)[i] = b;
  }
  bundles = list;
  lang_String* language = kivo_LC::currentLanguage.get();
  for (int32_t i = 0; i < n; ++i) {
    if ((*list)[i]->supportsLanguage(language)) {
      current = (*list)[i];
      return;
    }
  }
}

kivo_Font__ref kivo_FontManager::getFont(int32_t id) { return current ? current->findFont(id) : nullptr; }
