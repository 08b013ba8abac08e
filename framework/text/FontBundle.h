#pragma once
// The fonts of one set of languages: font identifier j answers font table index j.

#include "framework/text/Font.h"

KV_REF(kivo_FontBundle);

class kivo_FontBundle : public kivo_Datum {
  KV_CLASS(kivo_FontBundle, kivo_Datum)

 public:
  // String array of languages, a short count, then (font index, font identifier) short pairs.
  void read(kivo_Resource* reader) override;
  // True when the bundle lists no language or lists this one.
  bool supportsLanguage(lang_String* language) const;
  // The font of the first entry with that identifier; null when none has it.
  kivo_Font__ref findFont(int32_t id) const;

  ArrayRef<lang_String__ref> languages;
  ArrayRef<int32_t> fontIndices;
  ArrayRef<int32_t> fontIds;
};
