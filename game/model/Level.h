#pragma once
// One stage: the field's shape and pre-placed units, both sides' decks and strategies, who moves
// first, what it takes to win, the texts around it and how the play screen frames it. Play never
// changes it; the map screens set regionIndex and hintEnabled, and duels replace both decks.

#include "framework/core/Datum.h"
#include "game/model/AIStrategy.h"
#include "game/model/Deck.h"

KV_REF(velmarch_Level);

class velmarch_Level : public kivo_Datum {
  KV_CLASS(velmarch_Level, kivo_Datum)

 public:
  static constexpr int32_t CLASS_ID = 21;
  // Modes; any other value is a duel against the computer.
  static constexpr int32_t MODE_DUEL = 0;
  static constexpr int32_t MODE_STORY = 1;
  static constexpr int32_t MODE_TUTORIAL = 2;
  static constexpr int32_t MODE_TWO_PLAYERS = 3;
  // Layout codes: a hole, an empty cell; any code k >= 2 is catalogue card k / 2 - 1 for side k & 1.
  static constexpr int32_t HOLE = -1;
  static constexpr int32_t EMPTY = 0;

  // Texts are localised as they are read; the stored offsets are doubled. Throws
  // lang_IllegalArgumentException when a strategy or deck reference is not of its class.
  void read(kivo_Resource* reader) override;

  int32_t regionIndex = 0;  // set by the world map; not in the data
  lang_String__ref title;
  ArrayRef<lang_String__ref> briefing;
  int32_t mode = 0;
  int32_t boardOffsetX = 0;
  int32_t boardOffsetY = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t background = 0;
  velmarch_AIStrategy__ref playerStrategy;    // for hints while side 0 moves
  velmarch_AIStrategy__ref opponentStrategy;  // side 1, the computer
  velmarch_Deck__ref playerDeck;
  velmarch_Deck__ref opponentDeck;
  int32_t firstSide = 0;
  int32_t winPercent = 0;
  ArrayRef<int16_t> keyCards;    // datum ids of cards that must not stand on side 1 at the end
  ArrayRef<int16_t> extraCards;  // kept; nothing reads it
  ArrayRef<lang_String__ref> victoryText;
  ArrayRef<lang_String__ref> defeatText;
  ArrayRef<lang_String__ref> introText;
  ArrayRef<int8_t> layout;  // one code per cell, row by row
  bool hintEnabled = true;  // not in the data
};
