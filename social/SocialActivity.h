#pragma once
// The base of the social screens: the plain social background (the Facebook menu alone keeps
// the animated menu background and sets it itself), the choices of the leaderboards, and the
// ways the social screens open one another.

#include "game/screens/MenuActivity.h"

KV_REF(social_SocialActivity);

class social_SocialActivity : public velmarch_MenuActivity {
  KV_CLASS(social_SocialActivity, velmarch_MenuActivity)

 public:
  social_SocialActivity();

  // Menu atlas frames the social screens show.
  static constexpr int32_t BUTTON_ICON = 5;
  static constexpr int32_t LINK_MARKER = 14;

  // The About page's heading.
  static const lang_String__ref ABOUT;
  // The leaderboards' modes and scopes, with one label each at the same index.
  static const ArrayRef<int32_t> LEADERBOARD_MODE_ENUM;
  static const ArrayRef<lang_String__ref> LEADERBOARD_MODE_LABEL;
  static const ArrayRef<int32_t> LEADERBOARD_SCOPE_ENUM;
  static const ArrayRef<lang_String__ref> LEADERBOARD_SCOPE_LABEL;
  static constexpr int32_t LEADERBOARD_MODE_DEFAULT = 0;
  static constexpr int32_t LEADERBOARD_SCOPE_DEFAULT = 3;

  // Opens the screen on top: back returns to the current one.
  static void pushScreen(kivo_Activity* activity);
  // Replaces the current screen.
  static void switchScreen(kivo_Activity* activity);
  // A bottom-right button with the button icon and the localised default label, id -1.
  static kivo_ui_Item__ref addIconButton(kivo_ui_Composite* parent);
  // The corner back button with this id, heard by this screen.
  kivo_ui_Item__ref addBack(kivo_ui_Composite* parent, int32_t id);
  // A text button at the bottom left (or right) with the localised label, this id, heard by this
  // screen.
  kivo_ui_Item__ref addAnswer(kivo_ui_Composite* parent, bool right, lang_String* label, int32_t id);
  // Frame n of the menu atlas; null without an atlas or when it has no such frame.
  static kivo_Image__ref menuImage(int32_t frame);
  // The low byte of a widget identifier (its kind); the index or value is id >> 8.
  static int32_t kindOf(int32_t id) noexcept { return id & 0xFF; }
  static int32_t widgetId(int32_t kind, int32_t index) noexcept { return kind + index * 256; }
  // The identifier of a widget source, or -1 for anything else.
  static int32_t sourceId(lang_Object* source);
  // An absolute http or https address: the only kind taken from server data.
  static bool isWebAddress(const lang_String* text);
  // Lets go of the social screens kept for reuse: their widget trees first (each button listens
  // with its screen, so the two hold each other), then the screens.
  static void releaseScreens();
};
