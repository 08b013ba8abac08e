#pragma once
// The game's news. refresh() (the title calls it) asks the service for the news at most once a
// day; a list whose newest entry was not seen yet is kept and announced with EVENT_UPDATED
// (data: the entries, newest first). A list that arrives while the screen is open waits for its
// next entry, so the rows shown and the picture loader keep the list they were made for. Opening
// the screen loads the entries' pictures one after another through the image cache (a picture
// that fails is left out), then shows a scrolling list of icon, title, text and age; rows with
// a link open it. Pictures and links are taken only as http or https addresses.

#include "framework/net/image/ImageCache.h"
#include "framework/ui/StackLayout.h"
#include "social/SocialActivity.h"
#include "social/service/NewsEntry.h"

KV_REF(social_News);

class social_News : public social_SocialActivity {
  KV_CLASS(social_News, social_SocialActivity)

 public:
  static constexpr int32_t EVENT_UPDATED = 1;
  static constexpr int32_t KIND_BACK = 1;
  static constexpr int32_t KIND_LINK = 2;
  static constexpr int64_t CHECK_INTERVAL_MS = 86400000;
  enum State { IDLE = 0, WAITING = 2, SHOWN = 3 };
  static constexpr int32_t TITLE_COLOR = static_cast<int32_t>(0xFFFF5200u);
  static constexpr int32_t LINK_MARKER_COLOR = static_cast<int32_t>(0xFFFFD800u);
  static constexpr int32_t AGE_COLOR = static_cast<int32_t>(0xFFAFABA2u);
  static constexpr int32_t RULER_COLOR = static_cast<int32_t>(0x80808080u);

  // The singleton's daily check.
  static void refresh();
  // Back for an id of kind 1 (the profile's corner button shares the rule).
  static void backOnKindOne(velmarch_MenuActivity* screen, int32_t id);

  void checkForNews();
  void onEnter() override;
  void onLeave() override;
  void buildLayout() override;
  // Stops listening to the picture loader too.
  void dropTree() override;
  void buildContent(kivo_ui_Screen* screen, kivo_ui_Composite* content) override;
  void buildOverlay(kivo_ui_Screen* screen, kivo_ui_Composite* parent) override;
  void handleEvent(int32_t code, lang_Object* source, lang_Object* argument) override;
  void openLink(int32_t id);
  // Loads the next missing picture, or shows the list when none is left (waiting state only).
  void continueLoading();

  static social_News* getInstance();
  static social_News__ref instance;

  kivo_net_ImageCache__ref imageCache;
  kivo_ui_Composite__ref content;
  int32_t state = IDLE;
  int32_t imageIndex = 0;
  ArrayRef<social_NewsEntry__ref> entries;
  int64_t lastCheck = 0;
  // Between a check and its answer.
  bool listening = false;
  // Between entering the screen and leaving it; a list received meanwhile is kept in pending.
  bool open = false;
  ArrayRef<social_NewsEntry__ref> pending;

 private:
  void onServiceEvent(int32_t code, lang_Object* data);
  void onImageEvent(int32_t code, lang_Object* data);
  void stopListening();
  // The list becomes the one the screen loads and shows.
  void adopt(const ArrayRef<social_NewsEntry__ref>& list);
  void initStyles();
  void rebuild();
  void buildList(kivo_ui_Composite* parent);
  void buildRow(kivo_ui_Composite* scroll, social_NewsEntry* entry, int32_t width, int64_t now);
  void finishLoading();

  // The picture address the loader waits for, and whether its answer came inside the request.
  lang_String__ref waitingFor;
  bool answered = false;
  bool loading = false;

  kivo_Font__ref font;
  kivo_ui_StackLayout__ref rowLayout;
  kivo_ui_LayoutData__ref rowLayoutData;
  kivo_ui_LayoutData__ref iconLayoutData;
  kivo_ui_LayoutData__ref bodyLayoutData;
  kivo_ui_LayoutData__ref titleLayoutData;
};
