/*
 * Loads localised lines and picks one at random.
 */
#include "game/play/Messages.h"

#include "framework/core/Base.h"
#include "framework/core/Resource.h"
#include "framework/util/MathUtils.h"

void velmarch_Messages::read(kivo_Resource* reader) {
  messages = kivo_Base::localizeText(reader->readStringArray());
}

lang_String__ref velmarch_Messages::pickRandom() {
  if (!messages || messages->length == 0) return lang_String::literal(u"");
  // random includes its upper bound, so three texts give an index from 0 to 2.
  return (*messages)[kivo_util_MathUtils::random(messages->length - 1)];
}
