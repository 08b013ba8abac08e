#pragma once
// A prepared Facebook post (data class 14), shown and, on confirmation, published through the
// social service. Each entry builds the screen anew from the record, which is never changed
// by showing it: the Facebook names are put into copies, so a later account shows its own.
//
// What is sent is what is shown. The record's six texts and the screen's message map onto the
// service's post operation as follows (each sent only when set):
//
//   message  the message (set by the opener)        -> message
//   text 1   the title, shown as "<Facebook name><JOIN>text 1" -> name, as shown
//   text 2   the link address                       -> link
//   text 3   the picture address                    -> picture
//   text 4   the caption, PLACEHOLDER -> alt name   -> caption (text4), as shown
//   text 5   the description, likewise              -> description (text5), as shown
//   text 6   the seventh post text                  -> text7, unless the record has pairs
//   pairs    properties: per pair OPEN name MIDDLE value CLOSE -> text7
//
// The compiler refuses a record with both a sixth text and pairs. The post goes to `target`:
// the player's own feed (null) unless the opener sets a friend's numeric id; every opener sets
// it. After a post the screen goes back to its opener; a failure message hides on a tap, so the
// player may post again or go back.

#include "social/SocialActivity.h"

KV_REF(social_FacebookPost);

class social_FacebookPost : public social_SocialActivity {
  KV_CLASS(social_FacebookPost, social_SocialActivity)

 public:
  static constexpr int32_t CLASS_ID = 14;
  // The post screen of the friends list, and the progress post's texts and screen.
  static constexpr int32_t FRIEND_POST = 0;
  static constexpr int32_t PROGRESS_PICTURES = 168;
  static constexpr int32_t PROGRESS_POST = 169;
  static constexpr int32_t PROGRESS_MESSAGES = 170;
  static constexpr int32_t POST = 1;
  static constexpr int32_t BACK = 2;
  static constexpr int32_t TITLE_COLOR = static_cast<int32_t>(0xFFFF5200u);
  static constexpr int32_t TEXT_COLOR = -1;
  static constexpr int32_t TEXT_COUNT = 6;
  static const lang_String__ref JOIN;
  static const lang_String__ref PLACEHOLDER;
  static const lang_String__ref OWN_FEED;
  static const lang_String__ref PROGRESS_LINK;
  static const lang_String__ref OPEN, MIDDLE, CLOSE;

  // Six texts (empty = none), a 16-bit pair count, then name and value per pair.
  void read(kivo_Resource* reader) override;
  // A new screen on every entry; listens to the service.
  void onEnter() override;
  void onLeave() override;
  // Only the shared layout data; the screen is built on entry.
  void buildLayout() override;
  void buildContent(kivo_ui_Screen* screen, kivo_ui_Composite* body) override;
  void buildOverlay(kivo_ui_Screen* screen, kivo_ui_Composite* parent) override;
  void handleEvent(int32_t code, lang_Object* source, lang_Object* argument) override;

  // Text i (1 to 6) of the record.
  lang_String* text(int32_t i) const { return (*texts)[i - 1].get(); }
  // The title, caption and description: the texts a player reads.
  static bool isReadText(int32_t i) noexcept { return i == 1 || i == 4 || i == 5; }
  void setText(int32_t i, const lang_String__ref& value) { (*texts)[i - 1] = value; }
  // The shown title, caption and description for the service's current names.
  lang_String__ref shownTitle() const;
  lang_String__ref shownText(int32_t i) const;
  // Sends what is shown to `target` (the own feed when null).
  void post();

  // Object 169 filled with a random message of 170, the picture of the story progress from
  // 168 (when that entry is a web address) and the game's link, aimed at the player's own
  // feed; null when the data has no post.
  static social_FacebookPost* createProgressPost();
  // Object 0 aimed at a friend; null when there is none.
  static social_FacebookPost* friendPost(const lang_String__ref& friendId);

  lang_String__ref message;
  ArrayRef<lang_String__ref> texts = Array<lang_String__ref>::make(TEXT_COUNT);
  lang_String__ref properties;
  lang_String__ref target;
  bool posting = false;
  static kivo_ui_LayoutData__ref textLayoutData;
};
