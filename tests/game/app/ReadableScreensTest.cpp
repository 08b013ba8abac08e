// Every text the shipped screens show stands out from what lies behind it and keeps clear of the
// canvas's edges: each screen is drawn
// on the shipped art at the 600 x 1024 canvas, then drawn again with the fonts' pages emptied;
// the pixels that change are the texts, and each glyph's core must reach a contrast ratio of 4.5
// against the same pixels without it (relative luminance, as for printed text).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "framework/core/LC.h"
#include "framework/gfx/Graphics2D.h"
#include "framework/text/BitmapFont.h"
#include "framework/text/Font.h"
#include "game/app/Options.h"
#include "game/app/Pause.h"
#include "game/app/ShippedScene.h"
#include "game/app/Start.h"
#include "game/app/Title.h"
#include "game/screens/Duel.h"
#include "game/screens/Game.h"
#include "game/screens/MenuActivity.h"
#include "game/screens/Story.h"
#include "game/screens/Tutorial.h"
#include "native/platform/State.h"
#include "social/About.h"
#include "social/AgeGate.h"
#include "social/GlobalLeaderboard.h"
#include "social/service/SocialService.h"
#include "support/Expect.h"
#include "support/Pump.h"
#include "support/WebService.h"

namespace {

double channel(uint32_t c) {
  const double v = c / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
double luminance(uint32_t rgb) {
  return 0.2126 * channel(rgb >> 16 & 0xFF) + 0.7152 * channel(rgb >> 8 & 0xFF) + 0.0722 * channel(rgb & 0xFF);
}
double contrast(uint32_t a, uint32_t b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
bool differs(uint32_t a, uint32_t b) {
  for (int s : {0, 8, 16}) {
    if (std::abs(static_cast<int>(a >> s & 0xFF) - static_cast<int>(b >> s & 0xFF)) > 24) return true;
  }
  return false;
}

// The save folder a screen was given, when it needed one.
std::string titleSaves;

class ReadableScreens : public ::testing::Test, public shipped_test::ShippedScene {
 protected:
  void TearDown() override {
    finish();
    kivo_Graphics2D::instance = nullptr;
  }

  // Opens the shipped content in the language (English when null); `show` brings the screen to
  // the state to check and returns it.
  void check(const std::string& what, const char* language, const std::function<kivo_Activity*()>& show) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(open(600, 1024)) << gl->error();
    if (language) {
      kivo_Platform::currentLanguage = lang_String::fromUtf8(language);
      kivo_LC::init();
      ASSERT_TRUE(kivo_LC::currentLanguage->equals(kivo_Platform::currentLanguage.get()));
      kivo_Datum::table = nullptr;
      kivo_DatumManager::load(lang_String::fromUtf8("resources").get());
    }
    new velmarch_Game();
    velmarch_Game::instance->backActivity = new kivo_Activity();
    kivo_Activity* screen = show();
    ASSERT_NE(screen, nullptr);
    frame(screen);
    const std::vector<uint32_t> with = gl->pixels();
    emptyFontPages();
    kivo_Graphics3D::instance->clear(0xFF000000);
    app->draw();
    const std::vector<uint32_t> without = gl->pixels();
    finish();
    glyphsReadable(with, without, what);
  }

 private:
  void finish() {
    if (social_SocialService::instance) {
      social_SocialService::shutdown();
      pumpUntil([] { return false; }, std::chrono::milliseconds(50));
    }
    // A menu's tree holds itself through its listeners: let it go, or the screen outlives the test.
    if (app) {
      if (auto* shown = dynamic_cast<velmarch_MenuActivity*>(app->activity.get())) shown->dropTree();
    }
    if (social_GlobalLeaderboard::instance) social_GlobalLeaderboard::instance->dropTree();
    social_GlobalLeaderboard::instance = nullptr;
    close();
    kivo_LC::shutdown();
    kivo_Platform::currentLanguage = nullptr;
    kvplat::servicesReset();
    if (!titleSaves.empty()) {
      unsetenv("KV_DATA_DIR");
      std::error_code ec;
      std::filesystem::remove_all(titleSaves, ec);
      titleSaves.clear();
    }
  }

  static void emptyFontPages() {
    for (const kivo_Font__ref& f : *kivo_Font::fonts) {
      kivo_BitmapFont* font = dynamic_cast<kivo_BitmapFont*>(f.get());
      kivo_Image* page = font ? font->getPageImage() : nullptr;
      if (!page || page->isDisposed()) continue;
      kivo_Texture__ref t = page->getTexture();
      std::vector<uint8_t> clear(static_cast<size_t>(t->getWidth()) * t->getHeight() * 4, 0);
      const GLenum format = t->getFormat() == 0 ? GL_ALPHA : t->getFormat() == 1 ? GL_LUMINANCE
                            : t->getFormat() == 2 ? GL_LUMINANCE_ALPHA : t->getFormat() == 3 ? GL_RGB : GL_RGBA;
      t->bindForUpdate();
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t->getWidth(), t->getHeight(), format, GL_UNSIGNED_BYTE, clear.data());
      t->unbindAfterUpdate();
    }
  }

  static int change(uint32_t a, uint32_t b) {
    int d = 0;
    for (int s : {0, 8, 16}) d = std::max(d, std::abs(static_cast<int>(a >> s & 0xFF) - static_cast<int>(b >> s & 0xFF)));
    return d;
  }

  // Each glyph (8-connected changed pixels) is judged by its core, the pixels changed at least
  // three quarters as much as its most changed one (its edges are blended): their median
  // contrast must reach 4.5.
  static void glyphsReadable(const std::vector<uint32_t>& with, const std::vector<uint32_t>& without,
                             const std::string& what) {
    constexpr int W = 600, H = 1024, EDGE = 12;
    std::vector<int> seen(static_cast<size_t>(W) * H, 0);
    int glyphs = 0, faint = 0;
    std::ostringstream report;
    for (int start = 0; start < W * H; ++start) {
      if (seen[start] || !differs(with[start], without[start])) continue;
      std::vector<int> todo = {start}, glyph;
      seen[start] = 1;
      int x0 = W, y0 = H, x1 = 0, y1 = 0, most = 0;
      while (!todo.empty()) {
        const int i = todo.back();
        todo.pop_back();
        glyph.push_back(i);
        most = std::max(most, change(with[i], without[i]));
        const int x = i % W, y = i / W;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy, j = ny * W + nx;
            if (nx < 0 || ny < 0 || nx >= W || ny >= H || seen[j] || !differs(with[j], without[j])) continue;
            seen[j] = 1;
            todo.push_back(j);
          }
        }
      }
      if (glyph.size() < 4) continue;  // a stray edge pixel, not a glyph
      ++glyphs;
      // A text closer to the canvas's edge than the frame of a finger reads as cut by it.
      EXPECT_TRUE(x0 >= EDGE && y0 >= EDGE && x1 < W - EDGE && y1 < H - EDGE)
          << what << ": a text at (" << x0 << ", " << y0 << ")-(" << x1 << ", " << y1 << ") touches the edge";
      std::vector<std::pair<double, int>> core;
      for (int i : glyph) {
        if (4 * change(with[i], without[i]) >= 3 * most) core.emplace_back(contrast(with[i], without[i]), i);
      }
      std::nth_element(core.begin(), core.begin() + core.size() / 2, core.end());
      const auto [median, at] = core[core.size() / 2];
      if (median < 4.5 && ++faint <= 5) {
        report << "\n  (" << x0 << ", " << y0 << ")-(" << x1 << ", " << y1 << "): " << std::hex << with[at] << " on "
               << without[at] << std::dec << ", " << median << ":1";
      }
    }
    EXPECT_GT(glyphs, 0) << what << " shows no text";
    EXPECT_EQ(faint, 0) << what << ": " << faint << " of " << glyphs << " glyphs under 4.5:1" << report.str();
  }
};

velmarch_Level* storyStage(int32_t i) {
  velmarch_Story* story = kv_cast<velmarch_Story>(kivo_Datum::get(velmarch_Story::DATUM)).get();
  return story ? kv_cast<velmarch_Level>(kivo_Datum::get((*story->regionStage)[i])).get() : nullptr;
}

// The play screen with its first message shown.
kivo_Activity* stageWithMessage(velmarch_Level* level, int32_t end) {
  velmarch_Game* game = velmarch_Game::instance.get();
  if (!level) return nullptr;
  game->startStage(level);
  if (end != velmarch_GameBoard::PLAYING) game->endDuel(end);
  for (int i = 0; i < 12; ++i) {
    game->update();
    game->draw();
  }
  return game;
}

// A map with the first region's briefing open.
kivo_Activity* briefing(velmarch_World* map) {
  if (!map) return nullptr;
  map->onEnter();
  map->update();
  map->draw();
  map->selectRegionAt((*map->regionX)[0] - map->scrollX, (*map->regionY)[0] - map->scrollY);
  for (int i = 0; i < 30; ++i) {
    map->update();
    map->draw();
  }
  EXPECT_GE(map->selectedRegion, 0) << "the briefing is open";
  return map;
}

kivo_Activity* cardPanel() {
  velmarch_Game* game = velmarch_Game::instance.get();
  velmarch_Level* level = storyStage(0);
  if (!level) return nullptr;
  game->startStage(level);
  game->messageState = velmarch_Game::MESSAGE_NONE;
  game->phase = velmarch_Game::WAITING;
  game->nextTurn();
  game->showCardPanel((*level->playerDeck->cards)[0].get(), 0);
  for (int i = 0; i < 12; ++i) {
    game->update();
    game->draw();
  }
  return game;
}

// A menu screen entered as the title enters it, its fade run to the end.
kivo_Activity* menu(kivo_Activity* screen) {
  if (!kivo_Graphics2D::instance) kivo_Graphics2D::init();
  kivo_Application::instance->switchActivity(screen);
  for (int i = 0; i < 40; ++i) {
    kivo_Application::instance->update();
    kivo_Application::instance->draw();
    ++kivo_Application::currentFrame;
  }
  return kivo_Application::instance->activity.get();
}

// The global leaderboard showing a page of the stand-in web service (one stand-in a process).
kivo_Activity* leaderboard() {
  static WebService web;
  setenv("KV_NET_GUARD", "1", 1);
  kvplat::netAvailableOverride(1);
  kivo_Platform::deviceID = S("0123456789abcdef0123456789abcdef");
  kivo_Platform::deviceModel = S("Test Tablet");
  web.reset();
  web.ok(R"({"cmd": "data", "leaderboard": [)"
          R"({"rank": 0, "score": 98760, "name": "Marguerite-Aurore"}, {"rank": 1, "score": 87500, "name": "Tom"},)"
          R"({"rank": 2, "score": 70120, "name": "Wolfwood Ranger"}, {"rank": 3, "score": 64400, "name": "Me", "me": 1},)"
          R"({"rank": 4, "score": 51230, "name": "Old Ford Keeper"}, {"rank": 5, "score": 9990, "name": "Ann"}]})");
  social_SocialService::create(web.settings(), S("c1").get(), S("v1").get(), S("b2").get(), S("c3").get());
  kivo_Activity* board = menu(social_GlobalLeaderboard::getInstance());
  auto* shown = dynamic_cast<social_GlobalLeaderboard*>(board);
  const bool arrived = shown && pumpUntil([shown] {
    return shown->model && shown->model->entries && shown->screen != shown->busyScreen;
  }, std::chrono::seconds(10));
  EXPECT_TRUE(arrived) << "the page arrived";
  for (int i = 0; i < 40; ++i) {
    kivo_Application::instance->update();
    kivo_Application::instance->draw();
    ++kivo_Application::currentFrame;
  }
  return board;
}

// The title as start-up enters it, on an empty save folder (removed by the fixture).
kivo_Activity* title() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kv-readable-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return nullptr;
  titleSaves = pattern;
  setenv("KV_DATA_DIR", (pattern + "/").c_str(), 1);
  return menu(new velmarch_Title());
}

struct Screen {
  const char* name;
  kivo_Activity* (*show)();
  const char* language = nullptr;
};
void PrintTo(const Screen& s, std::ostream* out) { *out << s.name; }

class EveryShippedScreen : public ReadableScreens, public ::testing::WithParamInterface<Screen> {};

// A screen a process: emptied font pages stay empty for what the process loads after.
TEST_P(EveryShippedScreen, ShowsItsTextsReadably) { check(GetParam().name, GetParam().language, GetParam().show); }

INSTANTIATE_TEST_SUITE_P(
    Shipped, EveryShippedScreen,
    ::testing::Values(
        Screen{"TutorialMessage", [] { return stageWithMessage((*velmarch_Tutorial::stages)[0].get(), 0); }},
        Screen{"StageWon", [] { return stageWithMessage(storyStage(0), velmarch_GameBoard::WON); }},
        Screen{"StageLost", [] { return stageWithMessage(storyStage(0), velmarch_GameBoard::LOST); }},
        Screen{"CardPanel", cardPanel},
        Screen{"StoryMap", [] { return briefing(kv_cast<velmarch_World>(kivo_Datum::get(velmarch_Story::DATUM)).get()); }},
        Screen{"DuelMap", [] { return briefing(kv_cast<velmarch_World>(kivo_Datum::get(velmarch_Duel::DATUM)).get()); }},
        Screen{"About", [] { return menu(social_About::getInstance()); }},
        Screen{"AgeGate", [] { return menu(social_AgeGate::getInstance()); }},
        Screen{"AgeGateInFrench", [] { return menu(social_AgeGate::getInstance()); }, "fr"},
        Screen{"GlobalLeaderboard", leaderboard},
        Screen{"GlobalLeaderboardInFrench", leaderboard, "fr"},
        Screen{"Title", title},
        Screen{"Start", [] { return menu(new velmarch_Start()); }},
        Screen{"Options", [] { return menu(new velmarch_Options()); }},
        Screen{"Pause", [] { return menu(new velmarch_Pause()); }}),
    [](const ::testing::TestParamInfo<Screen>& info) { return std::string(info.param.name); });

}  // namespace
