#pragma once
// The about page (data class 11): a heading, paragraphs and links that open outside the game.
// Reached from the title; back returns there.

#include "framework/core/Resource.h"
#include "social/SocialActivity.h"

KV_REF(social_About);

class social_About : public social_SocialActivity {
  KV_CLASS(social_About, social_SocialActivity)

 public:
  static constexpr int32_t CLASS_ID = 11;
  // Widget kinds: the corner back button, and link i (id i * 256 + KIND_LINK).
  static constexpr int32_t KIND_BACK = 1;
  static constexpr int32_t KIND_LINK = 2;
  // Light inks, readable on the menu's green.
  static constexpr int32_t HEADING_COLOR = static_cast<int32_t>(0xFFFFEFA8u);
  static constexpr int32_t PARAGRAPH_COLOR = static_cast<int32_t>(0xFFF8F8F8u);
  static constexpr int32_t LINK_COLOR = -1;

  // The About heading; the page itself comes from the data file.
  void read(kivo_Resource* reader) override;
  void buildContent(kivo_ui_Screen* screen, kivo_ui_Composite* content) override;
  void buildOverlay(kivo_ui_Screen* screen, kivo_ui_Composite* parent) override;
  void handleEvent(int32_t code, lang_Object* source, lang_Object* argument) override;

  // The page read last from the data file; without one, a page with the heading only.
  static social_About* getInstance();
  static social_About__ref instance;

  lang_String__ref heading;
  ArrayRef<lang_String__ref> paragraphs;
  ArrayRef<lang_String__ref> linkLabels;
  ArrayRef<lang_String__ref> linkTargets;

 protected:
  // The page's record: localised paragraphs, a 16-bit link count, then per link its localised
  // label and its target. A negative count is a damaged record.
  void readPage(kivo_Resource* reader);
  // Opens link `index` (the navigator takes only web links); nothing outside the list.
  void openLink(int32_t index);
  // Back and links; false for any other kind.
  bool handlePageEvent(int32_t id);
};
