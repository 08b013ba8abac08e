#pragma once
// Delivers an event of a source to its listeners later, on the main thread: post hands the
// event to the platform's run queue and the next frame step fires it.

#include "framework/core/EventSource.h"

KV_REF(kivo_util_DeferredEvent);

class kivo_util_DeferredEvent : public kivo_Base {
  KV_CLASS(kivo_util_DeferredEvent, kivo_Base)

 public:
  // Any thread (reference counts are atomic); the listeners are called on the main thread.
  static void post(kivo_EventSource* source, int32_t type, lang_Object* argument);

  kivo_util_DeferredEvent(kivo_EventSource* source, int32_t type, lang_Object* argument) noexcept
      : source(source), type(type), argument(argument) {}

  // source->fireEvent(type, argument); nothing when the source has no listeners.
  void run() override;

  // Declared in this order so the argument is released before the source.
  kivo_EventSource__ref source;
  int32_t type;
  lang_Object__ref argument;
};
