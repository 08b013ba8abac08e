#pragma once
// The player's Facebook friends as the game's service lists them: per friend the name, how long
// ago they last played and their score, or a never-played text and a call to action. Tapping a
// friend opens the post screen aimed at that friend; coming back keeps the list. A friend id is
// taken only as digits: it becomes part of a Graph path.

#include "framework/text/Font.h"
#include "framework/ui/StackLayout.h"
#include "social/RequestChain.h"
#include "social/SocialActivity.h"
#include "social/service/LeaderboardEntry.h"

KV_REF(social_FacebookFriends);

class social_FacebookFriends : public social_SocialActivity {
  KV_CLASS(social_FacebookFriends, social_SocialActivity)

 public:
  static constexpr int32_t BACK = 1;
  static constexpr int32_t KIND_FRIEND = 2;
  static constexpr int32_t TOP = 128;
  static constexpr int32_t PLAYED_COLOR = -1;
  static constexpr int32_t NEVER_COLOR = static_cast<int32_t>(0xFFAFABA2u);
  static constexpr int32_t PRESSED_COLOR = 0x40000000;
  static constexpr int32_t RULER_COLOR = static_cast<int32_t>(0x80808080u);
  static constexpr int32_t MAX_ID_DIGITS = 32;

  social_FacebookFriends();

  void onEnter() override;
  void onLeave() override;
  void buildLayout() override;
  void buildContent(kivo_ui_Screen* screen, kivo_ui_Composite* body) override;
  void buildOverlay(kivo_ui_Screen* screen, kivo_ui_Composite* parent) override;
  void handleEvent(int32_t code, lang_Object* source, lang_Object* argument) override;
  void dropTree() override;

  void requestList() { chain.next(this, LEADERBOARD_MODE_DEFAULT); }
  void showFriends(const ArrayRef<social_LeaderboardEntry__ref>& list);
  void buttonEvent(int32_t id);
  // Aims the post screen at the friend and opens it; a friend whose id is not 1 to 32 digits
  // is refused.
  void pickFriend(social_LeaderboardEntry* entry);
  static bool isFriendId(const lang_String* id);

  // The one screen, made on first use.
  static social_FacebookFriends* getInstance();
  static social_FacebookFriends__ref instance;

  kivo_ui_Screen__ref friendsScreen;
  kivo_ui_Composite__ref content;
  ArrayRef<social_LeaderboardEntry__ref> friends;
  social_LeaderboardEntry__ref self;
  bool returning = false;
  kivo_Font__ref font;
  kivo_ui_StackLayout__ref rowLayout;
  kivo_ui_LayoutData__ref rowLayoutData;
  kivo_ui_StackLayout__ref textLayout;
  kivo_ui_LayoutData__ref textLayoutData;
  kivo_ui_LayoutData__ref rightLayoutData;
  kivo_ui_LayoutData__ref lineLayoutData;
  social_RequestChain chain;

 private:
  void addRow(kivo_ui_Composite* list, int32_t index, social_LeaderboardEntry* entry);
};
