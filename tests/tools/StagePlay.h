#pragma once
// Headless play of one stage as the play screen plays it: the computer as side 1 takes one of its
// best 1..3 moves (drawn as the screen draws it), a type-17, 19 or 20 placement grants the same
// side its bonus placement before the fights are fought, and a side with nothing to place passes.
// Side 0 is one of three players: random legal moves, a greedy one-ply player (the best swing of
// units and health once the fights are over) and the hint (the move the hint button suggests).
// The balance benchmark and the shipped-content bounds test play with it.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "framework/core/Datum.h"
#include "framework/util/MathUtils.h"
#include "game/model/Bestiary.h"
#include "game/model/GameBoard.h"
#include "game/model/Level.h"
#include "game/screens/Duel.h"
#include "game/screens/Story.h"
#include "game/screens/Tutorial.h"

namespace stage_play {

enum class Player { Random, Greedy, Hint };
inline constexpr Player PLAYERS[] = {Player::Random, Player::Greedy, Player::Hint};
inline const char* playerName(Player p) {
  return p == Player::Random ? "random" : p == Player::Greedy ? "greedy" : "hint";
}

struct Result {
  int32_t outcome = velmarch_GameBoard::PLAYING;
  int32_t turns = 0;     // placements of both sides, bonus placements included
  bool stalled = false;  // decided with empty cells left (nobody could place) or not decided at all
};

// One shipped stage: where it sits, its level and, for a duel, the recipe both decks come from.
struct Stage {
  std::string name;  // "tutorial 1", "story 3", "duel 2"
  velmarch_Level* level = nullptr;
  velmarch_DuelDeck* recipe = nullptr;
  bool story() const { return name.rfind("story", 0) == 0; }
};

// The stages of the loaded table: the tutorial's, the story's in map order, the duels'.
inline std::vector<Stage> shippedStages() {
  std::vector<Stage> out;
  if (velmarch_Tutorial::stages) {
    for (int32_t i = 0; i < velmarch_Tutorial::stages->length; ++i) {
      out.push_back({"tutorial " + std::to_string(i + 1), (*velmarch_Tutorial::stages)[i].get(), nullptr});
    }
  }
  velmarch_Story__ref story = kv_cast<velmarch_Story>(kivo_Datum::get(velmarch_Story::DATUM));
  for (int32_t i = 0; story && story->regionStage && i < story->regionStage->length; ++i) {
    velmarch_Level* level = kv_cast<velmarch_Level>(kivo_Datum::get((*story->regionStage)[i])).get();
    out.push_back({"story " + std::to_string(i + 1), level, nullptr});
  }
  velmarch_Duel__ref duel = kv_cast<velmarch_Duel>(kivo_Datum::get(velmarch_Duel::DATUM));
  for (int32_t i = 0; duel && duel->regionStage && i < duel->regionStage->length; ++i) {
    velmarch_Level* level = kv_cast<velmarch_Level>(kivo_Datum::get((*duel->regionStage)[i])).get();
    out.push_back({"duel " + std::to_string(i + 1), level, (*duel->stageDecks)[i].get()});
  }
  return out;
}

class StagePlayer {
 public:
  StagePlayer() : board(new velmarch_GameBoard()), swing(new velmarch_AITactics()) {
    // A unit more outweighs any difference of health a single placement makes.
    swing->baseWeight = 100;
    swing->healthWeight = 1;
  }

  // Plays the stage to its end with `seed` in the shared generator (and the player's own one).
  // A duel's decks are drawn from its recipe first, as the duel map draws them.
  Result play(const Stage& stage, Player player, int64_t seed) {
    kivo_util_MathUtils::setSeed(seed);
    own.seed(static_cast<uint32_t>(seed * 2654435761u + 1));
    velmarch_Level* level = stage.level;
    if (stage.recipe) {
      level->playerDeck = stage.recipe->buildDeck();
      level->opponentDeck = stage.recipe->buildDeck();
    }
    board->setupLevel(level);
    Result r;
    while (board->outcome() == velmarch_GameBoard::PLAYING && r.turns < TURN_LIMIT) {
      board->endTurn();
      if (!board->canMove(board->side)) board->endTurn();
      place(player, r);
    }
    r.outcome = board->outcome();
    r.stalled = r.outcome == velmarch_GameBoard::PLAYING || !board->isFull();
    return r;
  }

  velmarch_GameBoard__ref board;

 private:
  static constexpr int32_t TURN_LIMIT = 400;
  static constexpr int32_t REPEAT_CARD = 9, BONUS_CARD_19 = 12, BONUS_CARD_20 = 13;
  static constexpr int32_t REPEAT_TYPE = 17, BONUS_TYPE_19 = 19, BONUS_TYPE_20 = 20;

  struct Move {
    velmarch_Unit* cell = nullptr;
    velmarch_Card* card = nullptr;
  };

  // One placement of the side to move, its bonus placement if it earns one, then the fights.
  void place(Player player, Result& r) {
    Move m = choose(player);
    if (!m.cell) return;  // nothing to place: the turn passes
    commit(m, r);
    const int32_t t = m.card->type;
    velmarch_Card__ref bonus;
    if (t == REPEAT_TYPE && board->currentDeck->hasAtLeast(REPEAT_CARD, 1) && !board->isFull()) {
      bonus = m.card;
    } else if ((t == BONUS_TYPE_19 || t == BONUS_TYPE_20) && !board->isFull()) {
      bonus = kv_cast<velmarch_Card>(kivo_Datum::get(t == BONUS_TYPE_19 ? BONUS_CARD_19 : BONUS_CARD_20));
    }
    if (bonus) {
      board->setBonusCard(bonus.get());
      Move b = choose(player);
      if (b.cell) commit(b, r);
    }
    while (board->nextEvent()) board->processEvent();
  }

  void commit(const Move& m, Result& r) {
    board->placeUnit(m.cell, m.card, board->side);
    board->resolvePlacement(m.cell, true);
    ++r.turns;
  }

  Move choose(Player player) {
    velmarch_GameBoard* b = board.get();
    if (b->side == 1 || player == Player::Hint) {
      // The computer draws how many of its best moves to choose among; the hint takes the best.
      const int32_t n = b->side == 1 ? kivo_util_MathUtils::randomRange(1, 3) : 1;
      velmarch_Unit* move = b->chooseMove(n);
      if (!move) return {};
      return {(*b->cells)[move->cell].get(), move->card.get()};
    }
    std::vector<Move> legal;
    velmarch_Deck* deck = b->currentDeck.get();
    for (int32_t k = 0; deck && deck->cards && k < deck->cards->length; ++k) {
      velmarch_Card* card = (*deck->cards)[k].get();
      if ((*deck->counts)[k] == 0 || !card) continue;
      for (int32_t i = 0; i < b->width * b->height; ++i) {
        velmarch_Unit* u = (*b->cells)[i].get();
        if (b->isLegalPlacement(u, card)) legal.push_back({u, card});
      }
    }
    if (legal.empty()) return {};
    if (player == Player::Random) return legal[std::uniform_int_distribution<size_t>(0, legal.size() - 1)(own)];
    // Greedy: the best swing after the fights; ties drawn at random.
    std::vector<Move> best;
    int32_t bestScore = 0;
    // The look-ahead leaves the board as it was, but for what the fights touch besides the cells.
    velmarch_Unit__ref lastPlaced = b->lastPlaced, attacker = b->currentAttacker, target = b->currentTarget;
    const int32_t eventsProcessed = b->eventsProcessed;
    b->simulating = true;
    for (const Move& m : legal) {
      const int32_t s = b->evaluateMove(m.cell, m.card, swing.get());
      if (best.empty() || s > bestScore) {
        best.assign(1, m);
        bestScore = s;
      } else if (s == bestScore) {
        best.push_back(m);
      }
    }
    b->simulating = false;
    b->lastPlaced = lastPlaced;
    b->currentAttacker = attacker;
    b->currentTarget = target;
    b->eventsProcessed = eventsProcessed;
    return best[std::uniform_int_distribution<size_t>(0, best.size() - 1)(own)];
  }

  velmarch_AITactics__ref swing;
  std::mt19937 own;
};

}  // namespace stage_play
