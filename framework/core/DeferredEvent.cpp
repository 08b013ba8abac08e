/*
 * Wraps a source, type and argument in a reference-counted object, queues it, and fires from its
 * run unless the source is null.
 */
#include "framework/core/DeferredEvent.h"

#include "framework/core/Platform.h"

void kivo_util_DeferredEvent::post(kivo_EventSource* source, int32_t type, lang_Object* argument) {
  kivo_util_DeferredEvent__ref event = new kivo_util_DeferredEvent(source, type, argument);
  kivo_Platform::post(event.get());
}

void kivo_util_DeferredEvent::run() {
  if (source) source->fireEvent(type, argument.get());
}
