// The game's sound datum: its record, the sound it makes from the effect list, and the replay
// guard by application frame.

#include <climits>

#include "PlayFixture.h"
#include "framework/assets/Assets.h"
#include "framework/core/Application.h"
#include "game/play/SoundEffect.h"

namespace {

using kv_test::PlayFixture;

// Follows a sound datum from its record to the calls it makes on the sound it holds. LoggedSound
// writes those calls into this shared list, which must be emptied between runs. The datum's play
// compares currentFrame with lastFrame to decide whether to make them.
std::vector<std::string> events;

struct LoggedSound : kivo_Sound {
  explicit LoggedSound(std::string n) : name(std::move(n)) {}
  void play() override { events.push_back("play " + name); }
  void stop() override { events.push_back("stop " + name); }
  std::string name;
};

class SoundDatumTest : public PlayFixture {
 protected:
  void SetUp() override {
    PlayFixture::SetUp();
    events.clear();
    // Two entries per effect: soundIndex 1 picks the third entry, tap.ogg.
    kivo_util_Assets::effectNames = Array<lang_String__ref>::of(
        {lang_String::fromUtf8("hit.ogg"), lang_String::fromUtf8("hit"), lang_String::fromUtf8("tap.ogg"),
         lang_String::fromUtf8("tap")});
    kivo_util_Assets::soundMaker = [](bool, lang_String* name) -> kivo_Sound__ref { return new LoggedSound(name->toUtf8()); };
  }
  void TearDown() override {
    kivo_util_Assets::soundMaker = savedMaker;
    // The frame counter is static, so it is set back for the tests that follow.
    kivo_Application::currentFrame = 0;
    PlayFixture::TearDown();
  }
  kivo_util_Assets::SoundMaker savedMaker = kivo_util_Assets::soundMaker;
};

TEST_F(SoundDatumTest, TheRecordNamesAnEffectOfTheListAndItsVolume) {
  loadDatums("tap: {class: SoundEffect, index: 0, soundIndex: 1, volume: 40}\n");
  Ref<velmarch_SoundEffect> s = datum<velmarch_SoundEffect>(0);
  EXPECT_EQ(s->soundIndex, 1);
  EXPECT_EQ(s->volume, 40);
  ASSERT_NE(s->sound, nullptr);
  EXPECT_EQ(dynamic_cast<LoggedSound*>(s->sound.get())->name, "tap.ogg");
  EXPECT_EQ(s->sound->getVolume(), 40);
  EXPECT_EQ(s->lastFrame, 0);
}

TEST_F(SoundDatumTest, ASoundStartsAtMostOnceInAnyFourApplicationFrames) {
  // A request starts the sound when it is 4 or more frames from lastFrame in either direction, and
  // a refused one leaves lastFrame alone: 10 starts, 11 to 13 do not, 14 does. From 100, 97 is 3
  // away and 96 is 4. From INT_MAX - 1, INT_MIN + 1 is 3 away and INT_MIN + 2 is 4.
  struct {
    int32_t first;  // lastFrame before the requests
    std::vector<int32_t> requests;
    std::vector<int32_t> started;
  } rows[] = {
      {0, {10, 11, 12, 13, 14}, {10, 14}},
      {0, {0, 1, 2, 3, 4, 5}, {4}},  // lastFrame starts at 0
      {0, {3}, {}},
      {100, {97, 96, 99, 100}, {96, 100}},  // frames going back count too
      {INT_MAX - 1, {INT_MAX, INT_MIN + 1, INT_MIN + 2, INT_MIN + 3}, {INT_MIN + 2}},  // differences wrap
  };
  for (const auto& r : rows) {
    Ref<velmarch_SoundEffect> s = new velmarch_SoundEffect();
    s->sound = new LoggedSound("x");
    s->lastFrame = r.first;
    std::vector<std::string> expected;
    for (int32_t f : r.requests) {
      kivo_Application::currentFrame = f;
      s->play();
    }
    // The log holds no frames, so it proves the number of starts and that stop comes before play;
    // lastFrame proves the last start.
    for (size_t i = 0; i < r.started.size(); ++i) expected.insert(expected.end(), {"stop x", "play x"});
    EXPECT_EQ(events, expected) << "from " << r.first;
    if (!r.started.empty()) {
      EXPECT_EQ(s->lastFrame, r.started.back());
    }
    events.clear();
  }
}

}  // namespace
