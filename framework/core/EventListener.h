#pragma once
// Receives events from an event source through the handleEvent slot of the object model.

#include "runtime/Runtime.h"

KV_REF(kivo_EventListener);

class kivo_EventListener : public lang_Object {
  KV_CLASS(kivo_EventListener, lang_Object)

 public:
  // handleEvent(type, source, event) is inherited from lang_Object: empty by default. The source
  // is the kivo_EventSource that fired; the event may be null; the source defines the type.
};
