#pragma once
// A table of localised texts (data class 33), of which the play screen and the social screens
// show one at random.

#include "framework/core/Datum.h"

KV_REF(velmarch_Messages);

class velmarch_Messages : public kivo_Datum {
  KV_CLASS(velmarch_Messages, kivo_Datum)

 public:
  static constexpr int32_t CLASS_ID = 33;

  // A string array of localisation keys; each becomes its text, '|' a line break.
  void read(kivo_Resource* reader) override;
  // A uniformly random text of the table; the empty text when the table is empty.
  lang_String__ref pickRandom();

  ArrayRef<lang_String__ref> messages;
};
