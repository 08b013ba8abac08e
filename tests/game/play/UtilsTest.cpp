// The game's helpers: the rectangle test's edges, sounds by datum number through the replay
// guard, the message table's record and pick, and the option flags of the application's face.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayFixture.h"
#include "framework/core/Application.h"
#include "game/play/GameShell.h"
#include "game/play/Messages.h"
#include "game/play/SoundEffect.h"
#include "game/play/Utils.h"

namespace {

// Tests static helpers that work on shared state: the datum table, the application's frame counter
// and the shell's flags. The sound tests fill a table by hand, without canvas or assets, and read
// from this list which numbers were started. The message tests go through compiled datums instead.
// Whatever a test changes in the static state is put back afterwards.
std::vector<std::string> played;

// stop is silent because a sound datum stops its sound before playing it, and just the starts are
// counted.
struct CountedSound : kivo_Sound {
  explicit CountedSound(std::string n) : name(std::move(n)) {}
  void play() override { played.push_back(name); }
  void stop() override {}
  std::string name;
};

TEST(GameUtils, PointInRectIsInclusiveLeftAndTopOnly) {
  // The rectangle is 30 wide and 50 high from (10, 20), so it holds x 10 to 39 and y 20 to 69. One
  // of no size does not hold even its own corner.
  struct {
    int32_t px, py;
    bool inside;
  } rows[] = {{10, 20, true}, {39, 69, true}, {40, 20, false}, {10, 70, false},
              {9, 20, false},  {10, 19, false}, {25, 45, true}, {39, 70, false}};
  for (const auto& r : rows) {
    EXPECT_EQ(velmarch_Utils::pointInRect(r.px, r.py, 10, 20, 30, 50), r.inside) << r.px << "," << r.py;
  }
  EXPECT_FALSE(velmarch_Utils::pointInRect(0, 0, 0, 0, 0, 0));
}

class SoundsByNumber : public ::testing::Test {
 protected:
  void SetUp() override {
    played.clear();
    // The click sound is number 174, so the table needs 175 slots; those not filled below stay
    // null.
    ArrayRef<kivo_Datum__ref> table = Array<kivo_Datum__ref>::make(velmarch_Utils::CLICK_SOUND + 1);
    for (int32_t i : {5, 6, 7, velmarch_Utils::CLICK_SOUND}) {
      Ref<velmarch_SoundEffect> s = new velmarch_SoundEffect();
      s->sound = new CountedSound(std::to_string(i));
      // Far enough back for a request at frame 0 to get past the replay guard.
      s->lastFrame = -100;
      (*table)[i] = s;
    }
    (*table)[8] = new velmarch_Messages();
    kivo_Datum::table = table;
  }
  void TearDown() override {
    kivo_Datum::table = nullptr;
    kivo_Application::currentFrame = 0;
  }
};

TEST_F(SoundsByNumber, TwoClicksInOneFramePlayOnce) {
  kivo_Application::currentFrame = 10;
  velmarch_Utils::playClickSound();
  velmarch_Utils::playSound(velmarch_Utils::CLICK_SOUND);
  EXPECT_EQ(played, std::vector<std::string>{"174"});
  kivo_Application::currentFrame = 20;
  velmarch_Utils::playClickSound();
  EXPECT_EQ(played.size(), 2u);
}

TEST_F(SoundsByNumber, ARandomSoundOfOneIsTheBaseAndOthersStayInRange) {
  for (int f = 0; f < 5; ++f) {
    // Steps of 100 frames clear the guard, so a missing entry would mean a call that played
    // nothing.
    kivo_Application::currentFrame = 100 * f;
    velmarch_Utils::playRandomSound(6, 1);
  }
  EXPECT_EQ(played, std::vector<std::string>(5, "6"));
  played.clear();
  for (int f = 0; f < 40; ++f) {
    kivo_Application::currentFrame = 1000 + 100 * f;
    velmarch_Utils::playRandomSound(5, 3);
  }
  for (const std::string& p : played) EXPECT_TRUE(p == "5" || p == "6" || p == "7") << p;
  EXPECT_EQ(played.size(), 40u);
}

TEST_F(SoundsByNumber, WhatIsNoSoundPlaysNothing) {
  // 8 is a datum of another class, 9 an empty slot, and -1 and 175 lie just outside the table.
  for (int32_t id : {8, 9, -1, 175, 100000}) velmarch_Utils::playSound(id);
  velmarch_Utils::playRandomSound(5, 0);
  kivo_Datum::table = nullptr;
  velmarch_Utils::playClickSound();
  EXPECT_TRUE(played.empty());
}

using MessagesTest = kv_test::PlayFixture;

TEST_F(MessagesTest, TheTableHoldsLocalisedLinesAndPicksAmongThem) {
  // The bar becomes a line break inside one message; it does not split the message in two.
  loadDatums("m: {class: Messages, index: 0, messages: ['Well played|again']}\n"
             "n: {class: Messages, index: 1, messages: [a, b, c]}\n");
  Ref<velmarch_Messages> one = datum<velmarch_Messages>(0);
  ASSERT_EQ(one->messages->length, 1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(one->pickRandom()->toUtf8(), "Well played\nagain");
  Ref<velmarch_Messages> three = datum<velmarch_Messages>(1);
  for (int i = 0; i < 20; ++i) {
    std::string p = three->pickRandom()->toUtf8();
    EXPECT_TRUE(p == "a" || p == "b" || p == "c") << p;
  }
  EXPECT_EQ(Ref<velmarch_Messages>(new velmarch_Messages())->pickRandom()->toUtf8(), "");
}

TEST(GameFlags, SetFlagChangesOnlyItsMask) {
  const int32_t saved = velmarch_GameShell::flags;
  // With all bits set, clearing 4 must leave ~4. The mask 2 | 4 then still counts as set, so
  // isFlagSet asks for any bit of its mask, not for all of them.
  velmarch_GameShell::flags = -1;
  velmarch_GameShell::setFlag(velmarch_GameShell::AGE_CHECK_PENDING, false);
  EXPECT_EQ(velmarch_GameShell::flags, ~4);
  EXPECT_FALSE(velmarch_GameShell::isFlagSet(4));
  EXPECT_TRUE(velmarch_GameShell::isFlagSet(2 | 4));
  velmarch_GameShell::flags = 0;
  velmarch_GameShell::setFlag(2, true);
  EXPECT_EQ(velmarch_GameShell::flags, 2);
  velmarch_GameShell::flags = saved;
}

TEST(GameFlags, WithoutAGameApplicationNothingSavesAndThereIsNoPause) {
  // With no current shell the calls below must simply return; for saveState and openAgeGate,
  // getting past them is the whole test.
  ASSERT_EQ(velmarch_GameShell::current, nullptr);
  velmarch_GameShell::saveState();
  EXPECT_EQ(velmarch_GameShell::pauseScreen(), nullptr);
  velmarch_GameShell::openAgeGate(nullptr);
}

}  // namespace
