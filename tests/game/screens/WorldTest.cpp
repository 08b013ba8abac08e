// The world map: entering and its scroll limit, drags, flings and taps, the briefing panel, the
// markers, and starting a region's stage on the play screen.

#include "PlayHarness.h"
#include "game/screens/Story.h"

namespace {

using namespace play_test;

const char* const STAGES =
    "deck.player: {class: Deck, entries: [[soldier, 5]]}\n"
    "deck.computer: {class: Deck, entries: [[wall, 5]]}\n"
    "stage: {class: Level, title: The ford, briefing: [first page, second page], width: 3, height: 1,"
    " boardOffsetY: 300, playerStrategy: plan, opponentStrategy: plan, playerDeck: deck.player,"
    " opponentDeck: deck.computer, layout: [[0, 0, 0]]}\n";

class WorldMap : public PlayHarness {
 protected:
  // A map of two 2048-pixel strips (4096 wide, 64 high) with regions at these x (y 300), every
  // one playing "stage".
  Ref<velmarch_World> makeMap(std::vector<int16_t> xs, int32_t progress, Ref<velmarch_World> m = nullptr) {
    if (!kivo_Datum::table) loadDatums(STAGES);
    if (!m) m = new velmarch_World();
    m->mapImageIds = Array<int16_t>::of({1, 1});
    const int32_t n = static_cast<int32_t>(xs.size());
    m->regionX = Array<int16_t>::make(n);
    m->regionY = Array<int16_t>::make(n);
    m->regionStage = Array<int16_t>::make(n);
    int16_t stage = 0;
    for (const auto& [name, index] : names) {
      if (name == "stage") stage = static_cast<int16_t>(index);
    }
    for (int32_t i = 0; i < n; ++i) {
      (*m->regionX)[i] = xs[static_cast<size_t>(i)];
      (*m->regionY)[i] = 300;
      (*m->regionStage)[i] = stage;
    }
    m->progress = progress;
    m->backActivity = back;
    app->setCurrentActivity(m.get());
    m->onEnter();
    return m;
  }
  velmarch_World* map() { return dynamic_cast<velmarch_World*>(screen()); }

  // A story map over makeMap's regions with these results.
  Ref<velmarch_Story> makeStory(std::vector<int16_t> xs, int32_t progress, std::vector<int16_t> results) {
    Ref<velmarch_Story> s = new velmarch_Story();
    s->scores = Array<int16_t>::make(static_cast<int32_t>(results.size()));
    for (size_t i = 0; i < results.size(); ++i) (*s->scores)[static_cast<int32_t>(i)] = results[i];
    makeMap(std::move(xs), progress, s);
    return s;
  }

  // Pixels other than the map's own in the rows [top, bottom) of the middle third.
  int inkBetween(int top, int bottom) {
    int n = 0;
    for (int y = std::max(top, 0); y < bottom; ++y) {
      for (int x = W / 3; x < 2 * W / 3; ++x) n += pixel(x, y) != BACKGROUND && pixel(x, y) != 0u;
    }
    return n;
  }
};

TEST_F(WorldMap, EnteringLimitsTheScrollToTheCurrentRegion) {
  const struct {
    const char* what;
    std::vector<int16_t> xs;
    int32_t progress;
    int32_t maxScroll, scroll;
  } rows[] = {
      {"progress 2 of 5", {300, 900, 1500, 2500, 3500}, 2, 1500, 1500 - W / 2},
      {"every region done", {300, 900, 1500, 2500, 3500}, 5, 4096 - W, 0},
      {"past the regions", {300, 900, 1500, 2500, 3500}, 1000, 4096 - W, 0},
      {"no regions", {}, 0, 4096 - W, 0},
      {"the current region near the left end", {100, 900}, 0, 100, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    Ref<velmarch_World> m = makeMap(r.xs, r.progress);
    EXPECT_EQ(m->mapWidth, 4096);
    EXPECT_EQ(m->mapHeight, 64);
    EXPECT_EQ(m->scrollY, 0);
    EXPECT_EQ(m->maxScrollX, r.maxScroll);
    EXPECT_EQ(m->scrollX, r.scroll);
    EXPECT_EQ(m->selectedRegion, -1);
    // Leaving and coming back keeps the scroll when every region is open.
    m->scrollX = 77;
    m->onEnter();
    EXPECT_EQ(m->scrollX, r.progress < static_cast<int32_t>(r.xs.size()) ? r.scroll : 77);
  }
}

TEST_F(WorldMap, DragsScrollAndFlingOnlyRightAfterAMove) {
  const struct {
    const char* what;
    int dx;          // one move this far left, then the release
    int ticksAfter;  // updates between the move and the release
    int32_t mode, scroll, fling;
  } rows[] = {
      {"16 pixels is a tap", 16, 0, velmarch_World::IDLE, 1000, 0},
      // The drag's first step covers the whole way from the touch-down: 37 pixels.
      {"17 pixels drags", 17, 0, velmarch_World::IDLE, 1000 + 37, -(37 << 16)},
      {"a release one update later flings", 17, 1, velmarch_World::IDLE, 1000 + 37, -(37 << 16)},
      {"two updates later it does not", 17, 2, velmarch_World::IDLE, 1000 + 37, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    Ref<velmarch_World> m = makeMap({300, 3000}, 1000);
    m->scrollX = 1000;
    down(200, 400);
    EXPECT_EQ(m->inputMode, velmarch_World::PRESSED);
    move(200 - r.dx, 400);  // the first step only decides: a drag moves from the next one
    if (r.dx > 16) {
      EXPECT_EQ(m->inputMode, velmarch_World::DRAGGING);
      move(200 - r.dx - 20, 400);
      EXPECT_EQ(m->scrollX, 1000 + 37);
      frames(r.ticksAfter);
    }
    up(200 - r.dx - 20, 400);
    EXPECT_EQ(m->inputMode, r.mode);
    EXPECT_EQ(m->flingVelocity, r.fling);
    if (r.fling) {
      // The fling slows by half a pixel an update.
      frame();
      EXPECT_EQ(m->scrollX, r.scroll + 37);
      EXPECT_EQ(m->flingVelocity, -(37 << 16) + 0x8000);
    } else if (r.dx > 16) {
      EXPECT_EQ(m->scrollX, r.scroll);
    }
  }
}

TEST_F(WorldMap, ATapSelectsAnOpenRegionWithItsBriefingAndTheStartButtonPlaysIt) {
  Ref<velmarch_World> m = makeMap({300, 700, 1100}, 1);
  const int32_t sx = m->scrollX;
  // A locked region selects nothing.
  tap(1100 - sx, 300);
  EXPECT_EQ(m->selectedRegion, -1);
  EXPECT_EQ(m->inputMode, velmarch_World::IDLE);
  EXPECT_EQ(takeSounds(), std::vector<int32_t>{});
  // The current one: a click and its briefing.
  tap(700 - sx + 63, 300 - 64);
  EXPECT_EQ(m->selectedRegion, 1);
  EXPECT_EQ(m->inputMode, velmarch_World::BRIEFING);
  EXPECT_EQ(takeSounds(), (std::vector<int32_t>{174}));
  EXPECT_EQ(m->selectedStage, get<velmarch_Level>("stage"));
  // The panel: page one with the title, 8 updates of fade, then shown.
  frame();
  EXPECT_EQ(m->panelState, velmarch_World::PANEL_IN);
  EXPECT_EQ(m->pageIndex, 1);
  frames(8);
  EXPECT_EQ(m->panelState, velmarch_World::PANEL_SHOWN);
  EXPECT_EQ(m->panelAlpha, 255);
  EXPECT_GT(m->panelTop, H / 2);
  // A down during the briefing is ignored; its up on the panel turns the page.
  down(W / 2, m->panelTop + 1);
  EXPECT_EQ(m->inputMode, velmarch_World::BRIEFING);
  up(W / 2, m->panelTop + 1);
  EXPECT_EQ(m->panelState, velmarch_World::PANEL_OUT);
  frames(9);
  EXPECT_EQ(m->pageIndex, 2);
  EXPECT_EQ(m->panelState, velmarch_World::PANEL_IN);
  frames(8);
  // A tap on the panel's top edge itself closes it (only below it turns the page).
  tap(W / 2, m->panelTop);
  EXPECT_EQ(m->panelState, velmarch_World::PANEL_NONE);
  EXPECT_EQ(m->inputMode, velmarch_World::BRIEFING);
  frame();
  EXPECT_EQ(m->inputMode, velmarch_World::IDLE);
  EXPECT_EQ(m->selectedRegion, 1);
  // The start button plays the selected region's stage with the map to come back to.
  takeSounds();
  if (!velmarch_Game::instance) new velmarch_Game();
  tap(W - 20, 15);
  velmarch_Game* game = velmarch_Game::instance.get();
  EXPECT_EQ(screen(), game);
  EXPECT_EQ(game->backActivity.get(), m.get());
  EXPECT_EQ(game->level, get<velmarch_Level>("stage"));
  EXPECT_EQ(game->level->regionIndex, 1);
  EXPECT_EQ(m->inputMode, velmarch_World::IDLE);
  EXPECT_EQ(takeSounds(), std::vector<int32_t>{});  // the tap in idle starts without a click
}

TEST_F(WorldMap, TheBriefingTitleShowsWithItsFirstPageOnly) {
  Ref<velmarch_World> m = makeMap({300}, 0);
  tap(300 - m->scrollX, 300);
  ASSERT_EQ(m->inputMode, velmarch_World::BRIEFING);
  std::vector<std::pair<int32_t, int32_t>> pages;  // (page, panel height as the top shows it)
  for (int page = 1; page <= 2; ++page) {
    for (int i = 0; i < 30 && m->panelState != velmarch_World::PANEL_SHOWN; ++i) frame();
    ASSERT_EQ(m->panelState, velmarch_World::PANEL_SHOWN);
    pages.push_back({m->pageIndex, (H - 10) - m->panelTop});
    tap(W / 2, H - 20);
  }
  // With the title the panel is taller than the image; the second page has none.
  EXPECT_EQ(pages[0].first, 1);
  EXPECT_EQ(pages[1].first, 2);
  EXPECT_EQ(pages[1].second, PANEL_H);
  EXPECT_GE(pages[0].second, PANEL_H);
  frames(9);
  EXPECT_EQ(m->panelState, velmarch_World::PANEL_NONE);
  EXPECT_EQ(m->inputMode, velmarch_World::IDLE);
}

TEST_F(WorldMap, TheBackButtonReturnsWhateverTheMode) {
  Ref<velmarch_World> m = makeMap({300}, 0);
  tap(300 - m->scrollX, 300);
  ASSERT_EQ(m->inputMode, velmarch_World::BRIEFING);
  tap(10, 10);
  EXPECT_EQ(screen(), back.get());
}

TEST_F(WorldMap, MarkersShowDoneCurrentAndLockedAndTheSelectedPanelDraws) {
  Ref<velmarch_World> m = makeMap({200, 400, 600}, 1);
  m->scrollX = 0;
  frame();
  // The done and current markers bob (by at most 4 pixels down here); probe inside them.
  EXPECT_EQ(pixel(200, 310), MARKER_DONE);
  EXPECT_EQ(pixel(400, 310), MARKER_CURRENT);
  EXPECT_EQ(pixel(600, 300), 0u) << "off the canvas";
  m->scrollX = 300;
  frame();
  EXPECT_EQ(pixel(300, 300), MARKER_LOCKED);
  tap(100, 300);  // region 1, now at x 100
  frames(12);
  EXPECT_EQ(pixel(100, 300), MARKER_CURRENT);
  EXPECT_EQ(pixel(W / 2, m->panelTop + 5), PANEL);
  EXPECT_EQ(pixel(W - 30, 20), 0xE0E0E0u) << "the start button";
  EXPECT_EQ(pixel(20, 20), 0xE0E0E0u) << "the back button";
}

TEST_F(WorldMap, TheStoryShowsItsTotalAtTheTopAndResultsAbove50OverTheBriefing) {
  struct Case {
    int16_t result;
    bool shown;
  } cases[] = {{50, false}, {51, true}, {100, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    Ref<velmarch_Story> s = makeStory({300, 700}, 1, {c.result, 0});
    EXPECT_EQ(s->total, 10 * c.result);
    frame();
    EXPECT_GT(inkBetween(8, 30), 0) << "the total";
    tap(300 - s->scrollX, 300);
    frames(9);
    ASSERT_EQ(s->panelState, velmarch_World::PANEL_SHOWN);
    ASSERT_EQ(s->pageIndex, 1);
    EXPECT_EQ(inkBetween(s->panelTop - 12, s->panelTop) > 0, c.shown);
    // The second page shows no result.
    tap(W / 2, H - 20);
    frames(18);
    ASSERT_EQ(s->pageIndex, 2);
    EXPECT_EQ(inkBetween(s->panelTop - 12, s->panelTop), 0);
  }
}

TEST_F(WorldMap, AWonStoryStageRenewsTheTotalText) {
  Ref<velmarch_Story> s = makeStory({300, 700}, 1, {60, 0});
  const int32_t before = s->totalText->getWidth();  // 600
  tap(300 - s->scrollX, 300);
  ASSERT_TRUE(s->stageWon(s->selectedStage.get(), 9, 9));
  EXPECT_EQ(s->total, 1000);
  EXPECT_GT(s->totalText->getWidth(), before);
}

}  // namespace
