/*
 * Supplies the root class's empty defaults and its text lookup, which turns bars into line feeds.
 */
#include "framework/core/Base.h"

#include "framework/core/LC.h"

void kivo_Base::dispose() {}

bool kivo_Base::equals(lang_Object* other) { return other != nullptr && other == this; }

void kivo_Base::run() {}

namespace {

lang_String__ref barsToLineFeeds(lang_String__ref text) {
  // Text without a bar is returned as the same object, uncopied.
  if (!text || text->indexOf(u'|') < 0) return text;
  std::u16string units(text->view());
  for (char16_t& u : units) {
    if (u == u'|') u = u'\n';
  }
  return lang_String::fromUtf16(units);
}

}  // namespace

lang_String__ref kivo_Base::localize(lang_String* key) {
  return barsToLineFeeds(kivo_LC::get(key));
}

ArrayRef<lang_String__ref> kivo_Base::localizeText(ArrayRef<lang_String__ref> keys) {
  if (!keys) return keys;
  // The keys are overwritten, so a second pass would look up the texts as keys.
  for (int32_t i = 0; i < keys->length; ++i) {
    (*keys)[i] = localize((*keys)[i].get());
  }
  return keys;
}
