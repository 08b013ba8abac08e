#pragma once
// The story map (data class 20, datum 130): regions won in order, the best result of each in
// percent, and their total, which goes to leaderboard 0. It keeps the story's part of the saved
// progress.

#include "framework/util/ByteArrayBuffer.h"
#include "game/screens/World.h"

KV_REF(velmarch_Story);

class velmarch_Story : public velmarch_World {
  KV_CLASS(velmarch_Story, velmarch_World)

 public:
  static constexpr int32_t CLASS_ID = 20;
  static constexpr int32_t DATUM = 130;
  // The saved progress is one signed byte.
  static constexpr int32_t MAX_REGIONS = 127;

  // The map strip's asset numbers, then the regions: (x, y, stage datum) each, in the
  // 1920 x 480 design space, turned into map pixels.
  void read(kivo_Resource* reader) override;

  // progress (one byte), then the results (a short array): 3 + 2 x regions bytes.
  void writeState(kivo_util_ByteArrayBuffer* out);
  // Version 0 and 1 blocks hold only the progress: the regions won count 50 each. A short
  // block throws from the buffer; the caller resets the story.
  void readState(int32_t version, kivo_util_ByteArrayBuffer* in);
  // Progress 0, every result 0.
  void reset();
  // A won stage of the story: acts only for the selected region's level. Returns whether the
  // region's best result rose (the total is then recomputed and reported).
  bool stageWon(kivo_Datum* level, int32_t counted, int32_t occupied);
  // Sum of (i + 1) x 10 x scores[i] over the leading run of results above 0.
  int32_t computeTotal() const;

  // The map's, then the story total centred at the top.
  void draw() override;
  // The map's, then the selected region's result for the panel.
  void showBriefing() override;
  // The map's, then the total and result texts.
  void layout() override;
  // The map's, then the region's result above the panel on the briefing's first page, when
  // it is above 50 (a 50 only marks a region won in an old save).
  void drawMessagePanel() override;
  // value + '%' into the result text.
  void setScoreText(int32_t value);
  // The localised total label, a line break and the total, lines centred.
  void setTotalText(int32_t value);

  static int32_t toMapX(int32_t x) { return x * 4096 / 1920; }
  static int32_t toMapY(int32_t y) { return 1024 - (480 - y) * 1024 / 480; }

  // Where a new total is reported (leaderboard 0); set by the social service, nothing until then.
  using ScoreReporter = void (*)(int32_t board, int32_t score);
  static ScoreReporter reportScore;

  static velmarch_Story__ref instance;

  ArrayRef<int16_t> scores;
  int32_t total = 0;
  kivo_TextGeometry__ref scoreText;
  kivo_TextGeometry__ref totalText;
};
