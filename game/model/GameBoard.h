#pragma once
// One stage while it is played: a field of hexagonal cells in columns (odd columns half a cell
// lower), each holding at most one unit of side 0 (the player) or side 1; both sides' decks; the
// turn and the side to move; the queue of fights a placement causes; and the outcome. The play
// screen owns one board and reuses it for every stage. The computer opponent tries its moves on
// this same board with `simulating` set and puts everything back.
//
// Geometry: cell index = row * width + column; x = 116 * column, y = (2 * row + (column & 1)) * 64.
// Directions clockwise from north: 0 N, 1 NE, 2 SE, 3 S, 4 SW, 5 NW; the opposite of d is (d + 3) % 6.
//
// One placement: placeUnit, resolvePlacement, then nextEvent / processEvent until nextEvent is
// false; then outcome, and endTurn while it is 0. Every loop over cells stops at width * height:
// the cell array only grows, and records past the current field are stale.

#include "game/model/BoardListener.h"
#include "game/model/Bestiary.h"
#include "game/model/CombatModifiers.h"
#include "game/model/Level.h"
#include "game/model/Unit.h"

KV_REF(velmarch_GameBoard);

class velmarch_GameBoard : public lang_Object {
  KV_CLASS(velmarch_GameBoard, lang_Object)

 public:
  static constexpr int32_t QUEUE_SIZE = 16;
  // Event flags: bit 0 is the attacker's side when queued.
  static constexpr int32_t FIRST_STRIKE = 2;
  static constexpr int32_t CONVERSION = 4;
  // Outcomes, for side 0.
  static constexpr int32_t PLAYING = 0;
  static constexpr int32_t WON = 1;
  static constexpr int32_t LOST = 2;
  // dx, dy, adjust per direction; the row moves by adjust & (column & 1) more.
  static const int32_t neighbourOffsets[18];

  velmarch_GameBoard();
  ~velmarch_GameBoard() override;

  // The play screen's notifications; null (the default) sends none.
  void setListener(velmarch_BoardListener* l) noexcept { listener = l; }

  // ---- The field ----
  // Prepares the stage: geometry, copies of both decks, the layout's units, turn 0 and the side
  // to move inverted (the first endTurn gives the move to the level's first side). Throws
  // lang_IllegalArgumentException, changing nothing, for a field below 1 x 1, a layout shorter
  // than the field, a code that is neither -1, 0 nor a card of the catalogue, a missing deck or
  // a first side other than 0 and 1.
  void setupLevel(velmarch_Level* level);
  // Fills the cell's record with a fresh unit of the card (full health, placed this turn).
  void placeUnit(velmarch_Unit* unit, velmarch_Card* card, int32_t side);
  // The cells next to the unit's, in direction order, skipping those off the field, holes and,
  // with occupiedOnly, empty cells: their indices and directions. Returns how many (0..6).
  int32_t neighbours(velmarch_Unit* unit, Array<int32_t>* cellsOut, Array<int32_t>* directionsOut, bool occupiedOnly);
  // b's cell is an occupied neighbour of a's.
  bool isNeighbour(velmarch_Unit* a, velmarch_Unit* b);
  int32_t countUnits(int32_t side);
  int32_t countUnitsOfCard(int32_t side, lang_Object* card);
  int32_t countEmptyCells();
  int32_t countCells();
  bool isFull() { return countEmptyCells() == 0; }
  // The side has a card to place: its deck holds a copy and the field has room for it.
  bool canMove(int32_t side);
  // PLAYING while the field has room and either side can still place a card; else WON when
  // side 0 holds at least winPercent of the units and no key card stands on side 1, LOST
  // otherwise. A field nobody can fill any more is decided as a full one.
  int32_t outcome();
  // The move passes to the other side and its deck.
  void endTurn();
  // The next placement of the side to move plays this card from a one-card deck.
  void setBonusCard(velmarch_Card* card);
  // One copy fewer of the card in the side's own deck; never below 0.
  void removeFromDeck(int32_t side, velmarch_Card* card);
  // Directions whose arrow has nothing left to do (drawn dimmed): all but those toward an empty
  // cell or toward an enemy when either unit was placed this turn.
  int32_t inactiveArrows(velmarch_Unit* unit);
  void notifyBuff(velmarch_Unit* unit);
  void notifyDebuff(velmarch_Unit* unit);
  void notifyCaptured(velmarch_Unit* unit);
  // New ability bits below 14: a buff for any of 2, 3, 5, 8, 9, 11, a debuff for 13, buff first.
  void notifyStatusChange(velmarch_Unit* unit, int32_t oldStatus, int32_t newStatus);

  // ---- Combat ----
  // Queues the fights the placement causes: counter-attacks first unless the unit strikes first.
  void resolvePlacement(velmarch_Unit* unit, bool fromDeck);
  void queueEvent(velmarch_Unit* attacker, velmarch_Unit* target, int32_t direction, int32_t flags);
  bool queueAttacks(velmarch_Unit* unit, int32_t flags);
  bool queueCounterAttacks(velmarch_Unit* unit, int32_t flags);
  // Takes the next event that still applies into currentAttacker / currentTarget; false when the
  // queue is done (and then cleared).
  bool nextEvent();
  bool applyEvent(velmarch_Unit* attacker, velmarch_Unit* target, int32_t direction, int32_t flags);
  void computeModifiers(velmarch_Unit* attacker, velmarch_CombatModifiers* attackerMods, velmarch_Unit* defender,
                        velmarch_CombatModifiers* defenderMods);
  // Applies the current event: damage, then death or conversion, then every unit's abilities.
  void processEvent();
  void killUnit(velmarch_Unit* unit);
  void updateAllUnits();
  void updateUnitStatus(velmarch_Unit* unit);

  // ---- The computer opponent ----
  // One of the n (1..3) best moves of the side to move, drawn at random, in `suggestion` (card,
  // cell, side); the board is left as it was. Null when the side has no legal move: the caller
  // passes the turn instead.
  velmarch_Unit* chooseMove(int32_t n);
  velmarch_AITactics* chooseTactics();
  int32_t evaluateMove(velmarch_Unit* cell, velmarch_Card* card, velmarch_AITactics* tactics);
  int32_t scoreBoard(velmarch_AITactics* tactics);
  int32_t unitValue(velmarch_Unit* unit, velmarch_AITactics* tactics);
  // Overwrites the first lowest of the first n candidates; returns the new lowest score.
  int32_t insertCandidate(int32_t n, int32_t score, int32_t deckIndex, int32_t cellIndex);
  void saveState();
  void restoreState();
  // The card may go on the cell: an empty cell of the field, or for type 7 a unit of either side
  // with 1 or 2 hit points left.
  bool isLegalPlacement(velmarch_Unit* cell, velmarch_Card* card);

  int32_t width = 0;
  int32_t height = 0;
  ArrayRef<velmarch_Unit__ref> cells;
  bool simulating = false;
  ArrayRef<velmarch_Unit__ref> savedCells;
  int32_t savedEventCount = 0;
  int32_t savedEventCursor = 0;
  ArrayRef<velmarch_Unit__ref> savedEventAttackers;
  ArrayRef<velmarch_Unit__ref> savedEventTargets;
  ArrayRef<int32_t> savedEventDirections;
  ArrayRef<int32_t> savedEventFlags;
  velmarch_Level__ref level;
  velmarch_Bestiary__ref bestiary;
  ArrayRef<velmarch_Deck__ref> decks;  // by side
  int32_t cellCount = 0;               // cells that are not holes
  int32_t turn = 0;
  int32_t side = 0;  // to move
  velmarch_Deck__ref currentDeck;
  velmarch_Deck__ref bonusDeck;
  velmarch_Unit__ref lastPlaced;
  int32_t eventsProcessed = 0;
  int32_t eventCount = 0;
  int32_t eventCursor = 0;
  ArrayRef<velmarch_Unit__ref> eventAttackers;
  ArrayRef<velmarch_Unit__ref> eventTargets;
  ArrayRef<int32_t> eventDirections;
  ArrayRef<int32_t> eventFlags;
  velmarch_Unit__ref currentAttacker;
  velmarch_Unit__ref currentTarget;
  velmarch_Unit__ref suggestion;
  ArrayRef<int32_t> candidates;  // three entries of (score, deck index, cell index)
  // Scratch for one fight at a time.
  velmarch_CombatModifiers__ref attackerModifiers;
  velmarch_CombatModifiers__ref defenderModifiers;

 private:
  // The neighbour in direction d of the cell, or -1 off the field or on a hole.
  int32_t neighbourOf(int32_t cell, int32_t d) const;
  // The unit of the other side in direction d of u's cell, or null.
  velmarch_Unit* enemyOf(velmarch_Unit* u, int32_t d) const;
  int32_t fieldSize() const noexcept { return width * height; }
  velmarch_Unit* at(int32_t i) const noexcept { return (*cells)[i].get(); }

  velmarch_BoardListener* listener = nullptr;
};
