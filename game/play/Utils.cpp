/*
 * Offers shared helpers, chiefly for playing sounds by their number in the datum table; the click
 * and the random sound both go through playSound, which checks the number.
 */
#include "game/play/Utils.h"

#include <cstdio>

#include "framework/core/Datum.h"
#include "framework/util/MathUtils.h"
#include "game/play/SoundEffect.h"
#include "native/Services.h"

kivo_TextBuffer__ref velmarch_Utils::textBuffer;

namespace {

const lang_String__ref GAME_LINK = lang_String::literal(u"https://www.velmarch.invalid/");

}  // namespace

void velmarch_Utils::playSound(int32_t id) {
  ArrayRef<kivo_Datum__ref> table = kivo_Datum::table;
  if (!table) return;
  velmarch_SoundEffect* sound = nullptr;
  // An empty entry or a datum of another class also ends as null here, since dynamic_cast passes
  // null through.
  if (id >= 0 && id < table->length) sound = dynamic_cast<velmarch_SoundEffect*>((*table)[id].get());
  if (!sound) {
    std::fprintf(stderr, "datum %d is not a sound effect\n", id);
    return;
  }
  sound->play();
}

void velmarch_Utils::playClickSound() { playSound(CLICK_SOUND); }

void velmarch_Utils::playRandomSound(int32_t base, int32_t count) {
  if (count < 1) return;
  // random includes its bound: base 172 with count 2 plays 172 or 173.
  playSound(base + kivo_util_MathUtils::random(count - 1));
}

bool velmarch_Utils::pointInRect(int32_t px, int32_t py, int32_t rx, int32_t ry, int32_t rw, int32_t rh) {
  return px >= rx && py >= ry && px < rx + rw && py < ry + rh;
}

void velmarch_Utils::openLink() { native_navigator_invoke(GAME_LINK.get()); }

void velmarch_Utils::setup() {
  if (!textBuffer) textBuffer = new kivo_TextBuffer(16);
}
