// The menus over the shipped content, without the main loop: the menu base's tree, layout and
// busy screen; where each entry of the title, start, pause and options screens leads; and the
// start-up screen's phases on a clock the test moves.

#include <gtest/gtest.h>
#include <sys/time.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "framework/assets/Assets.h"
#include "framework/core/ActivityTransition.h"
#include "framework/core/DatumManager.h"
#include "framework/core/Platform.h"
#include "framework/gfx/GfxFixture.h"
#include "framework/gfx/Graphics2D.h"
#include "framework/net/image/ImageCache.h"
#include "framework/text/FontManager.h"
#include "framework/ui/ImageWidget.h"
#include "game/app/Main.h"
#include "game/app/Options.h"
#include "game/app/Pause.h"
#include "game/app/Start.h"
#include "game/app/Startup.h"
#include "game/app/Title.h"
#include "game/play/Utils.h"
#include "game/screens/Game.h"
#include "native/Loop.h"
#include "native/Time.h"
#include "native/platform/host.h"
#include "runtime/Boolean.h"
#include "social/About.h"
#include "social/AgeGate.h"
#include "social/EnterName.h"
#include "social/GlobalLeaderboard.h"
#include "social/News.h"
#include "social/Profile.h"
#include "social/TextField.h"
#include "framework/core/LC.h"
#include "framework/ui/BusyScreen.h"
#include "framework/ui/TextWidget.h"
#include "social/FacebookFriends.h"
#include "social/FacebookLeaderboard.h"
#include "social/FacebookMenu.h"
#include "social/FacebookPost.h"
#include "social/Gallery.h"
#include "support/Expect.h"
#include "support/LoadedAssets.h"

namespace {

// Milliseconds reported by fakeClock. The start-up test sets it at the start of each pass, and
// RecordedStartup moves it on while "loading". It is a global because the clock hook takes a plain
// function with no context.
int64_t clockMs = 0;
// Splits clockMs into whole seconds and the rest in microseconds: 1002001 ms becomes 1002 s and
// 1000 us.
int fakeClock(struct timeval* now) {
  now->tv_sec = clockMs / 1000;
  now->tv_usec = static_cast<suseconds_t>(clockMs % 1000 * 1000);
  return 0;
}

// Nearly everything a test touches here is a static of the program, so whatever SetUp or a test
// changes must be undone in TearDown, or it reaches the next test.
class Screens : public kv_test::GfxFixture {
 protected:
  void SetUp() override {
    GfxFixture::SetUp();
    // A fatal failure in the base's SetUp returns only from that function, so it has to be checked
    // here before anything is built on it.
    if (HasFatalFailure()) return;
    setenv("KV_ASSET_DIR", KV_BINARY_DIR "/app/native/assets/", 1);
    // Links are only written down.
    setenv("KV_INVOKE", "log", 1);
    // mkdtemp writes the chosen name over the X's in place, so the pattern is a mutable string and
    // afterwards holds the real directory. Each test gets its own.
    std::string pattern = (std::filesystem::temp_directory_path() / "kv-screens-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dataDir = pattern;
    setenv("KV_DATA_DIR", (pattern + "/").c_str(), 1);
    kivo_Graphics2D::startup();
    app = new velmarch_Main();
    app->setCanvasSize(600, 1024);
    kivo_util_Assets::load();
    kivo_util_Assets::loadAllImages();
    kivo_DatumManager::load(lang_String::fromUtf8("resources").get());
    velmarch_Utils::setup();
    // Index 0 is the music volume and index 1 the effects volume, both from 0 to 100.
    kivo_Platform::volumes[0] = kivo_Platform::volumes[1] = 100;
    // Sets every bit, so each option starts switched on and the age check starts as pending. The
    // profile test relies on the latter.
    velmarch_GameShell::flags = -1;
  }
  // GoogleTest calls this even when SetUp stopped early, so it has to cope with an app that was
  // never made.
  void TearDown() override {
    app = nullptr;
    kivo_Datum::table = nullptr;
    kv_test::releaseLoadedAssets();
    kivo_Graphics2D::instance = nullptr;
    // Takes fakeClock out again, since clockMs stands still unless a test moves it.
    kv_set_wall_clock(nullptr);
    kv_loop_set_running(false);
    unsetenv("KV_ASSET_DIR");
    unsetenv("KV_DATA_DIR");
    unsetenv("KV_INVOKE");
    std::error_code ec;
    // The overload with an error code does not throw, so a directory that cannot be removed does
    // not fail the test.
    std::filesystem::remove_all(dataDir, ec);
    GfxFixture::TearDown();
  }

  // Lets a switch run its fade to the end, one frame at a time.
  void settle() {
    for (int i = 0; i < 2 * kivo_ActivityTransition::STEPS + 2; ++i) {
      app->update();
      // Without the main loop nothing else moves the frame counter, and busy screens measure their
      // hold in it. Each settle() therefore uses up 2 * STEPS + 2 frames of such a hold.
      ++kivo_Application::currentFrame;
    }
  }
  // Borrowed pointer: the application owns the activity, so it may dangle after a switch unless
  // something else holds the screen.
  kivo_Activity* shown() const { return app->activity.get(); }
  // Fires a widget's event at its screen as a tap would.
  static void tap(velmarch_MenuActivity* screen, int32_t id, int32_t code = 0) {
    Ref<kivo_ui_Widget> w = new kivo_ui_Widget();
    w->setId(id);
    screen->handleEvent(code, w.get(), nullptr);
  }
  // Enters the title as start-up does.
  velmarch_Title* title() {
    // Tests call this before they use the Start, Options, Pause or Game instances, and the play
    // screen for one is made by the title. The pointer returned is borrowed from the static
    // instance.
    app->switchActivity(new velmarch_Title());
    settle();
    return velmarch_Title::instance;
  }

  std::string dataDir;
  Ref<velmarch_Main> app;
};

// Leaving and entering again must find the same screen and the same first button, compared by
// address. Layout data is compared by address too, because equal pairs are meant to share one
// object.
TEST_F(Screens, AMenuBuildsItsTreeOnceAndSharesItsLayoutData) {
  velmarch_Title* t = title();
  ASSERT_EQ(shown(), t);
  // A counted reference keeps the first screen alive, so a rebuilt one could not land at the same
  // address and pass for it.
  kivo_ui_Screen__ref first = t->screen;
  ASSERT_NE(first, nullptr);
  kivo_ui_Widget* button = dynamic_cast<kivo_ui_Composite*>(first->childAt(0))->childAt(0);
  t->onLeave();
  t->onEnter();
  EXPECT_EQ(t->screen, first);
  EXPECT_EQ(dynamic_cast<kivo_ui_Composite*>(first->childAt(0))->childAt(0), button);
  EXPECT_EQ(velmarch_MenuActivity::getLayoutData(1, 4), velmarch_MenuActivity::getLayoutData(1, 4));
  EXPECT_EQ(velmarch_MenuActivity::cachedLayoutData(2, 3), velmarch_MenuActivity::getLayoutData(2, 3));
  // The order of the two values matters: (1, 4) and (4, 1) are different layouts.
  EXPECT_NE(velmarch_MenuActivity::getLayoutData(1, 4), velmarch_MenuActivity::getLayoutData(4, 1));
  // A first value of 6 or -1 yields the shared DEFAULT instead of an entry of its own.
  EXPECT_EQ(velmarch_MenuActivity::getLayoutData(6, 0), kivo_ui_LayoutData::DEFAULT);
  EXPECT_EQ(velmarch_MenuActivity::getLayoutData(-1, 2), kivo_ui_LayoutData::DEFAULT);
  EXPECT_NE(velmarch_MenuActivity::backgroundEffect, nullptr) << "datum 147";
}

TEST_F(Screens, AColumnOfButtonsIsCentredBelowItsTopMargin) {
  app->setCanvasSize(800, 600);
  struct {
    int32_t items, height, minGap, maxGap;
    // The total is the items plus the gaps between them, centred in what the 90 margin leaves of
    // the 600 height. Five items with gap 27 make 5 * 40 + 4 * 27 = 308, and y is 90 + (510 - 308)
    // / 2 = 191. With no items the total is 0 and y is the middle, 90 + 255 = 345.
    int32_t y, total;
  } rows[] = {
      {5, 40, 20, 40, 191, 308},  // gap 27
      {5, 40, 30, 40, 185, 320},  // the smallest gap
      {3, 40, 20, 40, 245, 200},  // the largest gap
      {1, 40, 20, 40, 325, 40},   // one item: no gap
      {0, 40, 20, 40, 345, 0},
  };
  for (const auto& r : rows) {
    kivo_ui_Composite__ref list = new kivo_ui_Composite();
    for (int i = 0; i < r.items; ++i) list->addChild(new kivo_ui_Widget());
    velmarch_MenuActivity::layoutColumn(list.get(), 90, 200, r.height, r.minGap, r.maxGap);
    kivo_Rectangle* b = list->getBounds();
    EXPECT_EQ(b->y, r.y) << r.items << " items";
    EXPECT_EQ(b->height, r.total) << r.items << " items";
    // The list itself spans the canvas, not the 200 passed in.
    EXPECT_EQ(b->width, 800);
  }
  EXPECT_EQ(velmarch_MenuActivity::percentOfCanvasWidth(50), 400);
}

// The last argument of showBusy picks the kind: 1 blocks input until busyUntilFrame, 0 lets a tap
// or key through as an event whose source is the busy screen.
TEST_F(Screens, ABlockingBusyScreenHoldsBackForItsFramesAndAPlainOneLetsItThrough) {
  velmarch_Title* t = title();
  velmarch_Start* start = velmarch_Start::instance.get();
  app->pushActivity(start);
  settle();
  ASSERT_EQ(shown(), start);
  start->showBusy(lang_String::fromUtf8("Wait"), 1);
  // The busy screen takes the place of the activity's screen; hideBusy puts another one back.
  EXPECT_EQ(start->screen, start->busyScreen);
  start->keyReleased(kivo_Activity::KEY_BACK, 0);
  settle();
  EXPECT_EQ(shown(), start) << "back is held";
  // Jumps straight to the deadline instead of running the frames. The key is released on exactly
  // that frame, so the hold must already be over when the counter equals busyUntilFrame.
  kivo_Application::currentFrame = start->busyUntilFrame;
  start->keyReleased(kivo_Activity::KEY_BACK, 0);
  settle();
  EXPECT_EQ(shown(), t) << "after 500 frames back works";

  // Replaces the start screen's own handling, so nothing navigates, and keeps only the codes of
  // events that come from the busy screen.
  struct Listener : velmarch_Start {
    void handleEvent(int32_t code, lang_Object* source, lang_Object*) override {
      if (source == busyScreen.get()) events.push_back(code);
    }
    std::vector<int32_t> events;
  };
  Ref<Listener> plain = new Listener();
  // Entered directly, without the application, so that input reaches this object alone and the
  // title stays the current activity.
  plain->onEnter();
  plain->showBusy(lang_String::fromUtf8("Tap"), 1);
  plain->touchDown(10, 10);
  plain->touchUp(10, 10);
  EXPECT_TRUE(plain->events.empty()) << "a blocking busy screen fires nothing";
  plain->showBusy(lang_String::fromUtf8("Tap"), 0);
  plain->touchDown(10, 10);
  plain->touchUp(10, 10);
  plain->keyReleased(kivo_Activity::KEY_UP, 0);
  // The tap and the released key together give two events, both with code 1. The blocking screen
  // before them added none.
  EXPECT_EQ(plain->events, (std::vector<int32_t>{1, 1}));
  plain->hideBusy();
  EXPECT_NE(plain->screen, plain->busyScreen);
  // The tree and its screen refer to each other, so letting go of the Ref alone would not free
  // them.
  plain->dropTree();
}

TEST_F(Screens, EachTitleEntryLeadsWhereItShould) {
  velmarch_Title* t = title();
  struct {
    int32_t id;
    // A function rather than a pointer, so the expected screen is looked up after the tap, when it
    // surely exists.
    kivo_Activity* (*target)();
  } rows[] = {
      {velmarch_Title::START, [] { return static_cast<kivo_Activity*>(velmarch_Start::instance.get()); }},
      {velmarch_Title::OPTIONS, [] { return static_cast<kivo_Activity*>(velmarch_Options::instance.get()); }},
      {velmarch_Title::LEADERBOARD, [] { return static_cast<kivo_Activity*>(social_GlobalLeaderboard::getInstance()); }},
      {velmarch_Title::ABOUT, [] { return static_cast<kivo_Activity*>(social_About::getInstance()); }},
  };
  for (const auto& r : rows) {
    tap(t, r.id);
    settle();
    EXPECT_EQ(shown(), r.target()) << r.id;
    // Back is checked in both directions: the opened screen must name the title as its way back,
    // and the key must really lead there. The ASSERT that follows matters because the next row
    // taps on the title again.
    EXPECT_EQ(shown()->backActivity.get(), t) << r.id;
    shown()->keyReleased(kivo_Activity::KEY_BACK, 0);
    settle();
    ASSERT_EQ(shown(), t) << r.id;
  }
  // The log of links can already hold entries from earlier, so the test compares its growth. Of
  // the four ids tapped, LINK alone may add one; the others must do nothing at all.
  const size_t links = kvplat_invoked_links().size();
  for (int32_t id : {velmarch_Title::LINK, 5, 7, 99}) {
    tap(t, id);
    settle();
    EXPECT_EQ(shown(), t) << id;
  }
  ASSERT_EQ(kvplat_invoked_links().size(), links + 1);
  EXPECT_EQ(kvplat_invoked_links().back(), "https://www.velmarch.invalid/");
  EXPECT_EQ(t->newsButton, nullptr) << "no news yet";
  // Marks the loop as running first, otherwise the check after QUIT would hold without the tap
  // doing anything.
  kv_loop_set_running(true);
  tap(t, velmarch_Title::QUIT);
  EXPECT_FALSE(kv_loop_running()) << "8 quits from the title";
}

// Walks one continuous path: title, start, tutorial stage, pause and its entries, then back out to
// the title. Each part begins on the screen where the one before it ended, so the order cannot be
// changed freely.
TEST_F(Screens, StartAndPauseLeadWhereTheirEntriesSay) {
  velmarch_Title* t = title();
  velmarch_Start* start = velmarch_Start::instance.get();
  app->pushActivity(start);
  settle();
  tap(start, velmarch_Start::TUTORIAL);
  settle();
  velmarch_Game* stage = velmarch_Game::instance.get();
  ASSERT_NE(stage, nullptr) << "the title makes the play screen";
  ASSERT_EQ(shown(), stage);
  EXPECT_EQ(stage->backActivity.get(), start);
  EXPECT_EQ(stage->level->mode, velmarch_Level::MODE_TUTORIAL) << "the tutorial's first stage";
  velmarch_Pause* pause = velmarch_Pause::instance.get();
  // A restart starts the stage again: its timer goes back to 0.
  struct {
    int32_t id;
    kivo_Activity* expected;
    bool restarted;
  } rows[] = {
      {velmarch_Pause::CONTINUE, stage, false},
      {velmarch_Pause::RESTART, stage, true},
      {velmarch_Pause::OPTIONS, velmarch_Options::instance.get(), false},
  };
  // Each pass begins by releasing back on the stage, so the rows that return to the stage come
  // first. OPTIONS must stay last, because the code after the loop goes on from the options
  // screen.
  for (const auto& r : rows) {
    // A marker value: it survives a pause that simply continues, while a restart puts it back to
    // 0.
    stage->phaseTimer = 1234;  // the intro's phase leaves it alone
    stage->keyReleased(kivo_Activity::KEY_BACK, 0);
    settle();
    ASSERT_EQ(shown(), pause) << "the stage's back pauses";
    EXPECT_EQ(pause->backActivity.get(), stage);
    tap(pause, r.id);
    settle();
    EXPECT_EQ(shown(), r.expected) << r.id;
    EXPECT_EQ(stage->phaseTimer, r.restarted ? 0 : 1234) << r.id;
  }
  // Options opened from the pause go back to it; back on the pause continues; quit leaves for
  // the screen the stage came from, not the pause's.
  shown()->keyReleased(kivo_Activity::KEY_BACK, 0);
  settle();
  ASSERT_EQ(shown(), pause);
  pause->keyReleased(kivo_Activity::KEY_BACK, 0);
  settle();
  ASSERT_EQ(shown(), stage);
  // Pauses once more so that quit can be tried from a pause that was opened by the stage.
  stage->keyReleased(kivo_Activity::KEY_BACK, 0);
  settle();
  tap(pause, velmarch_Pause::QUIT);
  settle();
  EXPECT_EQ(shown(), start);
  // Only that some other screen opens, with start as its way back, is checked here, not which
  // screen it is.
  for (int32_t id : {velmarch_Start::STORY, velmarch_Start::DUEL}) {
    tap(start, id);
    settle();
    EXPECT_NE(shown(), start) << id;
    EXPECT_EQ(shown()->backActivity.get(), start) << id;
    shown()->keyReleased(kivo_Activity::KEY_BACK, 0);
    settle();
    ASSERT_EQ(shown(), start) << id;
  }
  // The entry on the screen must do the same as the back key.
  tap(start, velmarch_Start::BACK);
  settle();
  EXPECT_EQ(shown(), t);
}

TEST_F(Screens, TheOptionsSetTheVolumesInTensAndEnteringSetsNothing) {
  title();
  velmarch_Options* options = velmarch_Options::instance.get();
  // 55 is chosen because it is not a multiple of ten. The slider shows 55 / 10 = 5, and if
  // entering wrote that back the volume would drop to 50.
  kivo_Platform::volumes[0] = 55;
  kivo_Platform::volumes[1] = 100;
  // The first pass builds the tree and the second enters one that already exists; neither may
  // touch the volume.
  for (int i = 0; i < 2; ++i) {
    options->onEnter();
    EXPECT_EQ(options->musicSlider->getValue(), 5);
    EXPECT_EQ(kivo_Platform::volumes[0], 55) << "entering changes no volume";
  }
  struct {
    int32_t id, code;
    // The volumes expected after each row, carried on from the rows before it. The slider at 3
    // gives music 30 and leaves effects at 100, then the effects slider at 7 gives 70 and leaves
    // music at 30.
    int32_t music, effects;
  } rows[] = {
      {velmarch_Options::MUSIC_SLIDER, 3, 30, 100},  {velmarch_Options::EFFECTS_SLIDER, 7, 30, 70},
      {velmarch_Options::MUSIC_MIN, 0, 0, 70},        {velmarch_Options::EFFECTS_MIN, 0, 0, 0},
      {velmarch_Options::MUSIC_MAX, 0, 100, 0},       {velmarch_Options::EFFECTS_MAX, 0, 100, 100},
  };
  for (const auto& r : rows) {
    // The sliders are moved through setValue, so their own change event must reach the options
    // screen. The end buttons are tapped by id, and their rows' code is not used.
    if (r.id == velmarch_Options::MUSIC_SLIDER || r.id == velmarch_Options::EFFECTS_SLIDER) {
      (r.id == velmarch_Options::MUSIC_SLIDER ? options->musicSlider : options->effectsSlider)->setValue(r.code);
    } else {
      tap(options, r.id);
    }
    EXPECT_EQ(kivo_Platform::volumes[0], r.music) << r.id;
    EXPECT_EQ(kivo_Platform::volumes[1], r.effects) << r.id;
  }
  // The event code carries the switch's state. SetUp left the flag on, so switching off first
  // makes both steps real changes.
  tap(options, velmarch_Options::SWITCH, 0);
  EXPECT_FALSE(velmarch_GameShell::isFlagSet(velmarch_GameShell::OPTION_SWITCH));
  tap(options, velmarch_Options::SWITCH, 1);
  EXPECT_TRUE(velmarch_GameShell::isFlagSet(velmarch_GameShell::OPTION_SWITCH));
}

// Destroys the application while a name entry is still open, then uses reference counts to show
// that no cycle or static still holds on to the pieces.
TEST_F(Screens, WhatIsStillOpenAtQuitGoesWithTheApplication) {
  title();
  // A name entry open over the title, unanswered, its field still waiting for the answer.
  social_TextField__ref field = new social_TextField();
  field->openEditor();
  settle();
  // Held by a counted reference so that it outlives the application. Once everything else has let
  // go, this reference is the single one left, hence the expected count of 1.
  social_EnterName__ref entry = dynamic_cast<social_EnterName*>(shown());
  ASSERT_NE(entry, nullptr);
  ASSERT_NE(entry->getEditor(), nullptr);
  // Creates the cache so that there is an instance for the application's end to clear.
  kivo_net_ImageCache::getInstance();
  app = nullptr;
  EXPECT_EQ(entry->referenceCount(), 1) << "the entry's tree holds it";
  EXPECT_EQ(field->referenceCount(), 1) << "the entry's dialog holds its field";
  EXPECT_EQ(kivo_net_ImageCache::instance, nullptr);
}

TEST_F(Screens, EndButtonsNeedACanvasOf621) {
  for (int32_t width : {620, 621}) {
    app->setCanvasSize(width, 1024);
    // A new screen for each width, since a menu builds its tree once and would keep the layout of
    // the first canvas.
    Ref<velmarch_Options> options = new velmarch_Options();
    options->onEnter();
    // The slider's parent is its row. On a wide enough canvas the end buttons join the label and
    // the slider there, so a count of 2 means they were left out.
    auto* row = dynamic_cast<kivo_ui_Composite*>(options->musicSlider->getParent());
    ASSERT_NE(row, nullptr);
    const bool alone = row->getChildCount() == 2;  // the label and the slider
    EXPECT_EQ(alone, width == 620) << width;
    options->dropTree();
  }
}

// The pending flag is already set by SetUp, which turns on all flags. With it the profile entry
// opens the age gate, with the profile as the gate's target; once it is cleared the entry leads to
// the profile directly.
TEST_F(Screens, TheProfileGoesThroughTheAgeGateWhileTheCheckIsPending) {
  title();
  velmarch_Options* options = velmarch_Options::instance.get();
  app->pushActivity(options);
  settle();
  tap(options, velmarch_Options::PROFILE);
  settle();
  EXPECT_EQ(shown(), social_AgeGate::instance.get());
  EXPECT_EQ(social_AgeGate::instance->target.get(), social_Profile::getInstance());
  shown()->keyReleased(kivo_Activity::KEY_BACK, 0);
  settle();
  ASSERT_EQ(shown(), options);
  velmarch_GameShell::setFlag(velmarch_GameShell::AGE_CHECK_PENDING, false);
  tap(options, velmarch_Options::PROFILE);
  settle();
  EXPECT_EQ(shown(), social_Profile::getInstance());
}

// Log of what RecordedSound objects were told to do, in order. It is shared by all of them, so the
// test clears it first.
std::vector<std::string> sounds;

// Stands in for a real sound: play and stop only write a line such as "play title.ogg" to the log,
// while looping is left to the base class.
struct RecordedSound : kivo_Sound {
  explicit RecordedSound(std::string n) : name(std::move(n)) {}
  void play() override { sounds.push_back("play " + name); }
  void stop() override { sounds.push_back("stop " + name); }
  std::string name;
};

TEST_F(Screens, TheTitleMusicFollowsTheMusicVolumeWhenTheOptionsClose) {
  sounds.clear();
  // The maker is a static of the assets, so the old one is kept and put back at the end for later
  // tests. The recording maker must be in place before title(), which starts the music.
  const kivo_util_Assets::SoundMaker saved = kivo_util_Assets::soundMaker;
  kivo_util_Assets::soundMaker = [](bool effect, lang_String* name) -> kivo_Sound__ref {
    // Effects get no sound at all, so the log holds nothing but music.
    return effect ? nullptr : new RecordedSound(name->toUtf8());
  };
  velmarch_Title* t = title();
  ASSERT_NE(t->music, nullptr);
  EXPECT_TRUE(t->music->isLooping());
  EXPECT_EQ(sounds, std::vector<std::string>{"play title.ogg"});
  velmarch_Options* options = velmarch_Options::instance.get();
  app->pushActivity(options);
  settle();
  // MUSIC_MIN sets the volume to 0, so on the way back the title has to stop its music.
  tap(options, velmarch_Options::MUSIC_MIN);
  tap(options, velmarch_Options::BACK);
  settle();
  EXPECT_EQ(shown(), t);
  EXPECT_EQ(sounds.back(), "stop title.ogg");
  app->pushActivity(options);
  settle();
  // One step on the slider is volume 10, enough for the music to start again. There is no settle()
  // after the back key, so the music must have been started without waiting for the fade.
  options->musicSlider->setValue(1);
  options->keyReleased(kivo_Activity::KEY_BACK, 0);
  EXPECT_EQ(sounds.back(), "play title.ogg");
  kivo_util_Assets::soundMaker = saved;
}

// Drives the title through the news' update event alone, with entries made on the spot, so no news
// has to be fetched.
TEST_F(Screens, TheNewsButtonComesWithTheFirstNewsAndShowsWhetherItIsNew) {
  velmarch_Title* t = title();
  EXPECT_EQ(t->newsButton, nullptr);
  // The news' own event: its entries, newest first, the newest one's flag saying it was seen.
  auto news = [](std::vector<bool> seen) {
    // Index 0 is the newest entry: news({false, true}) means an unseen newest one and an older one
    // already seen.
    ArrayRef<social_NewsEntry__ref> entries = Array<social_NewsEntry__ref>::make(static_cast<int32_t>(seen.size()));
    for (size_t i = 0; i < seen.size(); ++i) {
      (*entries)[i] = new social_NewsEntry();
      (*entries)[i]->seen = seen[i];
    }
    social_News::getInstance()->fireEvent(social_News::EVENT_UPDATED, entries.get());
  };
  news({false, true});
  kivo_ui_Item__ref button = t->newsButton;
  ASSERT_NE(button, nullptr);
  // Tells which picture the button shows by the region's position rather than by the image's
  // address, as separate image objects may stand for the same region.
  auto region = [&] {
    kivo_Image__ref img = dynamic_cast<kivo_ui_ImageWidget*>(button->childAt(0))->getImage();
    return std::make_pair(img->getX(), img->getY());
  };
  const kivo_Image__ref unseen = kivo_util_Assets::getRegionImage(velmarch_Title::NEWS_UNSEEN_IMAGE);
  const kivo_Image__ref seen = kivo_util_Assets::getRegionImage(velmarch_Title::NEWS_SEEN_IMAGE);
  // If both regions had the same position, the comparisons below could not tell seen from unseen.
  ASSERT_NE(std::make_pair(unseen->getX(), unseen->getY()), std::make_pair(seen->getX(), seen->getY()));
  EXPECT_EQ(region(), std::make_pair(unseen->getX(), unseen->getY()));
  EXPECT_EQ(button->getBounds()->width, unseen->getWidth() + 16);
  news({true, false});
  EXPECT_EQ(t->newsButton, button) << "made once";
  EXPECT_EQ(region(), std::make_pair(seen->getX(), seen->getY())) << "only the newest entry's flag counts";
  // Turns the button back to unseen, so that the later change to seen can only come from opening
  // the news.
  news({false});
  EXPECT_EQ(region(), std::make_pair(unseen->getX(), unseen->getY()));
  // Opening the news shows the button as seen.
  tap(t, velmarch_Title::NEWS);
  settle();
  EXPECT_EQ(shown(), social_News::getInstance());
  EXPECT_EQ(region(), std::make_pair(seen->getX(), seen->getY()));
}

// Every text a player reads on a screen, depth first: labels, an editor's text, a busy message.
void readTexts(kivo_ui_Widget* w, std::vector<std::string>& out) {
  // A null widget is accepted, so callers can pass a missing screen or a busy screen without
  // content.
  if (!w) return;
  if (auto* t = dynamic_cast<kivo_ui_TextWidget*>(w)) {
    if (t->getText()) out.push_back(t->getText()->toUtf8());
  }
  // Not an else branch: the message and content of a busy screen are read here, and any children
  // it has as a composite are still visited below.
  if (auto* busy = dynamic_cast<kivo_ui_BusyScreen*>(w)) {
    if (busy->getMessage()) out.push_back(busy->getMessage()->toUtf8());
    readTexts(busy->getContent().get(), out);
  }
  if (auto* c = dynamic_cast<kivo_ui_Composite*>(w)) {
    for (int32_t i = 0; i < c->getChildCount(); ++i) readTexts(c->childAt(i), out);
  }
}

// Line breaks and bars as spaces, runs of spaces as one.
std::string flat(const std::string& s) {
  std::string out;
  for (char ch : s) {
    const char c = ch == '\n' || ch == '|' ? ' ' : ch;
    // Drops a space at the start or after another space, so "Top|\n Score" becomes "Top Score".
    // Keys and shown texts both pass through here, so a different line break cannot hide a match.
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// A French player meets no English text on any screen: every text the key table holds and
// translates is shown translated, headings included.
TEST_F(Screens, InFrenchNoScreenShowsATextInEnglish) {
  // Screens kept from earlier tests were built in English: every one is made again.
  auto freshScreens = [] {
    social_SocialActivity::releaseScreens();
    // Trees are dropped before the instances are cleared, because a tree and its screen hold each
    // other and would otherwise stay alive. Screens that do not exist yet come out as null and are
    // skipped.
    for (velmarch_MenuActivity* m : std::initializer_list<velmarch_MenuActivity*>{
             velmarch_Start::instance.get(), velmarch_Options::instance.get(), velmarch_Pause::instance.get(),
             dynamic_cast<velmarch_MenuActivity*>(velmarch_Start::storyPlaceholder.get()),
             dynamic_cast<velmarch_MenuActivity*>(velmarch_Start::duelPlaceholder.get())}) {
      if (m) m->dropTree();
    }
    velmarch_Start::instance = nullptr;
    velmarch_Options::instance = nullptr;
    velmarch_Pause::instance = nullptr;
    velmarch_Start::storyPlaceholder = nullptr;
    velmarch_Start::duelPlaceholder = nullptr;
  };
  freshScreens();
  kivo_Platform::currentLanguage = S("fr");
  kivo_LC::init();
  ASSERT_TRUE(kivo_LC::currentLanguage->equals(S("fr").get()));
  // SetUp loaded the datums before the language changed, so the table is emptied and read again
  // for its texts to come out in French.
  kivo_Datum::table = nullptr;
  kivo_DatumManager::load(lang_String::fromUtf8("resources").get());
  // The English of the key table: whole texts, and the longer pieces around a placeholder.
  std::set<std::string> whole;
  std::vector<std::string> pieces;
  kivo_Resource__ref keys = kivo_Resource::load(S("text.keys").get());
  ASSERT_NE(keys, nullptr);
  ArrayRef<lang_String__ref> keyTable = keys->readStringArray();
  for (const lang_String__ref& key : *keyTable) {
    // A key whose translation is the key itself is left out, since such a text may rightly appear
    // as it stands.
    if (!key || kivo_LC::get(key.get())->equals(key.get())) continue;
    const std::string english = flat(key->toUtf8());
    whole.insert(english);
    // Cuts the key at each "{name}", which is 6 characters long. "Hello {name}, welcome back"
    // gives "Hello", too short to keep, and ", welcome back", which is kept. When no placeholder
    // is left, at becomes the size and from passes it, ending the loop. A long key without a
    // placeholder becomes one piece as a whole.
    for (size_t from = 0; from <= english.size();) {
      const size_t at = std::min(english.find("{name}", from), english.size());
      const std::string piece = flat(english.substr(from, at - from));
      // Shorter fragments could turn up in a French text by chance.
      if (piece.size() >= 12) pieces.push_back(piece);
      from = at + 6;
    }
  }
  // Guards against an empty or untranslated table, with which every check below would pass.
  ASSERT_GT(whole.size(), 50u);
  velmarch_GameShell::flags = 0;
  velmarch_Title* t = title();
  std::vector<kivo_Activity*> screens = {t,
                                         velmarch_Start::instance.get(),
                                         velmarch_Start::instance->storyMap(),
                                         velmarch_Options::instance.get(),
                                         velmarch_Pause::instance.get(),
                                         social_About::getInstance(),
                                         social_AgeGate::getInstance(),
                                         social_News::getInstance(),
                                         social_GlobalLeaderboard::getInstance(),
                                         social_Profile::getInstance(),
                                         social_Gallery::instance.get(),
                                         social_FacebookMenu::getInstance(),
                                         social_FacebookFriends::getInstance(),
                                         social_FacebookLeaderboard::getInstance(),
                                         kv_cast<social_FacebookPost>(kivo_Datum::get(social_FacebookPost::PROGRESS_POST)).get()};
  for (kivo_Activity* a : screens) {
    ASSERT_NE(a, nullptr);
    SCOPED_TRACE(a->getClass()->name());
    app->pushActivity(a);
    settle();
    auto* menu = dynamic_cast<velmarch_MenuActivity*>(a);
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> shownTexts;
    readTexts(menu->screen.get(), shownTexts);
    for (const std::string& text : shownTexts) {
      const std::string f = flat(text);
      // An exact match catches short labels. The search for pieces on the next line catches
      // English inside a longer text, such as one with a name filled in.
      EXPECT_EQ(whole.count(f), 0u) << "'" << text << "' in English";
      for (const std::string& piece : pieces) EXPECT_EQ(f.find(piece), std::string::npos) << "'" << text << "' in English";
    }
    // Returns to the title without a fade, so each screen is pushed from the same place.
    app->setCurrentActivity(t);
  }
  app->setCurrentActivity(t);
  // Each tree and its screen hold each other: let go of them as the program's end does.
  for (kivo_Activity* a : screens) {
    if (auto* m = dynamic_cast<velmarch_MenuActivity*>(a)) m->dropTree();
  }
  // The French screens must not stay behind for later tests, just as the English ones had to go
  // before this one.
  freshScreens();
  kivo_LC::shutdown();
  kivo_Platform::currentLanguage = nullptr;
}

// Start-up with its loading and its switch to the title recorded.
struct RecordedStartup : velmarch_Startup {
  // Counts the call and moves the clock on by loadMs, so a slow load can be tried without waiting.
  // Returning true reports the loading as done.
  bool loadResources() override {
    ++loads;
    clockMs += loadMs;
    return true;
  }
  // Only counts, so start-up never really switches to the title and a repeated call would show.
  void goToTitle() override { ++titles; }
  int loads = 0, titles = 0;
  int64_t loadMs = 0;
};

TEST_F(Screens, StartUpHoldsTheLogoFadesLoadsInOneFrameAndHoldsThePicture) {
  kv_set_wall_clock(&fakeClock);
  // One pass with an instant load, where the picture must be held for its time, and one with a
  // load longer than that hold.
  for (int64_t loadMs : {0, 5000}) {
    clockMs = 1000000;
    Ref<RecordedStartup> s = new RecordedStartup();
    s->loadMs = loadMs;
    s->onEnter();
    EXPECT_EQ(s->state, velmarch_Startup::LOGO);
    clockMs += 2000;
    s->update();
    EXPECT_EQ(s->state, velmarch_Startup::LOGO) << "held until more than 2000 ms";
    clockMs += 1;
    s->update();
    std::vector<int32_t> alphas;
    while (s->state == velmarch_Startup::FADING && s->nextState == velmarch_Startup::LOADING_PICTURE) {
      s->update();
      // Records the veil after each update of the fade-out, and -1 for the update that moved on to
      // the next phase.
      alphas.push_back(s->state == velmarch_Startup::FADING && s->nextState == velmarch_Startup::LOADING_PICTURE ? s->veilAlpha() : -1);
    }
    // Step k of ten gives k * 255 / 10 rounded down: 25, 51, 76 and so on to 255.
    EXPECT_EQ(alphas, (std::vector<int32_t>{25, 51, 76, 102, 127, 153, 178, 204, 229, 255, -1}));
    // The fade-in has already taken its first step: 255 - 25 = 230.
    EXPECT_EQ(s->veilAlpha(), 230) << "the picture fades in from its first frame";
    const int64_t pictureAt = clockMs;
    int frames = 0;
    // The limit of 20 ends the loop if loading never happens, and the count below then fails.
    while (s->loads == 0 && frames < 20) {
      s->update();
      ++frames;
    }
    EXPECT_EQ(frames, 10) << "ten frames of fade-in, the loading in the last";
    EXPECT_EQ(s->state, velmarch_Startup::HOLDING);
    EXPECT_TRUE(velmarch_Main::loaded);
    // The hold runs from when the picture appeared and must exceed 4000 ms: at exactly 4000
    // nothing happens, at 4001 the title comes. In the other pass the load itself took 5000 ms, so
    // the very next update goes on.
    if (loadMs == 0) {
      clockMs = pictureAt + 4000;
      s->update();
      EXPECT_EQ(s->titles, 0);
      clockMs += 1;
    }
    s->update();
    EXPECT_EQ(s->titles, 1) << loadMs;
    EXPECT_EQ(s->state, velmarch_Startup::DONE);
    // A further update after DONE must neither switch nor load again.
    s->update();
    EXPECT_EQ(s->titles, 1);
    EXPECT_EQ(s->loads, 1);
  }
}

TEST_F(Screens, StartUpCentresOrStretchesItsPictures) {
  // The logo is 512 x 256, the loading picture 1024 x 1024.
  struct {
    int32_t cw, ch, asset, mode;
    // Scale and offset are in 16.16 fixed point, so 65536 is 1. Centred offsets are half the
    // difference, rounded towards zero: (601 - 512) / 2 = 44 and (1023 - 256) / 2 = 383. They go
    // negative when the canvas is smaller: (300 - 512) / 2 = -106. Stretched to a width of 600,
    // the scale is 600 * 65536 / 1024 = 600 * 64.
    int32_t a, d, tx, ty;
  } rows[] = {
      {601, 1023, velmarch_Startup::LOGO_IMAGE, velmarch_Startup::CENTRED, 65536, 65536, 44 << 16, 383 << 16},
      {300, 200, velmarch_Startup::LOGO_IMAGE, velmarch_Startup::CENTRED, 65536, 65536, -106 << 16, -28 << 16},
      {600, 1024, velmarch_Startup::LOADING_IMAGE, velmarch_Startup::STRETCHED, 600 * 64, 65536, 0, 0},
  };
  for (const auto& r : rows) {
    app->setCanvasSize(r.cw, r.ch);
    Ref<velmarch_Startup> s = new velmarch_Startup();
    s->showImage(r.asset, r.mode, 0);
    ASSERT_NE(s->image, nullptr);
    EXPECT_EQ(s->transform->a, r.a) << r.cw;
    EXPECT_EQ(s->transform->d, r.d) << r.cw;
    EXPECT_EQ(s->transform->tx, r.tx) << r.cw;
    EXPECT_EQ(s->transform->ty, r.ty) << r.cw;
    // Leaving must let go of the picture, which is not needed once start-up is over.
    s->onLeave();
    EXPECT_EQ(s->image, nullptr);
  }
}

TEST_F(Screens, StartingTheGameHandsItsIdentityToTheApplication) {
  // Cleared first, so the values checked below can only have come from onCreate.
  kivo_Application::setIdentity(nullptr, nullptr, nullptr);
  app->onCreate();
  ASSERT_NE(kivo_Application::getStaticRef(), nullptr);
  EXPECT_EQ(kivo_Application::getStaticRef()->toUtf8(), "Velmarch");
  EXPECT_EQ(kivo_Application::getStaticRef2()->toUtf8(), "linux");
  EXPECT_EQ(kivo_Application::getStaticRef3()->toUtf8(), "1.0");
  EXPECT_NE(dynamic_cast<velmarch_Startup*>(shown()), nullptr);
}

}  // namespace
