/*
 * Shows one localised label in the middle and one item in the corner, and turns a press on that
 * item into the same request as the back key.
 */
#include "game/screens/PlainScreen.h"

#include "framework/core/Base.h"
#include "framework/text/FontManager.h"

velmarch_PlainScreen::velmarch_PlainScreen(const lang_String__ref& title) : title(title) {}

void velmarch_PlainScreen::buildContent(kivo_ui_Screen*, kivo_ui_Composite* content) {
  addText(content, kivo_Base::localize(title.get()), kivo_FontManager::getFont(1), -1, getLayoutData(kivo_ui_LayoutData::CENTER, kivo_ui_LayoutData::CENTER))
      ->setAnchor(kivo_Image::ANCHOR_HCENTER | kivo_Image::ANCHOR_VCENTER);
}

void velmarch_PlainScreen::buildOverlay(kivo_ui_Screen*, kivo_ui_Composite* parent) {
  // The id set here is what handleEvent() recognises the item by.
  kivo_ui_Item__ref back = addCornerItem(parent);
  back->setId(BACK);
  back->addListener(this);
}

void velmarch_PlainScreen::handleEvent(int32_t, lang_Object* source, lang_Object*) {
  // A source that is null or not a widget casts to null and is ignored.
  auto* widget = dynamic_cast<kivo_ui_Widget*>(source);
  if (widget && widget->getId() == BACK) request(KEY_BACK);
}

std::string velmarch_PlainScreen::screenName() const { return velmarch_MenuActivity::screenName() + " " + title->toUtf8(); }
