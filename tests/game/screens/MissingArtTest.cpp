// Art that does not decode: the main atlas page, the stage's picture and the map strip. The
// play screen and the map play on without them and draw everything else.

#include "PlayHarness.h"
#include "support/Expect.h"

namespace {

using namespace play_test;

const char* const STAGES =
    "deck.player: {class: Deck, entries: [[soldier, 2], [wall, 1]]}\n"
    "deck.computer: {class: Deck, entries: [[wall, 2]]}\n"
    "tiny: {class: Level, mode: 0, title: The ford, briefing: [first page], width: 3, height: 1,"
    " boardOffsetY: 300, playerStrategy: plan, opponentStrategy: plan, playerDeck: deck.player,"
    " opponentDeck: deck.computer, layout: [[0, 0, 0]]}\n";

class MissingArt : public PlayHarness {
 protected:
  MissingArt() { spoiledArt = {"main0.png", "bg.png", "strip.png"}; }
};

TEST_F(MissingArt, TheStageDrawsEverythingElse) {
  loadDatums(STAGES);
  ASSERT_EQ(kivo_util_Assets::getRegionImage(2), nullptr) << "the page must really be missing";
  velmarch_Game* game = startGame("tiny");
  EXPECT_EQ(game->background, nullptr);
  frames(31);
  // The hand's sprites are drawn; the hand bar and the picture are not.
  EXPECT_EQ(pixel(91 - 30, H - 76), FRAME0);
  EXPECT_EQ(pixel(W - 1, H - 1), 0u);
  EXPECT_EQ(pixel(W / 2, 100), 0u);
  // Every other image the screen draws: the card panel with its badges, the buttons, a message
  // with its title, and the card the panel shows.
  game->showCardPanel(get<velmarch_Card>("soldier").get(), 0);
  game->hintShown = game->pauseShown = game->confirmShown = true;
  frames(40);
  EXPECT_EQ(pixel(W / 2 + 92 - 30, 172), FRAME0) << "placed as for a panel of no width";
  game->startMessage(Array<lang_String__ref>::of({S("one line")}), S("A title").get(), -1);
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_EQ(game->messageState, velmarch_Game::MESSAGE_SHOWN);
  tap(W / 2, H / 2);
  frames(20);
}

TEST_F(MissingArt, TheMapShowsItsRegionsAndBriefingWithoutItsMarkersAndStrip) {
  loadDatums(STAGES);
  Ref<velmarch_World> m = new velmarch_World();
  m->mapImageIds = Array<int16_t>::of({1, 1});
  m->regionX = Array<int16_t>::of({100, 300});
  m->regionY = Array<int16_t>::of({300, 300});
  int16_t stage = 0;
  for (const auto& [name, index] : names) {
    if (name == "tiny") stage = static_cast<int16_t>(index);
  }
  m->regionStage = Array<int16_t>::of({stage, stage});
  m->progress = 1;
  m->backActivity = back;
  app->setCurrentActivity(m.get());
  m->onEnter();
  frames(3);
  tap(100 - m->scrollX, 300);
  for (int i = 0; i < 30 && m->panelState != velmarch_World::PANEL_SHOWN; ++i) frame();
  EXPECT_EQ(m->panelState, velmarch_World::PANEL_SHOWN);
  EXPECT_EQ(pixel(100 - m->scrollX, 300), 0u) << "no marker";
  tap(10, 10);
  EXPECT_EQ(screen(), back.get());
}

}  // namespace
