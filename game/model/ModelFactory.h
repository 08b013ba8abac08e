#pragma once
// The game model's classes of the datum factory, each named by its class id. The game's
// application asks here first; nothing depends on static registration, which a program that
// never references a class's object file would miss.

#include "framework/core/Datum.h"

class velmarch_ModelFactory {
 public:
  // A new Level (21), Card (22), Deck (23), Bestiary (24) or AIStrategy (25); null for any
  // other id.
  static kivo_Datum__ref create(int32_t classId);
};
