#pragma once
// The player's profile at the game's web service: the name (editable, through the name entry)
// and the second profile value (shown only). Whenever it is shown it makes sure the player is
// signed in. A confirmed new name is held in pendingName: the entry's answer comes while the
// entry is still the current screen, so the name is sent by the refresh of the next entry
// here. The name row shows the stored name again once the service answers.
//
// It is also where a player finds the gallery and the Facebook screens (entries below the form).

#include "game/screens/MenuActivity.h"
#include "social/TextField.h"

KV_REF(social_Profile);

class social_Profile : public velmarch_MenuActivity {
  KV_CLASS(social_Profile, velmarch_MenuActivity)

 public:
  static constexpr int32_t KIND_NAME = 1;
  static constexpr int32_t KIND_DETAIL = 2;
  static constexpr int32_t MAX_NAME = 20;
  // Widget kinds: the corner back button and the two entries.
  static constexpr int32_t BACK = 1;
  static constexpr int32_t GALLERY = 3;
  static constexpr int32_t FACEBOOK = 4;
  static constexpr int32_t TOP = 128;
  static constexpr int32_t RULER_COLOR = static_cast<int32_t>(0x80808080u);
  static constexpr int32_t ENTRY_COLOR = static_cast<int32_t>(0xFFBBFF00u);

  // On the social screens' still background, as they are.
  social_Profile();

  // Listens to the service and brings the form in step with it.
  void onEnter() override;
  // Stops listening.
  void onLeave() override;
  void buildLayout() override;
  void buildContent(kivo_ui_Screen* screen, kivo_ui_Composite* content) override;
  void buildOverlay(kivo_ui_Screen* screen, kivo_ui_Composite* parent) override;
  void handleEvent(int32_t code, lang_Object* source, lang_Object* argument) override;
  // The form and its fields go too (each field is heard by this screen).
  void dropTree() override;

  // Signs in when needed (or says there is no network), else sends a pending name, else shows
  // the stored values.
  void refresh();
  void onServiceEvent(int32_t code);
  void onFieldEvent(int32_t code, social_Field* field, lang_Object* data);

  // The one screen, made on first use.
  static social_Profile* getInstance();
  static social_Profile__ref instance;

  kivo_ui_Screen__ref formScreen;
  social_TextField__ref nameField;
  social_TextField__ref detailField;
  lang_String__ref pendingName;
};
