/*
 * Asks the player for one line of text and reports the answer through a dialog object. OK, the
 * editor's own event, cancel and back all meet in finish(), which lets just one answer through per
 * entry. The answered flag ties the steps together: onEnter clears it, finish sets it, and
 * request, onLeave and dropTree act on it. The opener must be listening to the dialog before the
 * answer is given.
 */
#include "social/EnterName.h"

#include "framework/core/Base.h"
#include "framework/text/FontManager.h"
#include "framework/ui/StackLayout.h"
#include "native/Services.h"
#include "social/C.h"

namespace {

const lang_String__ref OK_LABEL = lang_String::literal(u"OK");
const lang_String__ref CANCEL_LABEL = lang_String::literal(u"Cancel");

}  // namespace

social_EnterName::social_EnterName(const lang_String__ref& title, const lang_String__ref& message,
                                   const lang_String__ref& initialText, int32_t maxLength)
    : title(title), message(message), initialText(initialText), maxLength(maxLength), dialog(new kivo_Dialog()) {}

void social_EnterName::onEnter() {
  // Cleared on each entry; left set from the last one, it would make finish() ignore the new
  // answer.
  answered = false;
  social_SocialActivity::onEnter();
  native_keyboard_show();
  // Focus comes after the base call and the keyboard, when the screen and its editor can be in
  // place.
  if (screen) screen->setFocus(editor);
}

void social_EnterName::onLeave() {
  native_keyboard_hide();
  social_SocialActivity::onLeave();
  // Each edit opens a new entry: its buttons would hold it for good.
  if (answered) dropTree();
}

void social_EnterName::dropTree() {
  social_SocialActivity::dropTree();
  // The tree and this handle go together; handleEvent tests for a null editor.
  editor = nullptr;
  // Let go unanswered (the program quits): no answer will come, so its listeners go too.
  if (!answered) dialog->removeAllListeners();
}

void social_EnterName::request(int32_t code) {
  // Before an answer, any code counts as cancel, whatever its value. Afterwards codes go straight
  // to the base, so a listener that asks to leave does not start a second answer.
  if (answered) {
    social_SocialActivity::request(code);
    return;
  }
  finish(EVENT_CANCELLED, kivo_Dialog::RESULT_CANCELLED, nullptr);
}

void social_EnterName::finish(int32_t code, int32_t result, const lang_Object__ref& value) {
  if (answered) return;
  // Set before the event is fired, because a listener may call back into request() or finish()
  // while it runs.
  answered = true;
  // Stored ahead of the event, so listeners that look at the dialog find the result already there.
  dialog->setResult(result, value);
  dialog->fireEvent(code, value.get());
  // Names the base method to bypass the override above, and comes last so that listeners run while
  // this screen is still current.
  social_SocialActivity::request(KEY_BACK);
}

void social_EnterName::buildContent(kivo_ui_Screen*, kivo_ui_Composite* parent) {
  placeInset(parent, 80, percentOfCanvasWidth(15));
  const int32_t w = parent->getWidth();
  parent->setLayout(new kivo_ui_StackLayout(32, kivo_ui_StackLayout::VERTICAL_ORIENTATION));
  kivo_Font__ref font = kivo_FontManager::getFont(social_C::PROFILE_FONT);
  if (title) addTextWidget(parent, title, font, -1, kivo_ui_LayoutData::DEFAULT)->setAnchor(kivo_Image::ANCHOR_HCENTER);
  if (message) {
    addTextWidget(parent, font ? font->wrapText(message.get(), w) : message, font, TEXT_COLOR, kivo_ui_LayoutData::DEFAULT);
  }
  editor = new kivo_ui_TextEditorWidget();
  editor->setFont(font);
  editor->setMaxLength(maxLength);
  editor->setColor(TEXT_COLOR);
  editor->setLayoutData(kivo_ui_LayoutData::create(kivo_ui_LayoutData::FILL, kivo_ui_LayoutData::CENTER));
  editor->addListener(this);
  // Put in after the length limit, so the limit already holds when the text arrives.
  if (initialText) editor->setText(initialText);
  parent->addChild(editor);
}

void social_EnterName::buildOverlay(kivo_ui_Screen* screen, kivo_ui_Composite*) {
  addAnswer(screen, false, CANCEL_LABEL.get(), CANCEL);
  addAnswer(screen, true, OK_LABEL.get(), OK);
}

void social_EnterName::handleEvent(int32_t, lang_Object* source, lang_Object*) {
  // The editor is given no id here, so it is known by identity; its events count as OK whatever
  // their code.
  if (editor && source == editor.get()) {
    playClickSound();
    finish(EVENT_ACCEPTED, kivo_Dialog::RESULT_ACCEPTED, editor->getText());
    return;
  }
  switch (sourceId(source)) {
    case OK:
      playClickSound();
      finish(EVENT_ACCEPTED, kivo_Dialog::RESULT_ACCEPTED, editor ? editor->getText() : nullptr);
      break;
    case CANCEL:
      playClickSound();
      finish(EVENT_CANCELLED, kivo_Dialog::RESULT_CANCELLED, nullptr);
      break;
    default: break;
  }
}
