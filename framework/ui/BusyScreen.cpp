/*
 * Draws the content, then the veil, then the message, so each covers the one before. The message
 * is laid out when it is set, and draw only positions the finished geometry.
 */
#include "framework/ui/BusyScreen.h"

#include "framework/core/Application.h"
#include "framework/core/Platform.h"
#include "framework/gfx/Graphics2D.h"

kivo_ui_BusyScreen::kivo_ui_BusyScreen(const kivo_Font__ref& f) : font(f) {}

void kivo_ui_BusyScreen::keyReleased(int32_t) { fireEvent(EVENT_CANCEL, nullptr); }

void kivo_ui_BusyScreen::touchUp(int32_t, int32_t) { fireEvent(EVENT_CANCEL, nullptr); }

void kivo_ui_BusyScreen::setMessage(const lang_String__ref& text) {
  if (kivo_Platform::refEquals(message.get(), text.get())) return;
  message = text;
  updateMessage();
}

void kivo_ui_BusyScreen::updateMessage() {
  // A null message leaves the old geometry in place; draw tests message as well, so the old text
  // is not shown.
  if (!font || !message) return;
  if (!messageGeometry) messageGeometry = font->createGeometry();
  if (messageGeometry) kivo_TextGeometry::setTextFromString(messageGeometry.get(), message.get(), kivo_TextGeometry::ANCHOR_HCENTER);
}

void kivo_ui_BusyScreen::draw() {
  // The local reference keeps the content alive should its own draw lead to setContent.
  if (kivo_ui_Widget__ref c = content) c->draw();
  const int32_t w = kivo_Application::getCanvasWidth(), h = kivo_Application::getCanvasHeight();
  kivo_Graphics2D* g = kivo_Graphics2D::instance.get();
  if (!g) return;
  g->setColor(VEIL_COLOR);
  g->fillRect(0, 0, w, h);
  if (message && messageGeometry) {
    messageGeometry->drawAt(w / 2, h / 2, kivo_TextGeometry::ANCHOR_HCENTER | kivo_TextGeometry::ANCHOR_VCENTER);
  }
}
