#pragma once
// The datum classes of this library by class identifier, for the game's datum factory.

#include "framework/core/Datum.h"

class velmarch_PlayDatums {
 public:
  // A new, unread object of that class; null for an identifier of no class of this library.
  static kivo_Datum__ref create(int32_t classId);
};
