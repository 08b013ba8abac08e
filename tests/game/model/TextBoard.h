#pragma once
// Boards written as text, for the rules and the opponent's tests. Rows are separated by '|',
// cells by spaces:
//   #               a hole
//   .               an empty cell
//   T:H:A:D:S       a unit: card type T, health H ("h/H": h left of the card's H), attack A,
//                   arrows D (direction digits 0..5, '-' for none), side S; then "@t" for placed
//                   in turn t (default 0) and "!" for a card that vanishes on death
// Every unit has a card of its own. The board is at turn 1 unless told otherwise, its units have
// settled (one update), and the recorder hears only what happens after that.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/model/GameBoard.h"

namespace rules_test {

struct Recorder : velmarch_BoardListener {
  void showUnitBuff(velmarch_Unit* u) override { calls.push_back("buff " + std::to_string(u->cell)); }
  void showUnitDebuff(velmarch_Unit* u) override { calls.push_back("debuff " + std::to_string(u->cell)); }
  void showUnitCaptured(velmarch_Unit* u) override { calls.push_back("captured " + std::to_string(u->cell)); }
  std::vector<std::string> calls;
};

struct UnitToken {
  velmarch_Card__ref card;
  int32_t health = 0;
  int32_t side = 0;
  int32_t turnPlaced = 0;
};

inline UnitToken parseUnit(const std::string& token) {
  UnitToken u;
  u.card = new velmarch_Card();
  std::string body = token;
  if (!body.empty() && body.back() == '!') {
    u.card->vanishesOnDeath = true;
    body.pop_back();
  }
  size_t atSign = body.find('@');
  if (atSign != std::string::npos) {
    u.turnPlaced = std::stoi(body.substr(atSign + 1));
    body = body.substr(0, atSign);
  }
  std::vector<std::string> parts;
  std::stringstream in(body);
  for (std::string p; std::getline(in, p, ':');) parts.push_back(p);
  if (parts.size() < 4) ADD_FAILURE() << "unit '" << token << "' needs T:H:A:D[:S]";
  parts.resize(5, "0");
  u.card->type = std::stoi(parts[0]);
  size_t slash = parts[1].find('/');
  u.card->health = std::stoi(slash == std::string::npos ? parts[1] : parts[1].substr(slash + 1));
  u.health = std::stoi(parts[1]);
  u.card->attack = std::stoi(parts[2]);
  for (char d : parts[3]) {
    if (d >= '0' && d <= '5') u.card->arrows |= 1 << (d - '0');
  }
  u.side = std::stoi(parts[4]);
  return u;
}

class TextBoard {
 public:
  explicit TextBoard(const std::string& text, int32_t turn = 1) {
    std::vector<std::vector<std::string>> rows;
    std::stringstream lines(text);
    for (std::string line; std::getline(lines, line, '|');) {
      std::stringstream cells(line);
      std::vector<std::string> row;
      for (std::string c; cells >> c;) row.push_back(c);
      rows.push_back(row);
    }
    level = new velmarch_Level();
    level->height = static_cast<int32_t>(rows.size());
    level->width = static_cast<int32_t>(rows[0].size());
    level->layout = Array<int8_t>::make(level->width * level->height);
    for (size_t r = 0; r < rows.size(); ++r) {
      EXPECT_EQ(rows[r].size(), rows[0].size()) << "row " << r << " of " << text;
      for (size_t c = 0; c < rows[r].size() && c < rows[0].size(); ++c) {
        (*level->layout)[static_cast<int32_t>(r * rows[0].size() + c)] = rows[r][c] == "#" ? -1 : 0;
      }
    }
    level->playerDeck = new velmarch_Deck();
    level->opponentDeck = new velmarch_Deck();
    level->playerDeck->cards = level->opponentDeck->cards = Array<velmarch_Card__ref>::make(0);
    level->playerDeck->counts = level->opponentDeck->counts = Array<int32_t>::make(0);
    level->playerStrategy = new velmarch_AIStrategy();
    level->opponentStrategy = new velmarch_AIStrategy();
    level->winPercent = 50;
    level->keyCards = Array<int16_t>::make(0);
    board = new velmarch_GameBoard();
    board->setupLevel(level.get());
    board->turn = turn;
    board->side = 0;
    board->currentDeck = (*board->decks)[0];
    for (size_t r = 0; r < rows.size(); ++r) {
      for (size_t c = 0; c < rows[r].size() && c < rows[0].size(); ++c) {
        const std::string& t = rows[r][c];
        if (t == "#" || t == ".") continue;
        put(static_cast<int32_t>(r * rows[0].size() + c), t);
      }
    }
    board->updateAllUnits();
    board->setListener(&recorder);
  }
  ~TextBoard() { board->setListener(nullptr); }

  velmarch_Unit* cell(int32_t i) { return (*board->cells)[i].get(); }

  // A unit set down as it stands, with no combat.
  velmarch_Unit* put(int32_t i, const std::string& token) {
    UnitToken u = parseUnit(token);
    board->placeUnit(cell(i), u.card.get(), u.side);
    cell(i)->health = u.health;
    cell(i)->turnPlaced = u.turnPlaced;
    return cell(i);
  }

  // Places the unit for real and plays every fight. The trace holds each queued event in order
  // ("attacker>target dD fF", "skip ..." for one that no longer applies) and every notification
  // where it happened.
  std::vector<std::string> place(int32_t i, const std::string& token) {
    UnitToken u = parseUnit(token);
    recorder.calls.clear();
    board->placeUnit(cell(i), u.card.get(), u.side);
    board->resolvePlacement(cell(i), false);
    std::vector<std::string> queued;
    for (int32_t k = 0; k < board->eventCount; ++k) {
      queued.push_back(std::to_string((*board->eventAttackers)[k]->cell) + ">" +
                       std::to_string((*board->eventTargets)[k]->cell) + " d" +
                       std::to_string((*board->eventDirections)[k]) + " f" + std::to_string((*board->eventFlags)[k]));
    }
    for (int32_t guard = 0; guard < 32; ++guard) {
      size_t mark = recorder.calls.size();
      int32_t from = board->eventCursor;
      bool more = board->nextEvent();
      int32_t to = more ? board->eventCursor : static_cast<int32_t>(queued.size());
      std::vector<std::string> lines;
      for (int32_t k = from; k < to; ++k) {
        bool taken = more && k == to - 1;
        lines.push_back(taken ? queued[static_cast<size_t>(k)] : "skip " + queued[static_cast<size_t>(k)]);
      }
      recorder.calls.insert(recorder.calls.begin() + static_cast<std::ptrdiff_t>(mark), lines.begin(), lines.end());
      if (!more) break;
      board->processEvent();
    }
    return recorder.calls;
  }

  // "side hpHEALTH+BONUS atATTACK stSTATUS blBLOCKS", or "." for an empty cell.
  std::string describe(int32_t i) {
    velmarch_Unit* u = cell(i);
    if (!u->card) return ".";
    return std::to_string(u->side) + " hp" + std::to_string(u->health) + "+" + std::to_string(u->healthBonus) + " at" +
           std::to_string(u->attackValue()) + " st" + std::to_string(u->status) + " bl" + std::to_string(u->blocksUsed);
  }

  // The deck of a side: entries of (card token without side, count). The side to move plays it.
  void setDeck(int32_t side, const std::vector<std::pair<std::string, int32_t>>& entries) {
    velmarch_Deck* deck = (*board->decks)[side].get();
    int32_t n = static_cast<int32_t>(entries.size());
    deck->cards = Array<velmarch_Card__ref>::make(n);
    deck->counts = Array<int32_t>::make(n);
    for (int32_t k = 0; k < n; ++k) {
      (*deck->cards)[k] = parseUnit(entries[static_cast<size_t>(k)].first).card;
      (*deck->counts)[k] = entries[static_cast<size_t>(k)].second;
    }
    if (board->side == side) board->currentDeck = deck;
  }

  velmarch_Level__ref level;
  velmarch_GameBoard__ref board;
  Recorder recorder;
};

}  // namespace rules_test
