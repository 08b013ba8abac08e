/*
 * Reads a bundle's languages and its identifier-to-index pairs, and looks fonts up by identifier.
 * Only indices are stored: each lookup goes to the current font table, so that table must be
 * loaded before findFont, and an index outside it throws.
 */
#include "framework/text/FontBundle.h"

void kivo_FontBundle::read(kivo_Resource* reader) {
  languages = reader->readStringArray();
  int32_t m = reader->readShort();
  if (m < 0) m = 0;
  ArrayRef<int32_t> indices = Array<int32_t>::make(m);
  ArrayRef<int32_t> ids = Array<int32_t>::make(m);
  for (int32_t j = 0; j < m; ++j) {
    (*indices)[j] = reader->readShort();
    (*ids)[j] = reader->readShort();
  }
  fontIndices = indices;
  fontIds = ids;
}

bool kivo_FontBundle::supportsLanguage(lang_String* language) const {
  if (!languages || languages->length == 0) return true;
  for (int32_t i = 0; i < languages->length; ++i) {
    lang_String* l = (*languages)[i].get();
    // Null entries are skipped, and a null language matches only a bundle that lists none.
    if (l && language && l->contentEquals(language)) return true;
  }
  return false;
}

kivo_Font__ref kivo_FontBundle::findFont(int32_t id) const {
  if (!fontIds) return nullptr;
  for (int32_t j = 0; j < fontIds->length; ++j) {
    if ((*fontIds)[j] == id) return kivo_Font::byIndex((*fontIndices)[j]);
  }
  return nullptr;
}
