#include "social/GlobalLeaderboard.h"

social_GlobalLeaderboard__ref social_GlobalLeaderboard::instance;

social_GlobalLeaderboard::social_GlobalLeaderboard() : velmarch_PlainScreen(lang_String::literal(u"Leaderboard")) {}

social_GlobalLeaderboard* social_GlobalLeaderboard::getInstance() {
  if (!instance) instance = new social_GlobalLeaderboard();
  return instance.get();
}
