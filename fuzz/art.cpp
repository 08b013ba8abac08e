// Feeds arbitrary bytes to the atlas, sprite and font table readers: each must read inside the
// bytes or throw the model's exception, and what it accepts must measure and wrap text without
// leaving its arrays. The first byte picks the reader; sprites and fonts read against a fixed
// atlas of four regions.

#include <cstdint>
#include <cstring>

#include "framework/gfx/Atlas.h"
#include "framework/gfx/Buffer.h"
#include "framework/gfx/Sprite.h"
#include "framework/text/BitmapFont.h"
#include "fuzz/ResourceOver.h"
#include "runtime/Runtime.h"

namespace {

// Two atlases of one 64 x 64 page and four regions, named as the sprites and the fonts look for.
const uint8_t ATLASES[] = {0, 2, 0, 0, 0, 0, 0, 0,
                           0, 7, 's', 'p', 'r', 'i', 't', 'e', 's', 0, 1, 0, 64, 0, 64, 0, 4,
                           0, 0, 0, 0, 0, 0, 0, 8, 0, 8, 0, 0, 0, 8, 0, 0, 0, 8, 0, 8,
                           0, 0, 0, 16, 0, 0, 0, 4, 0, 4, 0, 0, 0, 0, 0, 16, 0, 20, 0, 2,
                           0, 4, 'f', 'o', 'n', 't', 0, 1, 0, 64, 0, 64, 0, 4,
                           0, 0, 0, 0, 0, 0, 0, 8, 0, 8, 0, 0, 0, 8, 0, 0, 0, 8, 0, 8,
                           0, 0, 0, 16, 0, 0, 0, 4, 0, 4, 0, 0, 0, 0, 0, 16, 0, 20, 0, 2};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  kivo_Buffer::USE_VBO = false;
  try {
    kivo_Atlas::readAll(readerOver(ATLASES, sizeof ATLASES).get());
    kivo_Resource__ref r = readerOver(data + 1, size - 1);
    switch (data[0] % 3) {
      case 0:
        kivo_Atlas::readAll(r.get());
        for (int32_t i = 0; i < kivo_Atlas::atlases->length; ++i) {
          kivo_Atlas* a = (*kivo_Atlas::atlases)[i].get();
          for (int32_t k = 0; k < a->getRegionCount(); ++k) a->getPageImage(k);
        }
        break;
      case 1:
        kivo_Sprite::readAll(r.get());
        for (int32_t i = 0; kivo_Sprite::sprites && i < kivo_Sprite::sprites->length; ++i) {
          kivo_Sprite* s = (*kivo_Sprite::sprites)[i].get();
          for (int32_t f = 0; f < s->getFrameCount(); ++f) s->setFrame(f);
        }
        break;
      default: {
        kivo_Font::readAll(r.get());
        static const lang_String__ref TEXT =
            lang_String::literal(u"Ab\u00C0 \u00E9z,\n  w\u00A0ord \u4E00\u4E8C long-word\tend");
        for (int32_t i = 0; i < kivo_Font::fonts->length; ++i) {
          kivo_Font* f = (*kivo_Font::fonts)[i].get();
          f->stringWidth(TEXT.get());
          f->wrapText(TEXT.get(), 30);
          f->getHeight();
        }
        break;
      }
    }
  } catch (lang_RuntimeException* e) {
    lang_RuntimeException__ref guard(e);
  }
  kivo_Sprite::releaseAll();
  kivo_Font::fonts = nullptr;
  kivo_Atlas::atlases = nullptr;
  return 0;
}
