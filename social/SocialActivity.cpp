/*
 * Gives the social screens their common buttons, menu images, navigation and address check, and
 * tears their singletons down together. Buttons made through addBack() and addAnswer() report to
 * the screen that made them, and sourceId() turns the event's source back into the id given there.
 * Navigation does nothing while there is no application.
 */
#include "social/SocialActivity.h"

#include "framework/assets/Assets.h"
#include "framework/core/Application.h"
#include "framework/core/Base.h"
#include "framework/gfx/Atlas.h"
#include "native/Services.h"
#include "social/About.h"
#include "social/AgeGate.h"
#include "social/FacebookFriends.h"
#include "social/FacebookLeaderboard.h"
#include "social/FacebookMenu.h"
#include "social/Gallery.h"
#include "social/GlobalLeaderboard.h"
#include "social/News.h"
#include "social/Profile.h"

namespace {

ArrayRef<int32_t> ints(std::initializer_list<int32_t> values) {
  ArrayRef<int32_t> a = Array<int32_t>::make(static_cast<int32_t>(values.size()));
  int32_t i = 0;
  for (int32_t v : values) (*a)[i++] = v;
  return a;
}

ArrayRef<lang_String__ref> texts(std::initializer_list<const char16_t*> values) {
  ArrayRef<lang_String__ref> a = Array<lang_String__ref>::make(static_cast<int32_t>(values.size()));
  int32_t i = 0;
  for (const char16_t* v : values) (*a)[i++] = lang_String::literal(v);
  return a;
}

const lang_String__ref ICON_BUTTON_LABEL = lang_String::literal(u"Share");

}  // namespace

const lang_String__ref social_SocialActivity::ABOUT = lang_String::literal(u"About");
// Values and labels are paired by index: mode 0 is "Story" and scope 3 is "All time". A new choice
// needs an entry at the same place in both arrays.
const ArrayRef<int32_t> social_SocialActivity::LEADERBOARD_MODE_ENUM = ints({0});
const ArrayRef<lang_String__ref> social_SocialActivity::LEADERBOARD_MODE_LABEL = texts({u"Story"});
const ArrayRef<int32_t> social_SocialActivity::LEADERBOARD_SCOPE_ENUM = ints({3});
const ArrayRef<lang_String__ref> social_SocialActivity::LEADERBOARD_SCOPE_LABEL = texts({u"All time"});

social_SocialActivity::social_SocialActivity() { useEffectBackground = false; }

void social_SocialActivity::pushScreen(kivo_Activity* activity) {
  if (kivo_Application* app = kivo_Application::instance) app->pushActivity(activity);
}

void social_SocialActivity::switchScreen(kivo_Activity* activity) {
  if (kivo_Application* app = kivo_Application::instance) app->switchActivity(activity);
}

kivo_ui_Item__ref social_SocialActivity::addIconButton(kivo_ui_Composite* parent) {
  kivo_ui_Item__ref button = addButtonRow(parent, kivo_Base::localize(ICON_BUTTON_LABEL.get()), menuImage(BUTTON_ICON), -1);
  // The button leaves here with the neutral id -1 and no listener, so the caller has to add both
  // before a tap means anything. Its image is null when the atlas is missing.
  button->setId(-1);
  return button;
}

kivo_ui_Item__ref social_SocialActivity::addBack(kivo_ui_Composite* parent, int32_t id) {
  kivo_ui_Item__ref back = addBackButton(parent);
  back->setId(id);
  back->addListener(this);
  return back;
}

kivo_ui_Item__ref social_SocialActivity::addAnswer(kivo_ui_Composite* parent, bool right, lang_String* label, int32_t id) {
  // The label is localized here, so callers pass the untranslated text.
  lang_String__ref text = kivo_Base::localize(label);
  kivo_ui_Item__ref button = right ? addButtonRow(parent, text, nullptr, -1) : addButtonColumn(parent, text, nullptr, -1);
  button->setId(id);
  button->addListener(this);
  return button;
}

kivo_Image__ref social_SocialActivity::menuImage(int32_t frame) {
  kivo_Atlas* atlas = kivo_util_Assets::atlas.get();
  // Frames run from 0 to the region count less one: with 10 regions, 9 is the last one accepted,
  // while -1 and 10 give null, as does a missing atlas.
  if (!atlas || frame < 0 || frame >= atlas->getRegionCount()) return nullptr;
  return atlas->getImage(frame);
}

int32_t social_SocialActivity::sourceId(lang_Object* source) {
  auto* widget = dynamic_cast<kivo_ui_Widget*>(source);
  // A null source or one that is no widget gives -1, the same as an icon button whose id was never
  // set, so -1 must not be used for an action.
  return widget ? widget->getId() : -1;
}

bool social_SocialActivity::isWebAddress(const lang_String* text) {
  std::string ignored;
  // Only the verdict counts here; the string passed along with the text is dropped.
  return kv_link_allowed(text, ignored);
}

void social_SocialActivity::releaseScreens() {
  // Reads the instance references instead of calling getInstance(), so the teardown makes no
  // screen that was never opened; those entries are null and skipped. A new singleton screen has
  // to be added both here and to the assignments below.
  velmarch_MenuActivity* const screens[] = {
      social_About::instance.get(),        social_AgeGate::instance.get(),      social_GlobalLeaderboard::instance.get(),
      social_News::instance.get(),         social_Profile::instance.get(),      social_Gallery::instance.get(),
      social_FacebookMenu::instance.get(), social_FacebookFriends::instance.get(), social_FacebookLeaderboard::instance.get()};
  // All trees are dropped while every screen still exists. The array holds plain pointers, which
  // the static references keep valid until the loop is over.
  for (velmarch_MenuActivity* screen : screens) {
    if (screen) screen->dropTree();
  }
  // The gate lets go of its target first, while its own instance can still be reached.
  if (social_AgeGate::instance) social_AgeGate::instance->target = nullptr;
  social_About::instance = nullptr;
  social_AgeGate::instance = nullptr;
  social_GlobalLeaderboard::instance = nullptr;
  social_News::instance = nullptr;
  social_Profile::instance = nullptr;
  social_Gallery::instance = nullptr;
  social_FacebookMenu::instance = nullptr;
  social_FacebookFriends::instance = nullptr;
  social_FacebookLeaderboard::instance = nullptr;
}
