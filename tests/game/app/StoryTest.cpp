// The story's record, its block of the saved progress, a won stage and the total.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "framework/core/DatumManager.h"
#include "game/app/Main.h"
#include "game/screens/Story.h"
#include "support/Expect.h"
#include "support/TempAssets.h"
#include "tools/compiler/Compiler.h"

namespace {

// Copies the array's elements into a vector, so that EXPECT_EQ compares contents and prints them
// on a mismatch. The reference must not be null.
std::vector<int16_t> values(const ArrayRef<int16_t>& a) { return {a->data, a->data + a->length}; }

// Builds a story by hand with nothing set but its results and progress. One score stands for one
// region, so the length of scores is the region count the tests below work with.
Ref<velmarch_Story> storyOf(std::vector<int16_t> scores, int32_t progress) {
  Ref<velmarch_Story> s = new velmarch_Story();
  s->scores = Array<int16_t>::make(static_cast<int32_t>(scores.size()));
  for (size_t i = 0; i < scores.size(); ++i) (*s->scores)[static_cast<int32_t>(i)] = scores[i];
  s->progress = progress;
  return s;
}

// Takes ints so that rows can write bytes such as 0xFF without a narrowing error; the cast turns
// 0xFF into -1, which is how a negative progress gets into the buffer.
Ref<kivo_util_ByteArrayBuffer> bufferOf(std::vector<int> bytes) {
  ArrayRef<int8_t> a = Array<int8_t>::make(static_cast<int32_t>(bytes.size()));
  for (size_t i = 0; i < bytes.size(); ++i) (*a)[static_cast<int32_t>(i)] = static_cast<int8_t>(bytes[i]);
  Ref<kivo_util_ByteArrayBuffer> b = new kivo_util_ByteArrayBuffer();
  b->setData(a.get(), 0, a->length);
  return b;
}

// Runs the whole path from YAML text through the compiler and the asset directory to the loaded
// datum. The indices in the text are the keys: the story is fetched as 130, and its regions name
// the stage as 4.
TEST(StoryRecord, RegionsComeInMapPixelsWithTheirStages) {
  kv_test::TempAssets assets;
  std::vector<std::string> errors;
  contentc::Content content = contentc::parseContent(
      {{"pack.yaml", "filler: {class: Curve, type: step, keys: [[0, 0], [1, 0]]}\n"},
       {"datums/a.yaml",
        "card: {class: Card, name: Scout, type: 0, health: 2, attack: 1, arrows: [n], sprites: [0, 0]}\n"
        "deck: {class: Deck, entries: [[card, 9]]}\n"
        "ai: {class: AIStrategy}\n"
        "stage: {class: Level, index: 4, width: 1, height: 1, playerStrategy: ai, opponentStrategy: ai,"
        " playerDeck: deck, opponentDeck: deck, layout: [[0]]}\n"
        "story: {class: Story, index: 130, mapImages: [3, 4],"
        " regions: [[0, 480, stage], [1919, 0, stage], [-7, 481, stage], [480, 241, stage], [1, 479, stage]]}\n"}},
      errors);
  std::optional<contentc::Output> out = contentc::compile(content, contentc::Schema::standard(), errors);
  for (const std::string& e : errors) ADD_FAILURE() << e;
  ASSERT_TRUE(out);
  for (const auto& [name, bytes] : out->assets) assets.put(name, bytes);
  Ref<velmarch_Main> app = new velmarch_Main();
  kivo_DatumManager::load(lang_String::fromUtf8("resources").get());
  Ref<velmarch_Story> story = kv_cast<velmarch_Story>(kivo_Datum::get(130));
  ASSERT_NE(story, nullptr);
  EXPECT_EQ(values(story->mapImageIds), (std::vector<int16_t>{3, 4}));
  // x' = x * 4096 / 1920, y' = 1024 - (480 - y) * 1024 / 480, both cut toward zero.
  EXPECT_EQ(values(story->regionX), (std::vector<int16_t>{0, 4093, -14, 1024, 2}));
  // The quotient is cut before the subtraction. For y = 241, 239 * 1024 / 480 = 509.87 becomes 509
  // and gives 515, where cutting the final 514.13 would give 514. A y of 481 lies below the map
  // and gives 1024 + 2 = 1026.
  EXPECT_EQ(values(story->regionY), (std::vector<int16_t>{1024, 0, 1026, 515, 1022}));
  // Round brackets matter here: five copies of 4, where braces would make the two elements 5 and
  // 4.
  EXPECT_EQ(values(story->regionStage), (std::vector<int16_t>(5, 4)));
  EXPECT_EQ(values(story->scores), (std::vector<int16_t>(5, 0)));
  // The table is static and would otherwise stay loaded for the tests that run after this one.
  kivo_Datum::table = nullptr;
}

// Versions 0 and 1 hold a single progress byte, and each region below it is credited with 50.
// Versions 2 and 3 add a big-endian 16-bit count and that many 16-bit results: 2, 0 5, 0 1 ...
// reads as progress 2 and five results, of which four regions keep four.
TEST(StoryState, TheSavedBlockReadsEveryVersion) {
  struct {
    const char* what;
    int32_t version;
    std::vector<int> bytes;
    int32_t regions;
    int32_t progress;
    std::vector<int16_t> scores;
  } rows[] = {
      {"v0", 0, {3}, 4, 3, {50, 50, 50, 7}},
      {"v1", 1, {3}, 4, 3, {50, 50, 50, 7}},
      {"more saved than regions", 2, {2, 0, 5, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5}, 4, 2, {1, 2, 3, 4}},
      {"fewer saved than regions", 3, {1, 0, 2, 0, 9, 0, 8}, 4, 1, {9, 8, 7, 7}},
      {"progress below 0", 3, {0xFF, 0, 0}, 4, 0, {7, 7, 7, 7}},
      {"progress past the regions", 1, {100}, 4, 4, {50, 50, 50, 50}},
  };
  for (const auto& r : rows) {
    // Results start at 7, so a 7 in the expected list marks a region that the block left alone.
    Ref<velmarch_Story> s = storyOf(std::vector<int16_t>(static_cast<size_t>(r.regions), 7), 0);
    s->readState(r.version, bufferOf(r.bytes).get());
    EXPECT_EQ(s->progress, r.progress) << r.what;
    EXPECT_EQ(values(s->scores), r.scores) << r.what;
  }
  Ref<velmarch_Story> s = storyOf({0, 0, 0}, 0);
  // The count promises three results but one byte follows, so the read must throw instead of
  // filling in values.
  KV_EXPECT_THROW(s->readState(3, bufferOf({2, 0, 3, 0}).get()), lang_RuntimeException);

  Ref<velmarch_Story> v01 = storyOf({0, 0, 0, 0}, 0);
  v01->readState(1, bufferOf({3}).get());
  // Region i weighs 10 * (i + 1): 50 * 10 + 50 * 20 + 50 * 30 = 3000.
  EXPECT_EQ(v01->computeTotal(), 3000);
}

TEST(StoryState, AWonStageRaisesProgressAndTheBestResultOnlyForTheSelectedLevel) {
  std::vector<std::pair<int32_t, int32_t>> reported;
  // The callback captures nothing, so it reaches the local vector through this static pointer.
  static std::vector<std::pair<int32_t, int32_t>>* sink;
  sink = &reported;
  velmarch_Story::reportScore = [](int32_t board, int32_t score) { sink->push_back({board, score}); };
  Ref<velmarch_Story> s = storyOf({80, 60, 0, 90, 0, 0}, 5);
  // The sum stops at the first region without a result: 80 * 10 + 60 * 20 = 2000, and the 90
  // behind the gap at region 2 does not count yet.
  EXPECT_EQ(s->computeTotal(), 2000);
  Ref<velmarch_Level> level = new velmarch_Level(), other = new velmarch_Level();
  s->selectedRegion = 2;
  s->selectedStage = level;
  EXPECT_FALSE(s->stageWon(other.get(), 10, 10));
  EXPECT_EQ(values(s->scores)[2], 0);
  // 7 of 10 is stored as 70 percent. Progress stays at 5 because region 2 lies below it, and
  // filling the gap lets region 3 count, so the total becomes 7700.
  EXPECT_TRUE(s->stageWon(level.get(), 7, 10));
  EXPECT_EQ(s->progress, 5);
  EXPECT_EQ(values(s->scores)[2], 70);
  EXPECT_EQ(s->total, 80 * 10 + 60 * 20 + 70 * 30 + 90 * 40);
  EXPECT_FALSE(s->stageWon(level.get(), 7, 10));
  // A best possible score of 0 must neither divide by zero nor count as an improvement.
  EXPECT_FALSE(s->stageWon(level.get(), 1, 0));
  EXPECT_EQ(reported, (std::vector<std::pair<int32_t, int32_t>>{{0, s->total}}));
  s->selectedRegion = 5;
  // Region 5 is the one progress points at, so winning it moves progress on to 6.
  EXPECT_TRUE(s->stageWon(level.get(), 1, 1));
  EXPECT_EQ(s->progress, 6);
  // The sink points at a local vector that dies with this test, so the callback must not outlive
  // it.
  velmarch_Story::reportScore = nullptr;
}

}  // namespace
