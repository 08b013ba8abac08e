#pragma once
// The social screens on an off-screen GL context: the build's assets (main atlas and fonts,
// copied into a temporary asset folder that a test may add compiled datums to), a 600 x 1024
// canvas, a game application whose age gate is social_AgeGate, a settable clock, and the
// platform's recording services (links, keyboard, network answer) reset for each test.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/ActivityTransition.h"
#include "framework/core/DatumManager.h"
#include "framework/gfx/GfxFixture.h"
#include "framework/net/image/ImageCache.h"
#include "framework/text/FontBundle.h"
#include "framework/ui/Composite.h"
#include "framework/ui/TextWidget.h"
#include "game/play/GameShell.h"
#include "native/Time.h"
#include "native/platform/State.h"
#include "native/platform/host.h"
#include "native/platform/virtualkeyboard.h"
#include "social/About.h"
#include "social/AgeGate.h"
#include "social/FacebookFriends.h"
#include "social/FacebookLeaderboard.h"
#include "social/FacebookMenu.h"
#include "social/Gallery.h"
#include "social/GlobalLeaderboard.h"
#include "social/News.h"
#include "social/Profile.h"
#include "social/service/SocialService.h"
#include "support/CompiledDatums.h"
#include "support/EventRecorder.h"
#include "support/Expect.h"
#include "support/FakeClock.h"
#include "support/LoadedAssets.h"
#include "support/Pump.h"
#include "support/TempAssets.h"
#include "support/WebService.h"

namespace kv_test {

struct SocialApplication : velmarch_GameShell {
  kivo_Datum__ref createDatum(int32_t classId) override {
    if (classId == social_About::CLASS_ID) return new social_About();
    if (classId == social_AgeGate::CLASS_ID) return new social_AgeGate();
    return velmarch_GameShell::createDatum(classId);
  }

 protected:
  void enterThroughAgeGate(kivo_Activity* target) override { social_AgeGate::open(target); }
};


class SocialFixture : public GfxFixture {
 protected:
  static constexpr int32_t WIDTH = 600;
  static constexpr int32_t HEIGHT = 1024;

  void SetUp() override {
    GfxFixture::SetUp();
    if (HasFatalFailure()) return;
    // Links are only recorded, and only loopback is reached.
    setenv("KV_NET_GUARD", "1", 1);
    setenv("KV_INVOKE", "none", 1);
    setenv("KV_HTTP_TIMEOUT", "5", 1);
    std::error_code ec;
    std::filesystem::copy(KV_BINARY_DIR "/app/native/assets", assets.dir(), std::filesystem::copy_options::recursive, ec);
    ASSERT_FALSE(ec) << ec.message();
    kivo_util_Assets::init();
    kivo_util_Assets::loadAllImages();
    // The social screens' still background (picture 21): any picture of the build does.
    kivo_util_Assets::pictureNames = Array<lang_String__ref>::make(2 * (velmarch_MenuActivity::STILL_BACKGROUND + 1));
    for (lang_String__ref& name : *kivo_util_Assets::pictureNames) name = lang_String::fromUtf8("font0.png");
    kivo_FontBundle__ref bundle = new kivo_FontBundle();
    bundle->fontIndices = Array<int32_t>::make(10);
    bundle->fontIds = Array<int32_t>::make(10);
    for (int32_t i = 0; i < 10; ++i) (*bundle->fontIndices)[i] = (*bundle->fontIds)[i] = i;
    kivo_FontManager::current = bundle;
    kivo_Application::canvasWidth = WIDTH;
    kivo_Application::canvasHeight = HEIGHT;
    kvplat::servicesReset();
    kvplat::netAvailableOverride(1);
    holdClock(1'700'000'000'000);
    velmarch_GameShell::flags = 0;
    app = new SocialApplication();
    home = new kivo_Activity();
    app->setCurrentActivity(home.get());
  }

  void TearDown() override {
    stopService();
    // A screen and its widgets hold each other (the widgets' listener lists): undo that, so
    // that dropping the screens frees them.
    if (kivo_Datum::table) {
      for (kivo_Datum__ref& d : *kivo_Datum::table) pushed.push_back(kv_cast<kivo_Activity>(d));
    }
    for (kivo_Activity__ref& a : pushed) {
      if (auto* m = dynamic_cast<velmarch_MenuActivity*>(a.get())) m->dropTree();
    }
    pushed.clear();
    social_SocialActivity::releaseScreens();
    kivo_net_ImageCache::releaseInstance();
    velmarch_MenuActivity::releaseShared();
    kivo_Datum::table = nullptr;
    home = nullptr;
    app = nullptr;
    velmarch_GameShell::flags = 0;
    kvplat::servicesReset();
    kv_set_wall_clock(nullptr);
    releaseLoadedAssets();
    GfxFixture::TearDown();
  }

  // The wall clock stands at now (ms) until moved.
  static void holdClock(int64_t now) {
    fakeClockMillis = now;
    kv_set_wall_clock(&fakeClock);
  }

  // Runs frames until no transition is left (bounded).
  void settle() {
    for (int i = 0; i < 100 && dynamic_cast<kivo_ActivityTransition*>(app->activity.get()); ++i) app->update();
  }
  kivo_Activity* current() const { return app->activity.get(); }
  void push(kivo_Activity* a) {
    pushed.push_back(a);
    app->pushActivity(a);
    settle();
  }

  // Back as the key delivers it.
  void back() {
    app->keyReleased(kivo_Activity::KEY_BACK);
    settle();
  }

  // A social service on the stand-in web service (made once per test program), signed out.
  void startService() {
    if (!server) server = new WebService();
    kivo_Platform::deviceID = S("0123456789abcdef0123456789abcdef");
    kivo_Platform::deviceModel = S("Test Tablet");
    server->reset();
    social_SocialService::create(server->settings(), S("c1").get(), S("v1").get(), S("b2").get(), S("c3").get());
  }
  void stopService() {
    if (!social_SocialService::instance) return;
    social_SocialService::shutdown();
    // Let every exchange still on its way end here rather than in the next test.
    pumpUntil([] { return false; }, std::chrono::milliseconds(50));
  }
  social_SocialService* service() const { return social_SocialService::instance.get(); }
  // Pumps until the condition holds (bounded); false when it never did.
  template <class F>
  static bool until(F done) {
    return pumpUntil(done, std::chrono::seconds(10));
  }
  // A real sign-in on the stand-in, then a clean request log.
  void signIn() {
    Ref<EventRecorder> heard = new EventRecorder();
    service()->addListener(heard.get());
    service()->login();
    EXPECT_TRUE(until([&] { return !heard->heard.empty(); }));
    service()->removeListener(heard.get());
    EXPECT_TRUE(service()->isLoggedIn());
    server->reset();
  }
  // "METHOD /path" of every request the stand-in received since its last reset.
  std::vector<std::string> requests() {
    std::vector<std::string> out;
    kivo_util_ObjectList__ref log = server->log();
    for (int32_t i = 0; i < log->size(); ++i) {
      auto* m = dynamic_cast<kivo_util_ObjectMap*>(log->get(i).get());
      out.push_back(field(m, "method") + " " + field(m, "path"));
    }
    return out;
  }
  static std::string field(kivo_util_ObjectMap* m, const char* key) {
    lang_String__ref v = m ? kivo_net_JSONUtils::getStringOr(m, S(key).get()) : nullptr;
    return v ? v->toUtf8() : "";
  }

  // Compiles the datums and loads the table with the social classes.
  void loadDatums(const std::string& yaml) { loadCompiledDatums(assets, yaml); }

  // The widget of that id under root, depth first; null when none.
  static kivo_ui_Widget* find(kivo_ui_Widget* root, int32_t id) {
    if (!root) return nullptr;
    if (root->getId() == id) return root;
    if (auto* c = dynamic_cast<kivo_ui_Composite*>(root)) {
      for (int32_t i = 0; i < c->getChildCount(); ++i) {
        if (kivo_ui_Widget* w = find(c->childAt(i), id)) return w;
      }
    }
    return nullptr;
  }
  // A tap in the middle of the widget: its listeners hear its id.
  static void tap(kivo_ui_Widget* w) {
    ASSERT_NE(w, nullptr);
    const int32_t x = w->getX() + w->getWidth() / 2, y = w->getY() + w->getHeight() / 2;
    w->touchDown(x, y);
    w->touchUp(x, y);
  }
  // The texts of every text widget under root, depth first.
  static std::vector<std::string> texts(kivo_ui_Widget* root) {
    std::vector<std::string> out;
    collect(root, out);
    return out;
  }
  // The screen a menu activity shows now (its busy screen while waiting).
  static kivo_ui_Screen* shown(velmarch_MenuActivity* a) { return a->screen.get(); }
  static std::string busyText(velmarch_MenuActivity* a) {
    if (!a->busyScreen || a->screen != a->busyScreen) return "";
    return a->busyScreen->getMessage() ? a->busyScreen->getMessage()->toUtf8() : "?";
  }
  static bool busyBlocks(velmarch_MenuActivity* a) {
    return a->busyScreen && a->screen == a->busyScreen && a->busyUntilFrame > kivo_Application::currentFrame;
  }

  static inline WebService* server = nullptr;
  std::vector<kivo_Activity__ref> pushed;
  TempAssets assets;
  Ref<SocialApplication> app;
  kivo_Activity__ref home;

 private:
  static void collect(kivo_ui_Widget* w, std::vector<std::string>& out) {
    if (!w) return;
    if (auto* t = dynamic_cast<kivo_ui_TextWidget*>(w)) out.push_back(t->getText() ? t->getText()->toUtf8() : "");
    if (auto* c = dynamic_cast<kivo_ui_Composite*>(w)) {
      for (int32_t i = 0; i < c->getChildCount(); ++i) collect(c->childAt(i), out);
    }
  }
};

}  // namespace kv_test
