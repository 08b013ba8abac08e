#pragma once
// The base of the leaderboard screens: the mode, scope and page size asked for, the model and
// its view in a body 128 pixels below the top, picker taps turned into setMode / setScope, and
// a page shown by rebuilding the body. Asking the service is the subclasses' business.

#include "social/LeaderboardView.h"
#include "social/SocialActivity.h"

KV_REF(social_Leaderboard);

class social_Leaderboard : public social_SocialActivity {
  KV_CLASS(social_Leaderboard, social_SocialActivity)

 public:
  static constexpr int32_t DEFAULT_COUNT = 10;
  static constexpr int32_t TOP = 128;

  // Defaults for mode and scope, a new model and view, then the screen.
  void buildLayout() override;
  // The board's own screen and view go with the tree.
  void dropTree() override;
  void buildContent(kivo_ui_Screen* screen, kivo_ui_Composite* body) override;
  // Store and click, only for another value.
  virtual void setMode(int32_t value);
  virtual void setScope(int32_t value);
  // Shows a page (null shows an empty one) in the current mode and scope.
  void showEntries(const ArrayRef<social_LeaderboardEntry__ref>& entries);
  // The events every leaderboard handles: the view's picks and a tap on the dismissible busy
  // message (which leaves). True when handled.
  bool handleBoardEvent(int32_t code, lang_Object* source, lang_Object* argument);

  int32_t mode = 0;
  int32_t scope = 0;
  int32_t count = 0;
  kivo_ui_Screen__ref boardScreen;
  kivo_ui_Composite__ref content;
  social_LeaderboardView__ref view;
  social_LeaderboardModel__ref model;
};
