// The shipped stages and maps as a player sees them, on the shipped art and the game's 600 x 1024
// canvas: every field whole between the top buttons and the hand bar and on the canvas however
// far the view scrolls (a wider field its middle columns), the message panel
// across the canvas with its line in a few rows, and the duel map filling the screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "game/app/ShippedScene.h"
#include "game/screens/Duel.h"
#include "game/screens/Game.h"

namespace {

class ShippedStages : public ::testing::Test, public shipped_test::ShippedScene {
 protected:
  void open(int width, int height) {
    ASSERT_TRUE(ShippedScene::open(width, height)) << gl->error();
    new velmarch_Game();
    velmarch_Game::instance->backActivity = new kivo_Activity();
  }
  void TearDown() override { close(); }
};

// Half the cell picture's size: a cell's box around its centre.
constexpr int CELL_HALF_W = 78, CELL_HALF_H = 64;

TEST_F(ShippedStages, EveryFieldLiesWholeBetweenTheTopButtonsAndTheHandBar) {
  open(600, 1024);
  if (HasFatalFailure()) return;
  velmarch_Game* game = velmarch_Game::instance.get();
  int stages = 0;
  for (const kivo_Datum__ref& d : *kivo_Datum::table) {
    velmarch_Level* level = dynamic_cast<velmarch_Level*>(d.get());
    if (!level) continue;
    ++stages;
    game->startStage(level);
    SCOPED_TRACE(level->title ? level->title->toUtf8() : std::string("untitled"));
    const int32_t ox = game->boardX - game->scrollX, oy = game->boardY - game->scrollY;
    int32_t left = INT32_MAX, right = INT32_MIN;
    // The cell array only grows: the stage's cells are its first columns x rows.
    for (int32_t i = 0; i < game->columns * game->rows; ++i) {
      velmarch_Unit* cell = (*game->cells)[i].get();
      if (cell->cell == -1) continue;
      const int32_t x = ox + cell->x, y = oy + cell->y;
      left = std::min(left, x - CELL_HALF_W);
      right = std::max(right, x + CELL_HALF_W);
      EXPECT_LE(y + CELL_HALF_H, 1024 - game->handBarHeight) << "cell " << cell->cell << " runs under the hand bar";
      // The top buttons (pause, hint, confirm) are drawn over the cells and take their taps.
      for (int32_t corner : {-CELL_HALF_W / 2, CELL_HALF_W / 2}) {
        if (x + corner < 0 || x + corner >= 600) continue;  // scrolled off for now
        const int32_t area = game->areas->find(x + corner, y - CELL_HALF_H + 2);
        EXPECT_EQ(area, velmarch_Game::AREA_BOARD) << "the top of cell " << cell->cell << " lies under area " << area;
      }
    }
    // The view scrolls between its limits (the background's width beyond the canvas): at both,
    // and so at every position between, a field the canvas can hold is whole on it, and a wider
    // one keeps its middle columns whole.
    const int32_t first = (left + CELL_HALF_W - ox) / 116, last = (right - CELL_HALF_W - ox) / 116;
    const bool fits = right - left <= 600;
    const int32_t from = fits ? first : (first + last) / 2, to = fits ? last : (first + last + 1) / 2;
    EXPECT_TRUE(fits || game->maxScrollX > 0) << "a field wider than the canvas can be scrolled over";
    for (int32_t scroll : {game->minScrollX, game->maxScrollX}) {
      const int32_t x0 = game->boardX - scroll + 116 * from - CELL_HALF_W;
      const int32_t x1 = game->boardX - scroll + 116 * to + CELL_HALF_W;
      EXPECT_GE(x0, 0) << "columns " << from << " to " << to << " at scroll " << scroll;
      EXPECT_LE(x1, 600) << "columns " << from << " to " << to << " at scroll " << scroll;
    }
  }
  EXPECT_EQ(stages, 18) << "the tutorial's 3, the story's 12 and the 3 duels";
}

// The card panel opens below the top buttons (drawn from y 8, the panel from y 80): a button
// looks the same with the panel open as without it.
TEST_F(ShippedStages, TheCardPanelLeavesTheTopButtonsWhole) {
  open(600, 1024);
  if (HasFatalFailure()) return;
  velmarch_Game* game = velmarch_Game::instance.get();
  velmarch_Level* level = nullptr;
  for (const kivo_Datum__ref& d : *kivo_Datum::table) {
    level = dynamic_cast<velmarch_Level*>(d.get());
    if (level && level->mode == velmarch_Level::MODE_STORY) break;
  }
  ASSERT_NE(level, nullptr);
  game->startStage(level);
  game->messageState = velmarch_Game::MESSAGE_NONE;
  game->phase = velmarch_Game::WAITING;
  game->showCardPanel((*level->playerDeck->cards)[0].get(), 0);
  const auto buttons = [this, game] {
    game->confirmShown = game->hintShown = game->pauseShown = true;
    game->hintTime = velmarch_Game::currentFrame - 60;  // the hint button faded in
    game->draw();
    std::vector<uint32_t> out;
    const struct {
      int x0, w, h;
    } boxes[] = {{8, game->pauseButton->getWidth(), game->pauseButton->getHeight()},
                 {300 - game->hintButton->getWidth() / 2, game->hintButton->getWidth(), game->hintButton->getHeight()},
                 {600 - 8 - game->confirmButton->getWidth(), game->confirmButton->getWidth(), game->confirmButton->getHeight()}};
    for (const auto& b : boxes) {
      for (int y = 8; y < 8 + b.h; ++y) {
        for (int x = b.x0; x < b.x0 + b.w; ++x) out.push_back(gl->pixel(x, y));
      }
    }
    return out;
  };
  const std::vector<uint32_t> open = buttons();
  game->hideCardPanel();
  EXPECT_TRUE(open == buttons()) << "the card panel covers a top button";
}

TEST_F(ShippedStages, TheTutorialsMessagesRunAcrossThePanelAcrossTheCanvas) {
  open(600, 1024);
  if (HasFatalFailure()) return;
  velmarch_Game* game = velmarch_Game::instance.get();
  velmarch_Level* first = nullptr;
  for (const kivo_Datum__ref& d : *kivo_Datum::table) {
    velmarch_Level* level = dynamic_cast<velmarch_Level*>(d.get());
    if (level && level->mode == velmarch_Level::MODE_TUTORIAL) {
      first = level;
      break;
    }
  }
  ASSERT_NE(first, nullptr);
  game->startStage(first);
  for (int i = 0; i < 12; ++i) frame(game);
  ASSERT_EQ(game->messageState, velmarch_Game::MESSAGE_SHOWN);
  // The first line in at most three rows, as wide as most of the canvas.
  const int32_t rowHeight = game->messageFont->getHeight();
  EXPECT_LE(game->lineText->getHeight(), 3 * rowHeight) << "a narrow panel wraps a word a row";
  EXPECT_GT(game->lineText->getWidth(), 600 / 2);
  const int panelRow = 1024 - 10 - std::max(game->lineText->getHeight() + 14, game->messageImage->getHeight()) / 2;
  const uint32_t leftEdge = gl->pixel(24, panelRow), rightEdge = gl->pixel(576, panelRow);
  // The same frame without the panel.
  game->messageState = velmarch_Game::MESSAGE_NONE;
  frame(game);
  EXPECT_NE(gl->pixel(24, panelRow), leftEdge) << "the panel reaches the canvas's left side";
  EXPECT_NE(gl->pixel(576, panelRow), rightEdge) << "and its right side";
}

TEST_F(ShippedStages, TheDuelMapCoversTheCanvasFromTopToBottom) {
  open(600, 1024);
  if (HasFatalFailure()) return;
  velmarch_Duel* duel = dynamic_cast<velmarch_Duel*>(kivo_Datum::get(velmarch_Duel::DATUM).get());
  ASSERT_NE(duel, nullptr);
  duel->onEnter();
  frame(duel);
  for (int y : {120, 200, 900, 1016}) {
    for (int x : {150, 300, 590}) EXPECT_NE(gl->pixel(x, y), 0x000000u) << "(" << x << ", " << y << ") is not drawn";
  }
}

}  // namespace
