#pragma once
// A row of a global or Facebook leaderboard, or of the Facebook friends list.

#include "runtime/Runtime.h"

KV_REF(social_LeaderboardEntry);

class social_LeaderboardEntry : public lang_Object {
  KV_CLASS(social_LeaderboardEntry, lang_Object)

 public:
  lang_String__ref id;  // Facebook rows only
  lang_String__ref name;
  int32_t age = 0;  // seconds
  // Global rows: the server's rank (-1 when missing); Facebook rows: the position, from 0.
  int32_t rank = 0;
  int32_t score = 0;
  bool isPlayer = false;
};
