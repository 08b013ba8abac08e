#pragma once
// A reference of the data stream that must be an object of class T.

#include <string>

#include "framework/core/Resource.h"
#include "framework/core/Datum.h"

// Throws lang_IllegalArgumentException naming `what` when the referenced object is null or of
// another class.
template <class T>
Ref<T> velmarch_readReferenceTo(kivo_Resource* reader, const char* what) {
  kivo_Datum__ref d = reader->readReference();
  T* typed = dynamic_cast<T*>(d.get());
  if (!typed) {
    kv_throw<lang_IllegalArgumentException>(std::string_view(std::string(what) + " refers to " +
                                                             (d ? std::string(d->getClass()->name()) : std::string("nothing")) +
                                                             ", not a " + T::classObject()->name()));
  }
  return Ref<T>(typed);
}
