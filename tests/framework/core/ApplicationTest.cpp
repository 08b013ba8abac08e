/*
 * Drives an application by hand, with recording activities as its screens, and checks which
 * callbacks they get and in what order. Each probe writes its callbacks as text to the log of the
 * running test, and a hook on the canvas fill records how opaque each veil is. Input takes effect
 * within the call that delivers it, while a screen change advances one step with each update and
 * draw. Screen size and hooks are static state, so the fixture sets the size before it creates the
 * application and clears the hooks afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/core/ActivityTransition.h"
#include "framework/core/Application.h"
#include "framework/core/DatumManager.h"
#include "framework/core/Platform.h"
#include "native/Loop.h"
#include "support/Expect.h"

namespace {

// Points at the log of the running fixture from SetUp to TearDown and is null otherwise, so a
// probe must not be called back outside a test.
std::vector<std::string>* calls = nullptr;

struct Probe : kivo_Activity {
  // Inside the parentheses name is the parameter; the member of the same name is the one being
  // initialized.
  explicit Probe(std::string name) : name(std::move(name)) {}
  void note(const std::string& s) { calls->push_back(name + " " + s); }
  void onEnter() override { note("enter"); }
  void onLeave() override { note("leave"); }
  void update() override { note("update"); }
  void draw() override { note("draw"); }
  void touchDown(int32_t x, int32_t y) override { note("down " + std::to_string(x) + "," + std::to_string(y)); }
  void touchUp(int32_t x, int32_t y) override { note("up " + std::to_string(x) + "," + std::to_string(y)); }
  void touchMove(int32_t x, int32_t y) override { note("move " + std::to_string(x) + "," + std::to_string(y)); }
  void keyPressed(int32_t k, int32_t a) override { note("press " + std::to_string(k) + " " + std::to_string(a)); }
  std::string name;
};
KV_REF(Probe);

// Records returns as code and target name. The cast is unchecked, so tests that reach onReturn may
// only use probes as targets.
struct App : kivo_Application {
  void onReturn(int32_t code, kivo_Activity* target) override {
    calls->push_back("return " + std::to_string(code) + " " + static_cast<Probe*>(target)->name);
  }
};

// The opacity of each canvas fill, from 0 for clear to 255 for opaque, in drawing order.
std::vector<int32_t> veils;

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    calls = &log;
    kivo_Platform::screenWidth = 600;
    kivo_Platform::screenHeight = 1024;
    app = new App();
    veils.clear();
    // Alpha is the top byte. The cast to unsigned comes before the shift because a signed shift of
    // 0xFF000000 would give -1 instead of 255.
    kivo_Platform::graphicsHooks.fillCanvas = [](int32_t argb) { veils.push_back(static_cast<uint32_t>(argb) >> 24); };
  }
  void TearDown() override {
    kivo_Platform::graphicsHooks = {};
    app = nullptr;
    kivo_Platform::shutdown();
    // Cleared last, so a probe called while the application is released or the platform shuts down
    // still has a log to write to.
    calls = nullptr;
  }
  // Runs frames (update then draw), returning the calls made.
  std::vector<std::string> frames(int n) {
    // Starting from an empty log limits the result to these frames. It is returned as a copy, so
    // later clearing does not touch it.
    log.clear();
    for (int i = 0; i < n; ++i) {
      app->update();
      app->draw();
    }
    return log;
  }
  Ref<App> app;
  std::vector<std::string> log;
};

TEST_F(ApplicationTest, DispatchTable) {
  struct Case {
    int32_t prev, mask;
    const char* expected;  // empty: no call
  };
  // Each mask has one bit per finger. In these cases a down needs an empty previous mask and an up
  // an empty new one: going from 3 to 2 lifts finger 0 but leaves finger 1, which is reported as a
  // move to 1,1.
  const Case cases[] = {
      {0, 1, "p down 0,0"}, {1, 1, "p move 0,0"}, {1, 0, "p up 0,0"},
      {0, 3, "p down 0,0"},  // two fingers at once still start with a touch down
      {3, 2, "p move 1,1"}, {2, 0, "p up 1,1"},   {1, 3, "p move 1,1"}, {3, 3, ""},
      {3, 0, "p up 0,0"},   {1, 2, "p move 1,1"}, {7, 6, ""},           {6, 7, "p move 0,0"},
      {0, 0, ""},           {0, 6, "p down 1,1"},
  };
  // A canvas as large as the screen keeps the scale at 1, so touch coordinates arrive unchanged.
  app->setCanvasSize(600, 1024);
  Probe__ref p = new Probe("p");
  app->setCurrentActivity(p.get());
  // Finger i is at (i, i), so the logged coordinates tell which finger was used.
  int32_t xs[8] = {0, 1, 2, 3, 4, 5, 6, 7}, ys[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  ArrayRef<int32_t> ax = Array<int32_t>::borrow(xs, 8), ay = Array<int32_t>::borrow(ys, 8);
  for (const Case& c : cases) {
    log.clear();
    app->dispatchInput(c.prev, c.mask, ax.get(), ay.get());
    std::vector<std::string> expected;
    if (*c.expected) expected.push_back(c.expected);
    EXPECT_EQ(log, expected) << c.prev << " -> " << c.mask;
  }
}

TEST_F(ApplicationTest, CanvasScale) {
  // The screen is 600 x 1024; the two axes scale apart.
  struct Case {
    // Scales are 16.16 fixed point, canvas over screen, and rcp is the inverse. A width of 450
    // gives 450 / 600 = 0.75, or 49152, with the inverse 87381 cut down from 87381.33. Touches are
    // cut down as well: 101 x 0.75 = 75.75 becomes 75.
    int32_t w, h, scaleX, scaleY, rcpX, rcpY;
    const char* touch;  // of the screen point (101, 1023)
  } cases[] = {
      {300, 512, 32768, 32768, 131072, 131072, "p down 50,511"},
      {300, 256, 32768, 16384, 131072, 262144, "p down 50,255"},
      {450, 1024, 49152, 65536, 87381, 65536, "p down 75,1023"},
  };
  Probe__ref p = new Probe("p");
  for (const Case& c : cases) {
    app->setCanvasSize(c.w, c.h);
    EXPECT_EQ(kivo_Application::canvasScaleX, c.scaleX) << c.w << "x" << c.h;
    EXPECT_EQ(kivo_Application::canvasScaleY, c.scaleY) << c.w << "x" << c.h;
    EXPECT_EQ(kivo_Application::canvasScaleRcpX, c.rcpX) << c.w << "x" << c.h;
    EXPECT_EQ(kivo_Application::canvasScaleRcpY, c.rcpY) << c.w << "x" << c.h;
    app->setCurrentActivity(p.get());
    log.clear();
    int32_t xs[8] = {101}, ys[8] = {1023};
    // The borrowed wrappers are temporaries that last until the end of this statement, long enough
    // for the call.
    app->dispatchInput(0, 1, Array<int32_t>::borrow(xs, 8).get(), Array<int32_t>::borrow(ys, 8).get());
    EXPECT_EQ(log, (std::vector<std::string>{c.touch}));
  }
  KV_EXPECT_THROW(app->setCanvasSize(0, 10), lang_IllegalArgumentException);
  bool antialias = true;
  // The hook lambda captures nothing; a static pointer is how it can still reach the local flag.
  static bool* seen;
  seen = &antialias;
  kivo_Platform::graphicsHooks.setForceAntialias = [](bool on) { *seen = on; };
  app->setCanvasSize(600, 1024);
  EXPECT_FALSE(antialias) << "canvas equals the screen";
  app->setCanvasSize(300, 512);
  EXPECT_TRUE(antialias);
}

TEST_F(ApplicationTest, FitCanvas) {
  struct Case {
    bool toHeight;
    int32_t a, b, c, w, h;
  };
  // Quotients are cut to whole pixels before an odd one goes up to the next even number: 600 x 600
  // / 1024 = 351.56 becomes 351, then 352.
  const Case cases[] = {
      {true, 480, 640, 320, 376, 640},    // 600 x 640 / 1024 = 375, rounded up to even
      {true, 960, 1024, 0, 600, 1024},    // the screen itself
      {true, 480, 640, 500, 500, 854},    // width below the minimum: 500 x 1024 / 600 = 853 -> 854
      {false, 200, 300, 0, 300, 512},     // width clamped to 300, height 1024 x 300 / 600
      {false, 200, 300, 600, 352, 600},   // height below 600: width 600 x 600 / 1024 = 351 -> 352
  };
  for (const Case& c : cases) {
    if (c.toHeight) {
      app->fitCanvasToHeight(c.a, c.b, c.c);
    } else {
      app->fitCanvasToWidth(c.a, c.b, c.c);
    }
    EXPECT_EQ(kivo_Application::getCanvasWidth(), c.w) << c.a << " " << c.b << " " << c.c;
    EXPECT_EQ(kivo_Application::getCanvasHeight(), c.h) << c.a << " " << c.b << " " << c.c;
  }
}

TEST_F(ApplicationTest, KeysReachTheActivityWithArgumentZero) {
  Probe__ref p = new Probe("p");
  app->setCurrentActivity(p.get());
  // 0x1000D is 65549, so the code arrives whole, including the bit above the lower sixteen.
  app->keyPressed(0x1000D);
  EXPECT_EQ(log, (std::vector<std::string>{"p press 65549 0"}));
}

TEST_F(ApplicationTest, BackRequests) {
  struct Case {
    bool hasBack;
    int32_t key;
    const char* outcome;  // "exit", "switch" or "nothing"
  };
  const Case cases[] = {
      {false, kivo_Activity::KEY_BACK, "exit"}, {false, kivo_Activity::KEY_MENU, "nothing"},
      {true, kivo_Activity::KEY_BACK, "switch"}, {true, kivo_Activity::KEY_MENU, "switch"},
      {true, kivo_Activity::KEY_UP, "nothing"},
  };
  for (const Case& c : cases) {
    Probe__ref screen = new Probe("screen"), back = new Probe("back");
    if (c.hasBack) screen->backActivity = back;
    app->setCurrentActivity(screen.get());
    // The running flag is global and an exit case clears it, so it is set again or later cases
    // would read as exits too.
    kv_loop_set_running(true);
    log.clear();
    app->keyReleased(c.key);
    // No frame has run yet: currentScreen already names the incoming screen as soon as the switch
    // is requested.
    const std::string outcome = !kv_loop_running() ? "exit" : app->currentScreen() == back.get() ? "switch" : "nothing";
    EXPECT_EQ(outcome, c.outcome) << c.hasBack << " key " << c.key;
    if (outcome == "switch") {
      // The key that caused the switch is handed on as the return code, together with the screen
      // being returned to.
      EXPECT_EQ(log, (std::vector<std::string>{"return " + std::to_string(c.key) + " back"}));
    }
    kv_set_dispose_callback(&kv_release_peer);
  }
}

TEST_F(ApplicationTest, SwitchFadesOutThenIn) {
  Probe__ref a = new Probe("a"), b = new Probe("b");
  app->setCurrentActivity(a.get());
  app->switchActivity(b.get());
  // Fade-out: ten frames drawing a under a darkening veil, b not updated.
  EXPECT_EQ(frames(10), std::vector<std::string>(10, "a draw"));
  // Step n has alpha 255 x n / 10 cut to a whole number: 25.5 gives 25, 76.5 gives 76, and step 10
  // covers a completely.
  EXPECT_EQ(veils, (std::vector<int32_t>{25, 51, 76, 102, 127, 153, 178, 204, 229, 255}));
  // Hand-over: a leaves, b enters, then ten frames updating and drawing b as the veil lifts.
  veils.clear();
  // One frame does both the hand-over and the first step of the fade-in, so nine more complete the
  // ten veils listed below.
  std::vector<std::string> got = frames(1);
  EXPECT_EQ(got, (std::vector<std::string>{"a leave", "b enter", "b update", "b draw"}));
  frames(9);
  EXPECT_EQ(veils, (std::vector<int32_t>{230, 204, 179, 153, 128, 102, 77, 51, 26, 0}));
  // The veil has reached 0, but the transition is still the current activity; the update of the
  // next frame puts b in its place.
  EXPECT_NE(app->activity.get(), b.get());
  veils.clear();
  EXPECT_EQ(frames(1), (std::vector<std::string>{"b update", "b draw"}));
  EXPECT_EQ(app->activity.get(), b.get()) << "b is current once the veil is gone";
  EXPECT_TRUE(veils.empty());
}

TEST_F(ApplicationTest, TransitionAlphaTable) {
  struct Case {
    int32_t start, end, step, alpha;
  };
  // The change is cut toward zero before it is added to the start. Halfway up is 0 + 127 = 127,
  // halfway down 255 - 127 = 128, so the two directions are not mirror images.
  const Case cases[] = {{0, 255, 0, 0}, {0, 255, 5, 127}, {0, 255, 10, 255}, {255, 0, 5, 128}, {255, 0, 10, 0}};
  for (const Case& c : cases) {
    Probe__ref t = new Probe("t");
    kivo_ActivityTransition__ref tr =
        new kivo_ActivityTransition(kivo_ActivityTransition::FADE_IN, t.get(), nullptr, c.start, c.end);
    app->setCurrentActivity(tr.get());
    // With no update alpha is still the start value, which is the case of step 0.
    for (int i = 0; i < c.step; ++i) tr->update();
    EXPECT_EQ(tr->alpha, c.alpha) << c.start << "->" << c.end << " step " << c.step;
    EXPECT_EQ(app->activity.get(), tr.get());
    // Step 10 shows the end value with the transition still current, so it takes this eleventh
    // update to hand over.
    tr->update();
    if (c.step == 10) {
      EXPECT_EQ(app->activity.get(), t.get()) << "hands over after step 10";
    }
  }
}

TEST_F(ApplicationTest, SwitchRules) {
  Probe__ref a = new Probe("a"), b = new Probe("b"), c = new Probe("c");
  app->setCurrentActivity(a.get());
  app->switchActivity(a.get());
  EXPECT_EQ(app->activity.get(), a.get()) << "switching to the current activity does nothing";

  // Retargeting during the fade-out replaces the incoming screen.
  app->switchActivity(b.get());
  frames(3);
  app->switchActivity(c.get());
  // Three fade-out frames have run. Seven more finish it and the eighth hands over to c and draws
  // it, so retargeting must not start the fade afresh.
  std::vector<std::string> got = frames(8);
  EXPECT_EQ(got.back(), "c draw");
  EXPECT_NE(std::find(got.begin(), got.end(), "c enter"), got.end());
  EXPECT_EQ(std::find(got.begin(), got.end(), "b enter"), got.end());

  // Retargeting during the fade-in fades the incoming screen out again from the present veil.
  frames(3);
  veils.clear();
  // c has had four fade-in frames by now, which leaves the veil at 255 - 102 = 153. The new
  // fade-out sets off from there.
  app->switchActivity(a.get());
  frames(1);
  ASSERT_EQ(veils.size(), 1u);
  EXPECT_GT(veils[0], 100);  // continues from the veil, not from 0
  // Room for the rest of the fade-out, the fade-in of a and the final hand-over.
  got = frames(30);
  EXPECT_NE(std::find(got.begin(), got.end(), "c leave"), got.end());
  EXPECT_EQ(app->activity.get(), a.get());
}

TEST_F(ApplicationTest, PushRecordsTheBackActivity) {
  Probe__ref a = new Probe("a"), b = new Probe("b");
  app->setCurrentActivity(a.get());
  app->pushActivity(b.get());
  // The link is set by the push itself, before any frame runs.
  EXPECT_EQ(b->backActivity.get(), a.get());
  // A whole switch takes 21 frames: ten out, ten in and one to make b current.
  frames(25);
  EXPECT_EQ(app->activity.get(), b.get());
  b->backActivity = nullptr;  // no cycle left behind
}

TEST_F(ApplicationTest, UpdateCountsFramesAndPauseResumeReachTheActivity) {
  struct Hooks : kivo_Activity {
    void onPause() override { calls->push_back("pause"); }
    void onResume() override { calls->push_back("resume"); }
  };
  Ref<Hooks> h = new Hooks();
  app->setCurrentActivity(h.get());
  // The counter is static and not reset by the fixture, so only the difference can be checked.
  const int32_t before = kivo_Application::currentFrame;
  app->update();
  EXPECT_EQ(kivo_Application::currentFrame, before + 1);
  app->onPause();
  app->resume();
  EXPECT_EQ(log, (std::vector<std::string>{"pause", "resume"}));
}

TEST_F(ApplicationTest, DatumFactoryGoesThroughTheApplication) {
  // The framework's own application knows no class; a game's answers through the data reader.
  kivo_DatumManager__ref manager = new kivo_DatumManager();
  // The fixture's App does not override createDatum, so the base class answers and refuses the id.
  KV_EXPECT_THROW(manager->createDatum(1), lang_IllegalArgumentException);
  struct Game : kivo_Application {
    kivo_Datum__ref createDatum(int32_t classId) override {
      if (classId == 7) return kivo_Datum__ref(new Probe("made"));
      // Ids the game does not know go on to the base class, which is why 8 throws below.
      return kivo_Application::createDatum(classId);
    }
  };
  // Creating a second application makes it the one the manager asks, in place of the fixture's.
  Ref<Game> game = new Game();
  kivo_Datum__ref made = manager->createDatum(7);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(static_cast<Probe*>(made.get())->name, "made");
  KV_EXPECT_THROW(manager->createDatum(8), lang_IllegalArgumentException);
  // Releasing the game leaves no current application; the fixture's own, though still alive, does
  // not take its place again.
  game = nullptr;
  EXPECT_EQ(kivo_Application::instance, nullptr);
}

}  // namespace
