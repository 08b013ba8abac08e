#pragma once
// What one leaderboard screen shows: the last page of rows with its mode and scope, the modes and
// scopes to pick from with their labels, and the fonts and colours of the view. No behaviour.

#include "framework/text/Font.h"
#include "runtime/Runtime.h"
#include "social/service/LeaderboardEntry.h"

KV_REF(social_LeaderboardModel);

class social_LeaderboardModel : public lang_Object {
  KV_CLASS(social_LeaderboardModel, lang_Object)

 public:
  static constexpr int32_t ROW_FONT = 6;
  static constexpr int32_t HEADER_FONT = 6;
  // The header's font when there is nothing to choose (fewer than two modes and two scopes).
  static constexpr int32_t PLAIN_HEADER_FONT = 3;
  static constexpr int32_t PLAYER_COLOR = static_cast<int32_t>(0xFF5CFF5Cu);
  static constexpr int32_t ROW_COLOR = -1;
  static constexpr int32_t SELECTED_COLOR = -1;
  static constexpr int32_t UNSELECTED_COLOR = static_cast<int32_t>(0xFFBBBBBBu);

  // The leaderboards' model: the social screens' modes and scopes, the labels localised (copies,
  // so the shared label arrays keep their keys), the standard fonts and colours, no page yet.
  static social_LeaderboardModel__ref standard();

  ArrayRef<int32_t> modes;
  ArrayRef<lang_String__ref> modeLabels;
  ArrayRef<int32_t> scopes;
  ArrayRef<lang_String__ref> scopeLabels;
  kivo_Font__ref rowFont;
  kivo_Font__ref headerFont;
  int32_t playerColour = 0;
  int32_t rowColour = 0;
  int32_t selectedColour = 0;
  int32_t unselectedColour = 0;
  int32_t mode = 0;
  int32_t scope = 0;
  // Null until the first page.
  ArrayRef<social_LeaderboardEntry__ref> entries;
};
