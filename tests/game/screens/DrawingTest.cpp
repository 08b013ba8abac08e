// What the play screen draws, probed on the off-screen surface: the hand, units with their
// digits, damage numbers, the panels and buttons; and the message panel's timeline.

#include "PlayHarness.h"

namespace {

using namespace play_test;

const char* const TINY =
    "deck.player: {class: Deck, entries: [[soldier, 2], [replacer, 0], [wall, 1]]}\n"
    "deck.computer: {class: Deck, entries: [[wall, 2]]}\n"
    "tiny: {class: Level, mode: 0, width: 3, height: 1, boardOffsetY: 300, playerStrategy: plan,"
    " opponentStrategy: plan, playerDeck: deck.player, opponentDeck: deck.computer, layout: [[0, 0, 0]]}\n"
    "pair: {class: Level, mode: 3, width: 3, height: 1, boardOffsetY: 300, playerStrategy: plan,"
    " opponentStrategy: plan, playerDeck: deck.player, opponentDeck: deck.computer, layout: [[0, 0, 0]]}\n"
    "lesson: {class: Level, mode: 2, width: 3, height: 1, boardOffsetY: 300, playerStrategy: plan,"
    " opponentStrategy: plan, playerDeck: deck.player, opponentDeck: deck.computer, layout: [[0, 0, 0]]}\n"
    "tutorial: {class: Tutorial, stages: [lesson]}\n";

constexpr uint32_t GREEN = 0x00FF00, YELLOW = 0xFFFF00, BLACK = 0x000000, WHITE = 0xFFFFFF;

class Drawing : public PlayHarness {
 protected:
  velmarch_Game* begin(const char* level = "tiny") {
    loadDatums(TINY);
    velmarch_Game* g = startGame(level);
    frames(31);
    return g;
  }
  velmarch_Game* g() { return velmarch_Game::instance.get(); }
  std::pair<int, int> cellOnScreen(int32_t i) {
    velmarch_Unit* u = (*g()->cells)[i].get();
    return {u->x + g()->boardX - g()->scrollX, u->y + g()->boardY - g()->scrollY};
  }
};

TEST_F(Drawing, TheHandShowsEachCardWithItsValuesAndCount) {
  begin();
  frame();
  const int y = H - 76;
  // Card 0 (a soldier, 3 / 2, two copies) at x 91: its frame, its picture, health left in
  // green, attack right in yellow, the count in white at the bottom left.
  EXPECT_EQ(pixel(91 - 30, y), FRAME0);
  EXPECT_EQ(pixel(91, y), PICTURE);
  EXPECT_EQ(pixel(91 - 48, y), GREEN);
  EXPECT_EQ(pixel(91 + 47, y), YELLOW);
  EXPECT_EQ(pixel(91 - 66, H - 28), WHITE);
  EXPECT_EQ(pixel(91 - 66, H - 40), HAND_BAR);
  // Card 1 has no copies left: its picture is grey, half see-through over its frame.
  EXPECT_EQ(pixel(91 + 143, y), 0x90A0E0u);
  // Selected, a card pulses and shows the selected frame.
  tap(91 + 143 * 2, y);
  frame();
  EXPECT_EQ(pixel(91 + 286 - 30, y), SELECTED);
  EXPECT_EQ(pixel(W - 1, H - 1), HAND_BAR);
}

TEST_F(Drawing, AUnitShowsItsFrameAndDigitsAndTheComputersHandIsHidden) {
  velmarch_Game* game = begin();
  tap(91, H - 76);
  auto [x, y] = cellOnScreen(1);
  tap(x, y);
  frame();
  // The tentative unit is drawn selected.
  EXPECT_EQ(pixel(x - 30, y), SELECTED);
  tap(W - 20, 15);
  for (int i = 0; i < 30 && game->phase != velmarch_Game::COMPUTER_PLACED; ++i) frame();
  ASSERT_EQ(game->phase, velmarch_Game::COMPUTER_PLACED);
  EXPECT_EQ(pixel(x - 30, y), FRAME0);
  EXPECT_EQ(pixel(x, y), PICTURE);
  EXPECT_EQ(pixel(x - 48, y), GREEN);
  EXPECT_EQ(pixel(x + 47, y), YELLOW);
  EXPECT_EQ(pixel(x, y + 48), CELL) << "the board cell around the card";
  // The computer's placement is shown as its tentative one; its hand is not drawn.
  auto [cx, cy] = cellOnScreen(game->previewCell);
  EXPECT_EQ(pixel(cx - 30, cy), SELECTED);
  EXPECT_EQ(pixel(W / 2, H - 40), BACKGROUND);
  for (int i = 0; i < 50 && game->phase == velmarch_Game::COMPUTER_PLACED; ++i) frame();
  EXPECT_EQ(pixel(cx - 30, cy), FRAME1);
}

TEST_F(Drawing, ADamageNumberRisesOverTheStruckUnit) {
  velmarch_Game* game = begin();
  tap(91, H - 76);
  auto [x, y] = cellOnScreen(1);
  tap(x, y);
  tap(W - 20, 15);
  for (int i = 0; i < 200 && game->phase != velmarch_Game::HIT; ++i) frame();
  ASSERT_EQ(game->phase, velmarch_Game::HIT);
  velmarch_Unit* wall = game->board->currentTarget.get();
  const int wx = wall->x + game->boardX - game->scrollX, wy = wall->y + game->boardY - game->scrollY;
  frames(12);
  // "-2" (two glyphs 6 wide, one apart), 40 pixels up after 10 updates, over the wall's frame.
  EXPECT_EQ(pixel(wx - 3, wy - 40), WHITE);
  EXPECT_EQ(pixel(wx + 4, wy - 40), WHITE);
  EXPECT_EQ(pixel(wx, wy - 40), FRAME1);
  EXPECT_EQ(pixel(wx - 3, wy - 30), FRAME1);
}

TEST_F(Drawing, TheTwoPlayerHandIsDrawnForEitherSide) {
  velmarch_Game* game = begin("pair");
  tap(91, H - 76);
  auto [x, y] = cellOnScreen(0);
  tap(x, y);
  tap(W - 20, 15);
  for (int i = 0; i < 60 && !(game->phase == velmarch_Game::WAITING && game->currentSide == 1); ++i) frame();
  ASSERT_EQ(game->currentSide, 1);
  frame();
  EXPECT_EQ(pixel(91 - 30, H - 76), FRAME1);
}

TEST_F(Drawing, TheHintFadesInOverThirtyUpdates) {
  velmarch_Game* game = begin();
  game->hintShown = true;
  const int32_t from = game->hintTime;
  for (const auto& [since, grey] : std::vector<std::pair<int, int>>{{0, -1}, {1, 8}, {15, 127}, {30, 255}, {45, 255}}) {
    while (velmarch_Game::currentFrame < from + since) frame();
    if (grey < 0) {
      EXPECT_NE(pixel(W / 2, 20), 0xE0E0E0u);
      continue;
    }
    EXPECT_EQ(game->hintButton->getColor(), static_cast<int32_t>(0x01010101u * static_cast<uint32_t>(grey))) << since;
  }
  EXPECT_EQ(pixel(W / 2, 20), 0xE0E0E0u);
  EXPECT_EQ(pixel(20, 20), 0xE0E0E0u) << "pause";
}

TEST_F(Drawing, TheCardPanelShowsThePrintedCard) {
  velmarch_Game* game = begin();
  tap(91, H - 76);
  tap(91, H - 76);
  ASSERT_TRUE(game->cardPanelShown);
  EXPECT_EQ(game->panelUnit->health, 3);
  frame();
  const int px = (W - PANEL_W) / 2;
  EXPECT_EQ(pixel(px + 5, 85), PANEL);
  EXPECT_EQ(pixel(px + 92, 172), PICTURE);
  EXPECT_EQ(pixel(px + 92 - 30, 172), FRAME0);
  EXPECT_EQ(game->areas->find(0, 80), velmarch_Game::AREA_PANEL);
}

TEST_F(Drawing, UnitsOutsideTheCullingBandAreNotDrawnAndDigitsKeepTheirSize) {
  velmarch_Game* game = begin();
  velmarch_Unit* u = (*game->cells)[0].get();
  game->board->placeUnit(u, get<velmarch_Card>("soldier").get(), 0);
  kivo_Sprite* frame0 = (*game->cardFrames)[0].get();
  for (const auto& [x, drawn] : std::vector<std::pair<int, bool>>{{-71, false}, {-70, true}, {W + 70, true}, {W + 71, false}}) {
    frame0->setFrame(1);
    game->drawUnit(u, false, x, 300);
    EXPECT_EQ(frame0->getFrame() == 0, drawn) << x;
  }
  // Under a card scaled twice, the health digit moves twice as far out but keeps its size.
  kivo_Graphics3D::instance->clear(0xFF000000);
  kivo_Transform2D__ref t = new kivo_Transform2D();
  t->setScale(2 << 16);
  t->setTranslation(240 << 16, 300 << 16);
  game->drawDigit(t.get(), -48, 0, 3, static_cast<int32_t>(0xFF00FF00u));
  EXPECT_EQ(pixel(240 - 96, 300), GREEN);
  EXPECT_EQ(pixel(240 - 96 - 3, 296), GREEN);
  EXPECT_EQ(pixel(240 - 96 + 2, 304), GREEN);
  EXPECT_EQ(pixel(240 - 96 - 4, 300), BLACK);
  EXPECT_EQ(pixel(240 - 96 + 4, 300), BLACK);
  EXPECT_EQ(pixel(240 - 96, 306), BLACK);
}

TEST_F(Drawing, TheHandBarTilesFromTheLeftEdgeWhateverTheScroll) {
  velmarch_Game* game = begin();
  // The first tile starts at (-96 - scroll) rem 858, never right of the left edge.
  for (int scroll : {0, 1, 857, 858, 2000}) {
    game->handScroll = scroll;
    kivo_Graphics3D::instance->clear(0xFF000000);
    game->drawHand();
    EXPECT_EQ(pixel(0, H - 5), HAND_BAR) << scroll;
    EXPECT_EQ(pixel(W - 1, H - 5), HAND_BAR) << scroll;
  }
}

// Each row: the message's lines, taps by frame (area: 'c' the skip button, 'o' elsewhere),
// and per frame the state, the panel's opacity (-1 when not drawn) and the line index.
struct MessageRow {
  const char* what;
  const char* level;
  int lines;
  std::vector<std::pair<int, char>> taps;  // after that frame
  std::vector<std::tuple<int, int, int, int>> expect;  // frame, state, opacity, line index
};

TEST_F(Drawing, MessagesFadeInAndOutLineByLine) {
  constexpr int32_t NOT_DRAWN = 0x12345678;
  loadDatums(TINY);
  const MessageRow rows[] = {
      {"no lines: over in the first update", "tiny", 0, {}, {{1, 0, -1, 0}}},
      // The line is laid out before the update's frame count moves on: it is first drawn one
      // update into its fade.
      {"a line fades in over 8 updates", "tiny", 2, {},
       {{1, 3, 31, 1}, {2, 3, 63, 1}, {7, 3, 223, 1}, {8, 2, 255, 1}, {40, 2, 255, 1}}},
      {"a tap during the fade-in fades out from its start", "tiny", 2, {{4, 'o'}},
       {{4, 3, 127, 1}, {5, 4, 96, 1}, {7, 4, 32, 1}, {8, 1, -1, 1}, {9, 3, 31, 2}}},
      {"a tap on a shown line moves on at once", "tiny", 2, {{17, 'o'}}, {{17, 2, 255, 1}, {18, 1, -1, 1}, {19, 3, 31, 2}}},
      {"the skip button ends it", "tiny", 2, {{5, 'c'}}, {{6, 0, -1, 1}}},
      {"a tutorial has no skip", "lesson", 2, {{5, 'c'}}, {{6, 4, 64, 1}}},
      {"the last line out ends it", "tiny", 1, {{17, 'o'}}, {{18, 1, -1, 1}, {19, 0, -1, 1}}},
  };
  for (const MessageRow& r : rows) {
    SCOPED_TRACE(r.what);
    velmarch_Game* game = startGame(r.level);
    game->phase = velmarch_Game::DRAGGING_VIEW;  // a phase whose update does nothing
    ArrayRef<lang_String__ref> lines = Array<lang_String__ref>::make(r.lines);
    for (int i = 0; i < r.lines; ++i) (*lines)[i] = lang_String::fromUtf8("line");
    game->startMessage(lines, nullptr, 0);
    const int32_t start = velmarch_Game::currentFrame;
    size_t next = 0;
    const int last = std::get<0>(r.expect.back());
    for (int f = 1; f <= last; ++f) {
      game->messageImage->setColor(NOT_DRAWN);
      frame();
      if (next < r.expect.size() && std::get<0>(r.expect[next]) == f) {
        const auto& [ef, state, opacity, index] = r.expect[next++];
        EXPECT_EQ(velmarch_Game::currentFrame - start, ef);
        EXPECT_EQ(game->messageState, state) << "frame " << f;
        const int32_t colour = game->messageImage->getColor();
        EXPECT_EQ(colour == NOT_DRAWN ? -1 : colour & 0xFF, opacity) << "frame " << f;
        EXPECT_EQ(game->lineIndex, index) << "frame " << f;
      }
      for (const auto& [at, area] : r.taps) {
        if (at == f) tap(area == 'c' ? W - 20 : W / 2, area == 'c' ? 15 : 200);
      }
    }
  }
}

}  // namespace
