#pragma once
// Screens ask for fonts by identifier; the manager picks, when it is read, the first bundle made
// for the current language and answers through it.

#include "framework/text/FontBundle.h"

KV_REF(kivo_FontManager);

class kivo_FontManager : public kivo_Datum {
  KV_CLASS(kivo_FontManager, kivo_Datum)

 public:
  static constexpr int32_t CLASS_ID = 7;

  // A short bundle count, then the bundles. When no bundle serves the language, `current`
  // stays as it was.
  void read(kivo_Resource* reader) override;
  // Null while no bundle is chosen or when the bundle has no such font.
  static kivo_Font__ref getFont(int32_t id);

  ArrayRef<kivo_FontBundle__ref> bundles;
  static kivo_FontBundle__ref current;
};
