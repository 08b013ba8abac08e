#pragma once
// Shown while an activity waits: draws another widget (normally the screen that was showing)
// under a dark veil over the whole canvas, with a message in the middle, and turns any touch
// release or key release into one cancel event. The content is not a child and gets no input;
// the busy screen's own children are never drawn.

#include "framework/text/Font.h"
#include "framework/ui/Screen.h"

KV_REF(kivo_ui_BusyScreen);

class kivo_ui_BusyScreen : public kivo_ui_Screen {
  KV_CLASS(kivo_ui_BusyScreen, kivo_ui_Screen)

 public:
  static constexpr int32_t VEIL_COLOR = static_cast<int32_t>(0xA0000000u);
  static constexpr int32_t EVENT_CANCEL = 1;

  explicit kivo_ui_BusyScreen(const kivo_Font__ref& font);

  void keyReleased(int32_t code) override;
  // Fires the cancel event for every release, pressed first or not.
  void touchUp(int32_t px, int32_t py) override;
  void draw() override;

  kivo_ui_Widget__ref getContent() const { return content; }
  void setContent(const kivo_ui_Widget__ref& widget) { content = widget; }
  // Lays a different text out at once (no frame of delay), centred, in the geometry's colour.
  void setMessage(const lang_String__ref& text);
  lang_String__ref getMessage() const { return message; }
  kivo_TextGeometry* getMessageGeometry() const noexcept { return messageGeometry.get(); }

 private:
  void updateMessage();

  kivo_Font__ref font;
  kivo_ui_Widget__ref content;
  lang_String__ref message;
  kivo_TextGeometry__ref messageGeometry;
};
