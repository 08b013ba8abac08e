#pragma once
// Base of every object of a datum table: created by the application's factory from its class
// identifier, then filled by its own reading slot. The table loaded last is reached by index.

#include "framework/core/EventSource.h"
#include "framework/core/Resource.h"
#include "runtime/Runtime.h"

class kivo_Datum : public kivo_EventSource {
  KV_CLASS(kivo_Datum, kivo_EventSource)

 public:
  // Reads this object's fields, in the order the file writes them; nothing by default.
  virtual void read(kivo_Resource* reader);

  // The object at index of the table loaded last; null where that element is null.
  // Throws lang_IllegalStateException before any load, lang_IndexOutOfBoundsException outside it.
  static kivo_Datum__ref get(int32_t index);

  // The object list of the resource table loaded last; null before the first load.
  static ArrayRef<kivo_Datum__ref> table;

  // A spare handle that only the destructor releases.
  lang_Object__ref extra;
};
