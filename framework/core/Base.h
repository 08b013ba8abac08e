#pragma once
// Root of the framework's classes: every object can listen to events and can be run.

#include "framework/core/EventListener.h"

KV_REF(kivo_Base);

class kivo_Base : public kivo_EventListener {
  KV_CLASS(kivo_Base, kivo_EventListener)

 public:
  // Releases platform resources; empty here. The platform's dispose queue calls it.
  void dispose() override;
  // Identity: false for null, true only for this same object.
  bool equals(lang_Object* other) override;
  // The body a native thread runs and the main thread's post queue calls; empty here.
  void run() override;

  // The key's text in the current language, with every '|' turned into a line feed.
  static lang_String__ref localize(lang_String* key);
  // Replaces each element in place, in index order, by its localised text.
  static ArrayRef<lang_String__ref> localizeText(ArrayRef<lang_String__ref> keys);
};
