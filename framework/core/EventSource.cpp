#include "framework/core/EventSource.h"

void kivo_EventSource::addListener(kivo_EventListener* listener) {
  listeners = kivo_EventListenerList::addTo(std::move(listeners), listener);
}

void kivo_EventSource::removeListener(kivo_EventListener* listener) {
  listeners = kivo_EventListenerList::removeFrom(std::move(listeners), listener);
}

void kivo_EventSource::removeAllListeners() {
  listeners = kivo_EventListenerList::release(std::move(listeners));
}

void kivo_EventSource::fireEvent(int32_t type, lang_Object* event) {
  // The list stays alive for the whole fire even if a listener empties the source.
  kivo_EventListenerList__ref list = listeners;
  if (list) list->fire(type, this, event);
}
