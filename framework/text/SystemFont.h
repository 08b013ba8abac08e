#pragma once
// A font that a data file may declare but that draws nothing: every text measures 0, its height
// is 0 and it makes no geometry (callers that draw guard against the null).

#include "framework/text/Font.h"

KV_REF(kivo_SystemFont);

class kivo_SystemFont : public kivo_Font {
  KV_CLASS(kivo_SystemFont, kivo_Font)

 public:
  // Four signed bytes, kept and not used.
  void read(kivo_Resource* reader) override;
  int32_t getHeight() override { return 0; }
  int32_t charsWidth(Array<uint16_t>*, int32_t, int32_t) override { return 0; }
  kivo_TextGeometry__ref createGeometry() override { return nullptr; }

  int32_t value1 = 0;
  int32_t value2 = 0;
  int32_t value3 = 0;
  int32_t value4 = 0;
};
