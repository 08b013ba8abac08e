#pragma once
// A form row showing a label and a value. A tap on the row fires EVENT_TAPPED with the shown
// value and, when the field is editable, then opens the name entry on editText (so a listener
// may set editText from the tap). Confirming the entry with a text other than editText fires
// EVENT_CHANGED with that text. The field never changes its shown value by itself: the owner
// calls setValue once it knows the stored value.
//
// Order of use: create; set kind, editable, label, value, maximum length; add the listener;
// then attach(owner, container).

#include "framework/core/Dialog.h"
#include "framework/ui/TextWidget.h"
#include "social/Field.h"

KV_REF(social_TextField);

class social_TextField : public social_Field {
  KV_CLASS(social_TextField, social_Field)

 public:
  static constexpr int32_t EVENT_TAPPED = 1;
  static constexpr int32_t EVENT_CHANGED = 2;
  static constexpr int32_t LABEL_COLOR = -1;
  static constexpr int32_t VALUE_COLOR = static_cast<int32_t>(0xFFFFE792u);
  static constexpr int32_t PRESSED_COLOR = 0x40000000;
  // What the row shows while its value is unknown.
  static const lang_String__ref PLACEHOLDER;

  void setMaxLength(int32_t value) noexcept { maxLength = value; }
  void setEditText(const lang_String__ref& text) { editText = text; }
  // Nothing for an equal text; otherwise keeps it and, once built, shows it. Null shows the
  // placeholder.
  void setValue(const lang_String__ref& text);
  lang_String__ref getValue() const { return value; }

  void build(kivo_ui_Composite* container) override;
  void handleEvent(int32_t code, lang_Object* source, lang_Object* argument) override;
  // Pushes a name entry titled with the label over the owner; only its dialog is heard after.
  void openEditor();

  int32_t maxLength = 0;
  lang_String__ref value;
  lang_String__ref editText;
  // The open editor's dialog until it answers.
  kivo_Dialog__ref editorDialog;
  kivo_ui_TextWidget__ref valueWidget;
};
