/*
 * Builds a form row with a label and a value, and turns taps and editor answers into events for
 * the owner. A tap on the row reaches handleEvent, which reports it and may open the editor
 * through openEditor. The editor's dialog later answers to the same handleEvent, where
 * editorDialog tells that answer from a tap.
 */
#include "social/TextField.h"

#include "framework/text/FontManager.h"
#include "framework/ui/Item.h"
#include "framework/ui/StackLayout.h"
#include "social/C.h"
#include "social/EnterName.h"

const lang_String__ref social_TextField::PLACEHOLDER = lang_String::literal(u"...");

namespace {

bool sameText(lang_String* a, lang_String* b) { return a == b || (a && b && a->equals(b)); }

}  // namespace

void social_TextField::setValue(const lang_String__ref& text) {
  lang_String__ref shown = text ? text : PLACEHOLDER;
  // Null has become the placeholder by now, so a second setValue(nullptr) stops here, and getValue
  // then gives "..." and not null.
  if (sameText(shown.get(), value.get())) return;
  value = shown;
  if (valueWidget) {
    valueWidget->setText(value);
    valueWidget->layout();
  }
}

void social_TextField::build(kivo_ui_Composite* container) {
  kivo_Font__ref font = kivo_FontManager::getFont(social_C::PROFILE_FONT);
  kivo_ui_LayoutData__ref textData =
      velmarch_MenuActivity::cachedLayoutData(kivo_ui_LayoutData::LEFT, kivo_ui_LayoutData::TOP);
  kivo_ui_LayoutData__ref rowData =
      velmarch_MenuActivity::cachedLayoutData(kivo_ui_LayoutData::FILL, kivo_ui_LayoutData::TOP);
  kivo_ui_Item__ref row = new kivo_ui_Item();
  row->setLayout(new kivo_ui_StackLayout(0, kivo_ui_StackLayout::VERTICAL_ORIENTATION));
  row->setLayoutData(rowData);
  row->setPressedColor(PRESSED_COLOR);
  row->addListener(this);
  if (!value) value = PLACEHOLDER;
  // Neither text takes touches, so a tap on them is left to the row, the one widget here that this
  // field listens to.
  velmarch_MenuActivity::addTextWidget(row.get(), label, font, LABEL_COLOR, textData)->setTouchable(false);
  valueWidget = velmarch_MenuActivity::addTextWidget(row.get(), value, font, VALUE_COLOR, textData);
  valueWidget->setTouchable(false);
  container->addChild(row);
}

void social_TextField::handleEvent(int32_t code, lang_Object* source, lang_Object*) {
  if (dynamic_cast<kivo_ui_Item*>(source)) {
    fireEvent(EVENT_TAPPED, value.get());
    if (editable) openEditor();
  } else if (source && source == editorDialog.get()) {
    // One answer per editor; letting its dialog go also lets it go of this field.
    kivo_Dialog__ref dialog = editorDialog;
    // The local reference keeps the dialog alive past the reset of editorDialog, as its getValue
    // is still read below.
    dialog->removeListener(this);
    editorDialog = nullptr;
    if (code != social_EnterName::EVENT_ACCEPTED) return;
    lang_String__ref text = kv_cast<lang_String>(dialog->getValue());
    if (!sameText(text.get(), editText.get())) fireEvent(EVENT_CHANGED, text.get());
  }
}

void social_TextField::openEditor() {
  social_EnterName__ref editor = new social_EnterName(label, nullptr, editText, maxLength);
  if (editorDialog) editorDialog->removeListener(this);
  editorDialog = editor->getDialog();
  editorDialog->addListener(this);
  // The entry goes back to the owner, whatever is current when it opens.
  social_SocialActivity::pushScreen(editor.get());
  if (owner) editor->backActivity = owner;
}
