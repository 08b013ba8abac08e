#pragma once
// A full-screen text entry: a title, a message, one editor with the virtual keyboard, OK and
// cancel. The answer goes through its dialog, fired while this screen is still the current one:
// code 0 with the text (result accepted) for OK or Enter, code 1 with null (result cancelled)
// for cancel or back. The opener listens to the dialog, sets the back link and pushes the screen.

#include "framework/core/Dialog.h"
#include "framework/ui/TextEditorWidget.h"
#include "social/SocialActivity.h"

KV_REF(social_EnterName);

class social_EnterName : public social_SocialActivity {
  KV_CLASS(social_EnterName, social_SocialActivity)

 public:
  static constexpr int32_t OK = 1;
  static constexpr int32_t CANCEL = 2;
  static constexpr int32_t EVENT_ACCEPTED = 0;
  static constexpr int32_t EVENT_CANCELLED = 1;
  static constexpr int32_t TEXT_COLOR = static_cast<int32_t>(0xFFFFE792u);

  social_EnterName(const lang_String__ref& title, const lang_String__ref& message, const lang_String__ref& initialText,
                   int32_t maxLength);

  kivo_Dialog* getDialog() const noexcept { return dialog.get(); }
  kivo_ui_TextEditorWidget* getEditor() const noexcept { return editor.get(); }

  // The keyboard comes up and the editor takes the keys.
  void onEnter() override;
  // The keyboard goes away; once answered, the tree goes too (nothing else lets it go).
  void onLeave() override;
  // The editor goes with the tree; unanswered, the dialog's listeners go as well.
  void dropTree() override;
  // Back (and the menu gesture) cancel.
  void request(int32_t code) override;
  void buildContent(kivo_ui_Screen* screen, kivo_ui_Composite* content) override;
  void buildOverlay(kivo_ui_Screen* screen, kivo_ui_Composite* parent) override;
  void handleEvent(int32_t code, lang_Object* source, lang_Object* argument) override;

  // Records the answer, tells the dialog's listeners, then leaves. Once per entry: later calls
  // until the screen is entered again do nothing.
  void finish(int32_t code, int32_t result, const lang_Object__ref& value);

  lang_String__ref title;
  lang_String__ref message;
  lang_String__ref initialText;
  int32_t maxLength;
  kivo_Dialog__ref dialog;
  kivo_ui_TextEditorWidget__ref editor;

 private:
  bool answered = false;
};
