#pragma once
// One labelled row of a social screen's form. The field is the row's model, not a widget: it
// knows its label, a kind by which its owner tells fields apart, the screen that shows it and
// whether it may be edited, and builds its widgets into a container it is given. Its events go
// to its listeners (see social_TextField for the codes).

#include "framework/core/Activity.h"
#include "framework/core/EventSource.h"
#include "framework/ui/Composite.h"

KV_REF(social_Field);

class social_Field : public kivo_EventSource {
  KV_CLASS(social_Field, kivo_EventSource)

 public:
  void setKind(int32_t value) noexcept { kind = value; }
  int32_t getKind() const noexcept { return kind; }
  void setEditable(bool value) noexcept { editable = value; }
  void setLabel(const lang_String__ref& text) { label = text; }

  // Keeps the owner, then builds the row into the container.
  void attach(kivo_Activity* screen, kivo_ui_Composite* container);
  // Adds the row's widgets to the container; nothing here.
  virtual void build(kivo_ui_Composite* container);

  int32_t kind = 0;
  lang_String__ref label;
  // The screen that shows the field and holds it: a plain pointer, so the two do not keep each
  // other alive.
  kivo_Activity* owner = nullptr;
  bool editable = false;
};
