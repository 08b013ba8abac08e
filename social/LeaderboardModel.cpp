/*
 * Builds the starting model for a leaderboard screen from the mode and scope tables of the social
 * screens, with localised labels, fonts and colours.
 */
#include "social/LeaderboardModel.h"

#include "framework/core/Base.h"
#include "framework/text/FontManager.h"
#include "social/SocialActivity.h"

namespace {

ArrayRef<lang_String__ref> localizedCopy(const ArrayRef<lang_String__ref>& keys) {
  if (!keys) return nullptr;
  // The new array holds the same string references, so localizeText gets an array of its own to
  // work on.
  ArrayRef<lang_String__ref> copy = Array<lang_String__ref>::make(keys->length);
  for (int32_t i = 0; i < keys->length; ++i) (*copy)[i] = (*keys)[i];
  return kivo_Base::localizeText(copy);
}

}  // namespace

social_LeaderboardModel__ref social_LeaderboardModel::standard() {
  social_LeaderboardModel__ref m = new social_LeaderboardModel();
  m->modes = social_SocialActivity::LEADERBOARD_MODE_ENUM;
  m->modeLabels = localizedCopy(social_SocialActivity::LEADERBOARD_MODE_LABEL);
  m->scopes = social_SocialActivity::LEADERBOARD_SCOPE_ENUM;
  m->scopeLabels = localizedCopy(social_SocialActivity::LEADERBOARD_SCOPE_LABEL);
  m->rowFont = kivo_FontManager::getFont(ROW_FONT);
  m->headerFont = kivo_FontManager::getFont(HEADER_FONT);
  m->playerColour = PLAYER_COLOR;
  m->selectedColour = SELECTED_COLOR;
  m->rowColour = ROW_COLOR;
  m->unselectedColour = UNSELECTED_COLOR;
  // Both lists must be short: one mode with three scopes keeps HEADER_FONT, while one mode with
  // one scope takes PLAIN_HEADER_FONT.
  if (social_SocialActivity::LEADERBOARD_MODE_LABEL->length < 2 &&
      social_SocialActivity::LEADERBOARD_SCOPE_LABEL->length < 2) {
    m->headerFont = kivo_FontManager::getFont(PLAIN_HEADER_FONT);
  }
  return m;
}
