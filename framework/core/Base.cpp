#include "framework/core/Base.h"

// Localisation lives beside this class; until its table class exists, a key is its own text.
#if __has_include("framework/core/LC.h")
#include "framework/core/LC.h"
#define KV_HAVE_LC 1
#endif

void kivo_Base::dispose() {}

bool kivo_Base::equals(lang_Object* other) { return other != nullptr && other == this; }

void kivo_Base::run() {}

namespace {

lang_String__ref barsToLineFeeds(lang_String__ref text) {
  if (!text || text->indexOf(u'|') < 0) return text;
  std::u16string units(text->view());
  for (char16_t& u : units) {
    if (u == u'|') u = u'\n';
  }
  return lang_String::fromUtf16(units);
}

}  // namespace

lang_String__ref kivo_Base::localize(lang_String* key) {
#ifdef KV_HAVE_LC
  return barsToLineFeeds(kivo_LC::get(key));
#else
  return barsToLineFeeds(lang_String__ref(key));
#endif
}

ArrayRef<lang_String__ref> kivo_Base::localizeText(ArrayRef<lang_String__ref> keys) {
  if (!keys) return keys;
  for (int32_t i = 0; i < keys->length; ++i) {
    (*keys)[i] = localize((*keys)[i].get());
  }
  return keys;
}
