#pragma once
// Builds a leaderboard model into widgets: a header with the mode and scope pickers, then a
// scroll of rows (rank from 1, name, score), each followed by a ruler. A tap on a picker is
// fired to the view's listeners as code KIND_MODE or KIND_SCOPE with the value as a lang_Integer.

#include "framework/core/EventSource.h"
#include "framework/ui/Composite.h"
#include "framework/ui/LayoutData.h"
#include "framework/ui/StackLayout.h"
#include "framework/ui/TextWidget.h"
#include "social/LeaderboardModel.h"

KV_REF(social_LeaderboardView);

class social_LeaderboardView : public kivo_EventSource {
  KV_CLASS(social_LeaderboardView, kivo_EventSource)

 public:
  static constexpr int32_t KIND_MODE = 1;
  static constexpr int32_t KIND_SCOPE = 2;
  static constexpr int32_t RULER_COLOR = static_cast<int32_t>(0x80808080u);
  // Pixels added to the header font's line height.
  static constexpr int32_t HEADER_EXTRA = 28;
  // The widest rank the rank column is sized for.
  static const lang_String__ref RANK_SAMPLE;

  // Keeps the model; the first call also makes the row styles (the rank column is measured in
  // the model's row font then).
  void setModel(const social_LeaderboardModel__ref& m);
  // Fills content, which the caller emptied, from the model.
  void build(kivo_ui_Composite* content);
  // A picker tapped: its id's kind and value go to the listeners.
  void handleEvent(int32_t code, lang_Object* source, lang_Object* argument) override;

  static kivo_ui_TextWidget__ref addText(kivo_ui_Composite* container, lang_String* text, const kivo_Font__ref& font,
                                         int32_t colour, const kivo_ui_LayoutData__ref& layoutData);
  kivo_ui_TextWidget__ref addPicker(kivo_ui_Composite* container, int32_t kind, int32_t value, lang_String* label,
                                    const kivo_Font__ref& font, int32_t colour, const kivo_ui_LayoutData__ref& layoutData);

  kivo_ui_StackLayout__ref rowLayout;
  kivo_ui_LayoutData__ref rowLayoutData;
  kivo_ui_LayoutData__ref rankLayoutData;
  kivo_ui_LayoutData__ref nameLayoutData;
  kivo_ui_LayoutData__ref scoreLayoutData;
  kivo_ui_StackLayout__ref nameLayout;
  social_LeaderboardModel__ref model;

 private:
  kivo_ui_Composite__ref buildHeader();
  void addGroup(kivo_ui_Composite* header, int32_t kind, Array<int32_t>* values, Array<lang_String__ref>* labels,
                int32_t current, int32_t alignment, const kivo_ui_StackLayout__ref& layout);
  void addRow(kivo_ui_Composite* scroll, social_LeaderboardEntry* entry);
};
