#pragma once
// An object that fires events to its listeners, synchronously, on the calling thread.

#include "framework/core/Base.h"
#include "framework/core/EventListenerList.h"

KV_REF(kivo_EventSource);

class kivo_EventSource : public kivo_Base {
  KV_CLASS(kivo_EventSource, kivo_Base)

 public:
  void addListener(kivo_EventListener* listener);
  // Removes the first registration of this same object; nothing when it is not registered.
  void removeListener(kivo_EventListener* listener);
  void removeAllListeners();
  bool hasListeners() const noexcept { return listeners != nullptr; }
  // Calls every listener's handleEvent(type, this, event) in the order they were added.
  void fireEvent(int32_t type, lang_Object* event);

  // Null until the first listener is added, and again once the list went back to the pool.
  kivo_EventListenerList__ref listeners;
};
