/*
 * Runs the battle on a hexagonal field and picks moves for the computer. setupLevel checks and
 * lays out a level, and endTurn passes the move to the other side. A placement goes through
 * placeUnit and resolvePlacement, which queues attacks; the caller then alternates nextEvent,
 * which works out one fight, with processEvent, which applies it, until nextEvent returns false.
 * After each applied event, bonuses and deaths are worked out again over the field. chooseMove
 * plays each legal move through the same combat code, scores the result and restores the board
 * from a snapshot.
 */
#include "game/model/GameBoard.h"

#include <climits>
#include <string>

#include "framework/util/MathUtils.h"

// Triples of column step, row step and a mask for the extra row step in odd columns, which sit
// half a row lower. The order runs round the cell from direction 0, the previous row of the same
// column, so the opposite of d is (d + 3) % 6. Combat relies on that.
const int32_t velmarch_GameBoard::neighbourOffsets[18] = {0, -1, 0, 1, -1, 1, 1, 0, 1, 0, 1, 0, -1, 0, 1, -1, -1, 1};

namespace {

constexpr int32_t COLUMN_SPACING = 116;
constexpr int32_t HALF_ROW = 64;
// Ability types with a rule of their own.
constexpr int32_t FIRST_STRIKER = 1, HEALTH_AURA = 2, LATE_BLOOMER = 3, SHIELD_WALL = 4, HEALER = 5, ARMOURED = 6,
                  REPLACER = 7, ATTACK_AURA = 8, ENRAGED = 9, SECOND_STRIKER = 10, PACK = 11, BULLY = 12,
                  WEAKENER = 13, DIRECTIONAL_BLOCKER = 14, FINISHER = 15, CONVERTER = 18, SPECIAL_A = 19,
                  SPECIAL_B = 20, CONVERTIBLE = 22;
constexpr int32_t BUFF_BITS = 0xB2C;  // bits 2, 3, 5, 8, 9, 11
constexpr int32_t DEBUFF_BIT = 1 << WEAKENER;
constexpr int32_t ALL_DIRECTIONS = 63;

template <class T>
ArrayRef<T> sixteen() {
  return Array<T>::make(velmarch_GameBoard::QUEUE_SIZE);
}

ArrayRef<velmarch_Unit__ref> newRecords(int32_t n) {
  ArrayRef<velmarch_Unit__ref> a = Array<velmarch_Unit__ref>::make(n);
  for (velmarch_Unit__ref& u : *a) u = new velmarch_Unit();
  return a;
}

[[noreturn]] void refuse(const std::string& why) { kv_throw<lang_IllegalArgumentException>(std::string_view(why)); }

// Compares hit points with the bonus included, so a unit at health 3 of 4 with a health bonus of 1
// does not count as wounded.
bool wounded(const velmarch_Unit* u) { return u->hitPoints() < u->card->health; }

// Restores `simulating` and the fields the snapshot leaves out, however chooseMove ends.
struct LookAhead {
  velmarch_GameBoard* board;
  // Kept as handles, because nextEvent clears the board's own three each time a trial move's queue
  // runs out.
  velmarch_Unit__ref lastPlaced, attacker, target;
  int32_t eventsProcessed;
  explicit LookAhead(velmarch_GameBoard* b)
      : board(b), lastPlaced(b->lastPlaced), attacker(b->currentAttacker), target(b->currentTarget),
        eventsProcessed(b->eventsProcessed) {
    board->simulating = true;
  }
  ~LookAhead() {
    board->lastPlaced = lastPlaced;
    board->currentAttacker = attacker;
    board->currentTarget = target;
    board->eventsProcessed = eventsProcessed;
    // Sets false and not the earlier value, so one scope must not be opened inside another.
    board->simulating = false;
  }
};

}  // namespace

// The queue and its saved copy have the same size, so a snapshot fits in full. The nine candidate
// ints hold three triples of score, deck index and cell index, which is why chooseMove limits n to
// 3.
velmarch_GameBoard::velmarch_GameBoard()
    : savedEventAttackers(sixteen<velmarch_Unit__ref>()),
      savedEventTargets(sixteen<velmarch_Unit__ref>()),
      savedEventDirections(sixteen<int32_t>()),
      savedEventFlags(sixteen<int32_t>()),
      bonusDeck(new velmarch_Deck()),
      eventAttackers(sixteen<velmarch_Unit__ref>()),
      eventTargets(sixteen<velmarch_Unit__ref>()),
      eventDirections(sixteen<int32_t>()),
      eventFlags(sixteen<int32_t>()),
      suggestion(new velmarch_Unit()),
      candidates(Array<int32_t>::make(9)),
      attackerModifiers(new velmarch_CombatModifiers()),
      defenderModifiers(new velmarch_CombatModifiers()) {
  bonusDeck->cards = Array<velmarch_Card__ref>::make(1);
  bonusDeck->counts = Array<int32_t>::make(1);
}

velmarch_GameBoard::~velmarch_GameBoard() = default;

// ---- The field ----

void velmarch_GameBoard::setupLevel(velmarch_Level* l) {
  // All checks come before the first change to the board, so a refused level leaves the current
  // stage as it was.
  velmarch_Bestiary* catalogue = velmarch_Bestiary::instance.get();
  if (l->width < 1 || l->height < 1) {
    refuse("a field of " + std::to_string(l->width) + " x " + std::to_string(l->height) + " cells");
  }
  int32_t n = l->width * l->height;
  if (!l->layout || l->layout->length < n) {
    refuse("a layout of " + std::to_string(l->layout ? l->layout->length : 0) + " codes for " + std::to_string(n) +
           " cells");
  }
  if (!l->playerDeck || !l->opponentDeck) refuse("a level without both decks");
  if (l->firstSide != 0 && l->firstSide != 1) refuse("first side " + std::to_string(l->firstSide));
  int32_t cardsListed = catalogue && catalogue->cards ? catalogue->cards->length : 0;
  for (int32_t i = 0; i < n; ++i) {
    // A code of 2 or more stands for card k / 2 - 1 on side k & 1. Code 7, for example, is card 2
    // for side 1, and needs at least three cards in the catalogue.
    int32_t k = (*l->layout)[i];
    if (k < velmarch_Level::HOLE || k == 1 || k / 2 - 1 >= cardsListed) {
      refuse("layout code " + std::to_string(k) + " at cell " + std::to_string(i) + " with " +
             std::to_string(cardsListed) + " cards in the catalogue");
    }
  }

  level = l;
  width = l->width;
  height = l->height;
  // Records are reused when there are enough of them, so the array may be longer than the field.
  // Loops must stop at the field's size and not at the array's length.
  if (!cells || cells->length < n) cells = newRecords(n);
  for (int32_t i = 0; i < n; ++i) {
    velmarch_Unit* u = at(i);
    int32_t column = i % width;
    // Written for each cell, which also clears the -1 that a hole of the previous level left here.
    u->cell = i;
    u->x = column * COLUMN_SPACING;
    u->y = ((column & 1) + 2 * (i / width)) * HALF_ROW;
  }
  if (!decks) decks = Array<velmarch_Deck__ref>::of({new velmarch_Deck(), new velmarch_Deck()});
  (*decks)[0]->copyFrom(l->playerDeck.get());
  (*decks)[1]->copyFrom(l->opponentDeck.get());
  bestiary = catalogue;
  // Must be reset before the units are laid out, because placeUnit stamps them with the current
  // turn.
  turn = 0;
  currentDeck = l->playerDeck;
  // Starts as the opposite of the first side, because endTurn flips it: with firstSide 0, side is
  // 1 here and 0 after the first endTurn, which also selects that side's own deck.
  side = l->firstSide ^ 1;
  for (int32_t i = 0; i < eventCount; ++i) {
    (*eventAttackers)[i] = nullptr;
    (*eventTargets)[i] = nullptr;
  }
  eventCount = eventCursor = eventsProcessed = 0;
  lastPlaced = currentAttacker = currentTarget = nullptr;
  for (int32_t i = 0; i < n; ++i) {
    velmarch_Unit* u = at(i);
    int32_t k = (*l->layout)[i];
    if (k >= 2) {
      placeUnit(u, (*catalogue->cards)[k / 2 - 1].get(), k & 1);
    } else {
      placeUnit(u, nullptr, 0);
      // Set after placeUnit, which does not touch the cell number. From here on a cell of -1 keeps
      // the hole out of neighbour searches, counts and placements.
      if (k == velmarch_Level::HOLE) u->cell = -1;
    }
  }
  // Counted once the holes are marked. chooseTactics uses it as the total when it works out how
  // full the field is.
  cellCount = countCells();
}

// Resets a record to a fresh unit, or to an empty cell when the card is null. Position and cell
// number stay. A rebirth also comes through here, so it brings back full health, drops all bonuses
// and counts as placed this turn.
void velmarch_GameBoard::placeUnit(velmarch_Unit* u, velmarch_Card* card, int32_t s) {
  u->card = card;
  u->side = s;
  u->health = card ? card->health : 0;
  u->turnPlaced = turn;
  u->displayFlags = u->healthBonus = u->attackBonus = u->blocksUsed = u->pendingDamage = 0;
  u->firstStrike = false;
  u->turnLastHit = u->lastEventFlags = u->combatFlags = u->status = 0;
}

// Gives the index of the cell next to this one in direction d, or -1 for the edge or a hole. The
// cell passed in must itself be on the field, so callers rule out -1 first. With width 5, cell 7
// is column 2, row 1; direction 1 leads to column 3, row 0, cell 3. From there, direction 4 adds
// the odd-column step and leads back to 7.
int32_t velmarch_GameBoard::neighbourOf(int32_t cell, int32_t d) const {
  int32_t column = cell % width;
  int32_t row = cell / width;
  const int32_t* o = &neighbourOffsets[3 * d];
  int32_t c = column + o[0];
  int32_t r = row + o[1] + (o[2] & (column & 1));
  if (c < 0 || c >= width || r < 0 || r >= height) return -1;
  int32_t i = r * width + c;
  return at(i)->cell == -1 ? -1 : i;
}

// Fills two parallel arrays without gaps and returns how many entries are valid; entries past that
// keep their old contents. Each array needs room for up to six.
int32_t velmarch_GameBoard::neighbours(velmarch_Unit* u, Array<int32_t>* cellsOut, Array<int32_t>* directionsOut,
                                       bool occupiedOnly) {
  int32_t k = 0;
  if (u->cell < 0) return 0;
  for (int32_t d = 0; d < 6; ++d) {
    int32_t i = neighbourOf(u->cell, d);
    if (i < 0 || (occupiedOnly && !at(i)->card)) continue;
    cellsOut->at(k) = i;
    directionsOut->at(k) = d;
    ++k;
  }
  return k;
}

// Not symmetric: b must hold a card, while a may be an empty cell.
bool velmarch_GameBoard::isNeighbour(velmarch_Unit* a, velmarch_Unit* b) {
  if (a->cell < 0 || !b->card) return false;
  for (int32_t d = 0; d < 6; ++d) {
    // neighbourOf gives -1 at the edge and a hole's cell is -1 too, so without the second test a
    // hole would match the edge.
    if (neighbourOf(a->cell, d) == b->cell && b->cell >= 0) return true;
  }
  return false;
}

int32_t velmarch_GameBoard::countUnits(int32_t s) {
  int32_t n = 0;
  for (int32_t i = 0; i < fieldSize(); ++i) {
    velmarch_Unit* u = at(i);
    if (u->cell >= 0 && u->card && u->side == s) ++n;
  }
  return n;
}

// Compares by identity with the catalogue's card object. A null card counts nothing, since empty
// cells are skipped first.
int32_t velmarch_GameBoard::countUnitsOfCard(int32_t s, lang_Object* card) {
  int32_t n = 0;
  for (int32_t i = 0; i < fieldSize(); ++i) {
    velmarch_Unit* u = at(i);
    if (u->cell >= 0 && u->card && u->side == s && u->card.get() == card) ++n;
  }
  return n;
}

int32_t velmarch_GameBoard::countEmptyCells() {
  int32_t n = 0;
  for (int32_t i = 0; i < fieldSize(); ++i) {
    velmarch_Unit* u = at(i);
    if (u->cell >= 0 && !u->card) ++n;
  }
  return n;
}

int32_t velmarch_GameBoard::countCells() {
  int32_t n = 0;
  for (int32_t i = 0; i < fieldSize(); ++i) {
    if (at(i)->cell >= 0) ++n;
  }
  return n;
}

// Needs both room on the field and a card left. On a full field the answer is false even for a
// side holding a card that may replace a weak unit.
bool velmarch_GameBoard::canMove(int32_t s) {
  return decks && !isFull() && (*decks)[s & 1]->totalCount() > 0;
}

// The stage goes on while either side can move. After that, side 0 wins if it holds at least
// winPercent of the units and no key card is left on side 1.
int32_t velmarch_GameBoard::outcome() {
  if (!level) return PLAYING;  // no stage set up yet
  if (!isFull() && (canMove(0) || canMove(1))) return PLAYING;
  int32_t own = countUnits(0);
  int32_t all = own + countUnits(1);
  // A field nobody could fill may hold no unit at all: side 0 then holds none of them.
  int32_t percent = all > 0 ? own * 100 / all : 0;
  if (percent < level->winPercent) return LOST;
  int32_t keyCardsOnSide1 = 0;
  if (level->keyCards) {
    for (int16_t id : *level->keyCards) {
      kivo_Datum__ref card = kivo_Datum::get(id);
      keyCardsOnSide1 += countUnitsOfCard(1, card.get());
    }
  }
  return keyCardsOnSide1 != 0 ? LOST : WON;
}

void velmarch_GameBoard::endTurn() {
  // Raised before updateAllUnits, whose rules compare it with turnPlaced: a late bloomer placed
  // last turn gets its bonus in this very update.
  ++turn;
  currentAttacker = currentTarget = nullptr;
  for (int32_t i = 0; i < eventCount; ++i) {
    (*eventAttackers)[i] = nullptr;
    (*eventTargets)[i] = nullptr;
  }
  eventCursor = eventCount = 0;
  side = 1 - side;
  // Also ends a bonus placement, by replacing the bonus deck with the side's own.
  currentDeck = (*decks)[side];
  updateAllUnits();
}

// Makes a deck of one card the current one, so chooseMove considers nothing else until endTurn or
// setupLevel selects another deck.
void velmarch_GameBoard::setBonusCard(velmarch_Card* card) {
  (*bonusDeck->cards)[0] = card;
  (*bonusDeck->counts)[0] = 1;
  currentDeck = bonusDeck;
}

void velmarch_GameBoard::removeFromDeck(int32_t s, velmarch_Card* card) {
  velmarch_Deck* deck = (*decks)[s & 1].get();
  int32_t i = deck->indexOf(card);
  // A bonus placement of a card whose last copy is already down finds a count of 0.
  if (i >= 0 && (*deck->counts)[i] > 0) --(*deck->counts)[i];
}

// Returns the directions to draw as inactive. A bit is cleared where the neighbour is empty, or is
// an enemy and one of the two was placed this turn. If just directions 0 and 2 lead to empty cells
// and no enemy is near, the result is 63 - 1 - 4 = 58.
int32_t velmarch_GameBoard::inactiveArrows(velmarch_Unit* u) {
  int32_t mask = ALL_DIRECTIONS;
  if (u->cell < 0) return mask;
  for (int32_t d = 0; d < 6; ++d) {
    int32_t i = neighbourOf(u->cell, d);
    if (i < 0) continue;
    velmarch_Unit* n = at(i);
    if (!n->card) {
      mask &= ~(1 << d);
    } else if (n->side != u->side && (n->turnPlaced == turn || u->turnPlaced == turn)) {
      mask &= ~(1 << d);
    }
  }
  return mask;
}

void velmarch_GameBoard::notifyBuff(velmarch_Unit* u) {
  if (!simulating && listener) listener->showUnitBuff(u);
}

void velmarch_GameBoard::notifyDebuff(velmarch_Unit* u) {
  if (!simulating && listener) listener->showUnitDebuff(u);
}

void velmarch_GameBoard::notifyCaptured(velmarch_Unit* u) {
  if (!simulating && listener) listener->showUnitCaptured(u);
}

void velmarch_GameBoard::notifyStatusChange(velmarch_Unit* u, int32_t oldStatus, int32_t newStatus) {
  if (oldStatus == newStatus) return;
  // Reports just the bits that are new, so a lasting bonus is not announced at each update. Going
  // from 0x4 to 0x2004 gains bit 13 alone and gives one debuff call. The mask drops the
  // converter's bit 18.
  int32_t gained = newStatus & ~oldStatus & 0x3FFF;
  if (gained & BUFF_BITS) notifyBuff(u);
  if (gained & DEBUFF_BIT) notifyDebuff(u);
}

// ---- Combat ----

void velmarch_GameBoard::resolvePlacement(velmarch_Unit* u, bool fromDeck) {
  lastPlaced = u;
  u->turnPlaced = turn;
  if (fromDeck) removeFromDeck(side, u->card.get());
  // Must be 0 before the update, since a healer placed this turn heals its neighbours just while
  // no event has been processed.
  eventsProcessed = 0;
  updateAllUnits();
  // The placed unit may have died in that update (an aura it lost); it then fights no more.
  if (!u->card) return;
  // Reads the flag that updateAllUnits has just set. Queue order decides who survives: normally
  // the enemies hit first and may turn the unit before its own attacks come up, while a first
  // striker gets its attacks in before theirs.
  if (!u->firstStrike) {
    queueCounterAttacks(u, 0);
    queueAttacks(u, 0);
  } else {
    queueAttacks(u, FIRST_STRIKE);
    queueCounterAttacks(u, 0);
  }
}

// Bit 0 of the stored flags records the attacker's side at this moment, so the flags passed in
// must leave it clear. applyEvent uses it to notice an attacker that has changed side since.
void velmarch_GameBoard::queueEvent(velmarch_Unit* attacker, velmarch_Unit* target, int32_t direction, int32_t flags) {
  if (eventCount >= QUEUE_SIZE) return;  // six counter-attacks and six attacks at most fill 12
  (*eventAttackers)[eventCount] = attacker;
  (*eventTargets)[eventCount] = target;
  (*eventDirections)[eventCount] = direction;
  (*eventFlags)[eventCount] = flags | attacker->side;
  ++eventCount;
}

// Returns the enemy in direction d, or null for the edge, a hole, an empty cell or a friend. The
// unit must stand on the field.
velmarch_Unit* velmarch_GameBoard::enemyOf(velmarch_Unit* u, int32_t d) const {
  int32_t i = neighbourOf(u->cell, d);
  if (i < 0) return nullptr;
  velmarch_Unit* n = at(i);
  return n->card && n->side != u->side ? n : nullptr;
}

bool velmarch_GameBoard::queueAttacks(velmarch_Unit* u, int32_t flags) {
  bool any = false;
  for (int32_t d = 0; d < 6; ++d) {
    velmarch_Unit* n = enemyOf(u, d);
    if (!n) continue;
    // A conversion needs no arrow in that direction, and it takes the place of the normal attack.
    if (u->card->type == CONVERTER && n->card->type == CONVERTIBLE) {
      queueEvent(u, n, d, flags | CONVERSION);
      any = true;
    } else if (u->card->arrows & (1 << d)) {
      queueEvent(u, n, d, flags);
      any = true;
    }
  }
  return any;
}

// Here the neighbours attack u. One that lies in direction 1 must have an arrow in direction 4 to
// reach back, and the event stores that 4, the direction as the attacker sees it.
bool velmarch_GameBoard::queueCounterAttacks(velmarch_Unit* u, int32_t flags) {
  bool any = false;
  for (int32_t d = 0; d < 6; ++d) {
    velmarch_Unit* n = enemyOf(u, d);
    if (!n) continue;
    int32_t e = (d + 3) % 6;
    if (n->card->arrows & (1 << e)) {
      queueEvent(n, u, e, flags);
      any = true;
    }
  }
  return any;
}

// Takes events off the queue until one still applies, and leaves its two units in currentAttacker
// and currentTarget. Its damage is merely pending at that point, so processEvent must follow each
// true result before the next call.
bool velmarch_GameBoard::nextEvent() {
  while (eventCursor < eventCount) {
    int32_t k = eventCursor++;
    velmarch_Unit__ref attacker = std::move((*eventAttackers)[k]);
    velmarch_Unit__ref target = std::move((*eventTargets)[k]);
    if (applyEvent(attacker.get(), target.get(), (*eventDirections)[k], (*eventFlags)[k])) {
      currentAttacker = std::move(attacker);
      currentTarget = std::move(target);
      return true;
    }
  }
  lastPlaced = currentAttacker = currentTarget = nullptr;
  eventCursor = eventCount = 0;
  return false;
}

bool velmarch_GameBoard::applyEvent(velmarch_Unit* attacker, velmarch_Unit* target, int32_t direction,
                                    int32_t flags) {
  // Earlier events may have emptied a cell or changed a side. Such a stale event is dropped
  // without any notice, and nextEvent moves on to the next one.
  if (!attacker || !target || !target->card || !attacker->card || attacker->side == target->side ||
      attacker->side != (flags & 1)) {
    return false;
  }
  // processEvent reads these flags later to tell a conversion from an attack.
  attacker->lastEventFlags = flags;
  if (flags & CONVERSION) return true;
  computeModifiers(attacker, attackerModifiers.get(), target, defenderModifiers.get());
  if (flags & FIRST_STRIKE) notifyDebuff(target);
  if (attackerModifiers->attackBonus > 0) notifyBuff(attacker);
  if (defenderModifiers->attackBonus > 0 || defenderModifiers->damageReduction > 0) notifyBuff(target);
  // An attack of 3 against an armoured unit does 2. An attack of 1 does 0, which still counts as
  // an event but uses up no block.
  int32_t damage = attacker->attackValue() + attackerModifiers->attackBonus - defenderModifiers->damageReduction;
  if (damage <= 0) return true;
  // Blocking goes by the side the attack arrives on: an attack in direction 1 arrives on the
  // target's side 4.
  int32_t facing = (direction + 3) % 6;
  if ((defenderModifiers->blockDirections & (1 << facing)) && target->blocksUsed < defenderModifiers->maxBlocks) {
    ++target->blocksUsed;
    notifyBuff(target);
    return true;
  }
  target->turnLastHit = turn;
  target->pendingDamage += damage;
  return true;
}

// Works out the special rules of a single fight. Both modifier objects are reused, so they must be
// cleared first or the previous fight's values would carry over.
void velmarch_GameBoard::computeModifiers(velmarch_Unit* attacker, velmarch_CombatModifiers* am,
                                          velmarch_Unit* defender, velmarch_CombatModifiers* dm) {
  am->clear();
  dm->clear();
  int32_t a = attacker->card->type;
  if (a == FINISHER && wounded(defender)) {
    am->attackBonus = 1;
    attacker->combatFlags = 1 << FINISHER;
  } else {
    attacker->combatFlags = 0;
  }
  switch (defender->card->type) {
    case ARMOURED:
      dm->damageReduction = 1;
      defender->combatFlags = 1 << ARMOURED;
      break;
    case DIRECTIONAL_BLOCKER:
      dm->maxBlocks = velmarch_CombatModifiers::UNLIMITED_BLOCKS;
      // Blocks on the sides where the defender has arrows itself. With arrows 9, bits 0 and 3, an
      // attack in direction 0 arrives on side 3 and is blocked; one in direction 1 arrives on side
      // 4 and gets through.
      dm->blockDirections = defender->card->arrows;
      defender->combatFlags = 1 << DIRECTIONAL_BLOCKER;
      break;
    case SHIELD_WALL:
      // The wall holds during the turn the unit was placed, or reborn; afterwards the flag is
      // still set but nothing is blocked.
      if (defender->turnPlaced == turn) {
        dm->maxBlocks = velmarch_CombatModifiers::UNLIMITED_BLOCKS;
        dm->blockDirections = ALL_DIRECTIONS;
      }
      defender->combatFlags = 1 << SHIELD_WALL;
      break;
    default:
      defender->combatFlags = 0;
      break;
  }
  // Tests the attack value with bonuses, so a weakened unit brought down to 1 is a target and one
  // raised to 2 is not.
  if (a == BULLY && defender->attackValue() == 1) am->attackBonus += 1;
}

// Applies the fight that nextEvent prepared; without one it does nothing.
void velmarch_GameBoard::processEvent() {
  velmarch_Unit* attacker = currentAttacker.get();
  velmarch_Unit* target = currentTarget.get();
  if (!attacker || !target) return;
  target->health -= target->pendingDamage;
  target->pendingDamage = 0;
  target->lastEventFlags = 0;
  // Death is tested first, so a dying unit is not converted as well. Bonus health counts: a unit
  // at health 0 with a bonus of 1 lives on, until an update finds the aura gone.
  if (target->hitPoints() < 1) {
    killUnit(target);
  } else if (attacker->lastEventFlags & CONVERSION) {
    notifyCaptured(target);
    // A converted unit keeps its health and its placement turn, unlike one that dies and is reborn
    // through placeUnit.
    target->side = attacker->side;
  }
  // Raised before the update, which keeps a healer from healing again after each fight.
  ++eventsProcessed;
  updateAllUnits();
}

// Empties the cell or brings the unit back on the other side at full health. The record stays the
// same, so queued events still point to it; applyEvent drops those that no longer fit its new
// side.
void velmarch_GameBoard::killUnit(velmarch_Unit* u) {
  notifyCaptured(u);
  velmarch_Card__ref card = u->card;
  if (card->vanishesOnDeath) {
    placeUnit(u, nullptr, 0);
    u->turnPlaced = 0;
  } else {
    placeUnit(u, card.get(), 1 - u->side);
  }
}

// One pass in cell order. A unit that dies here is already changed when later cells look at it,
// while cells visited before it keep their status until the next call.
void velmarch_GameBoard::updateAllUnits() {
  for (int32_t i = 0; i < fieldSize(); ++i) {
    velmarch_Unit* u = at(i);
    if (u->cell < 0 || !u->card) continue;
    updateUnitStatus(u);
    if (u->hitPoints() < 1) killUnit(u);
  }
}

// Rebuilds the unit's bonuses from nothing on each call, from its own type and its neighbours, so
// an aura ends by itself when its source dies or changes side. Health is the exception: healing
// changes it for good.
void velmarch_GameBoard::updateUnitStatus(velmarch_Unit* u) {
  const int32_t t = u->card->type;
  int32_t status = 0;
  int32_t attackBonus = 0;
  bool firstStrike = false;
  if (t == FIRST_STRIKER || t == SECOND_STRIKER) {
    status = 1 << t;
    firstStrike = true;
  } else if (t == LATE_BLOOMER && u->turnPlaced < turn) {
    status = 1 << LATE_BLOOMER;
    attackBonus = 2;
  } else if (t == ENRAGED && u->health < u->card->health) {
    status = 1 << ENRAGED;
    attackBonus = 1;
  } else if (t == CONVERTER) {
    status = 1 << CONVERTER;
  }
  int32_t healthBonus = 0;
  int32_t pack = 0;
  int32_t seen = 0;
  for (int32_t d = 0; d < 6; ++d) {
    int32_t i = neighbourOf(u->cell, d);
    if (i < 0) continue;
    velmarch_Unit* n = at(i);
    if (!n->card) continue;
    const int32_t nt = n->card->type;
    const bool same = n->side == u->side;
    // Auras of one type do not add up: two friendly health auras next to the unit still give 1.
    // Healers and pack members do not use this test.
    const bool first = (seen & (1 << nt)) == 0;
    if (nt == HEALTH_AURA && same && first) {
      seen |= 1 << HEALTH_AURA;
      healthBonus += 1;
      status |= 1 << HEALTH_AURA;
    } else if (nt == HEALER && same && n->turnPlaced == turn && eventsProcessed == 0) {
      // Adds up to 2 without passing the card's health: 1 of 4 becomes 3, and 3 of 4 becomes 4.
      int32_t h = u->health + 2 < u->card->health ? u->health + 2 : u->card->health;
      if (h != u->health) {
        u->health = h;
        status |= 1 << HEALER;
      }
    } else if (nt == ATTACK_AURA && same && first) {
      seen |= 1 << ATTACK_AURA;
      attackBonus += 1;
      status |= 1 << ATTACK_AURA;
    } else if (nt == PACK && t == PACK && same) {
      ++pack;
      status |= 1 << PACK;
    } else if (nt == WEAKENER && !same && first) {
      seen |= 1 << WEAKENER;
      status |= 1 << WEAKENER;
    }
  }
  attackBonus += pack < 2 ? pack : 2;
  // Comes after all the bonuses, because it tests the final attack. Weakening never takes the
  // attack below 1: a card attack of 2 without bonuses drops to 1, and a 1 stays.
  if ((status & DEBUFF_BIT) && attackBonus + u->card->attack > 1) attackBonus -= 1;
  // Must run before the new status is stored, as it needs the old one for comparison.
  notifyStatusChange(u, u->status, status);
  u->status = status;
  u->healthBonus = healthBonus;
  u->firstStrike = firstStrike;
  u->attackBonus = attackBonus;
  // Combat flags thus last from the fight that set them until the next update of the unit.
  u->combatFlags = 0;
}

// ---- The computer opponent ----

bool velmarch_GameBoard::isLegalPlacement(velmarch_Unit* u, velmarch_Card* card) {
  if (u->cell < 0) return false;
  if (!u->card) return true;
  int32_t hp = u->hitPoints();
  return card->type == REPLACER && (hp == 1 || hp == 2);
}

velmarch_AITactics* velmarch_GameBoard::chooseTactics() {
  velmarch_AIStrategy* strategy = side == 0 ? level->playerStrategy.get() : level->opponentStrategy.get();
  if (!strategy) kv_throw<lang_IllegalStateException>(std::string_view("the level has no strategy for this side"));
  // Rounded down: with 9 cells of which 4 are empty, 500 / 9 gives 55, so an openingPercent of 55
  // already ends the opening.
  int32_t filled = cellCount > 0 ? (cellCount - countEmptyCells()) * 100 / cellCount : 100;
  if (filled < strategy->openingPercent) return strategy->openingTactics.get();
  if (countUnits(side) > countUnits(1 - side)) return strategy->aheadTactics.get();
  return strategy->behindTactics.get();
}

// An arrow at an empty cell earns both arrow weights. With weights 10, 2, 3, 1, 4 and 0 in field
// order, a unit of 3 hit points and attack 2 with two arrows on the field, one of them open, is
// worth 10 + 6 + 6 + 2 + 4 = 28.
int32_t velmarch_GameBoard::unitValue(velmarch_Unit* u, velmarch_AITactics* w) {
  int32_t arrowsOnField = 0;
  int32_t openArrows = 0;
  for (int32_t d = 0; d < 6; ++d) {
    if (!(u->card->arrows & (1 << d))) continue;
    int32_t i = neighbourOf(u->cell, d);
    if (i < 0) continue;
    ++arrowsOnField;
    if (!at(i)->card) ++openArrows;
  }
  int32_t type = u->card->type;
  return w->baseWeight + w->healthWeight * u->hitPoints() + w->attackWeight * u->attackValue() +
         w->arrowWeight * arrowsOnField + w->openArrowWeight * openArrows +
         (type == SPECIAL_A || type == SPECIAL_B ? w->specialWeight : 0);
}

// Seen from the side to move: its own units add their value and the enemy's subtract theirs.
int32_t velmarch_GameBoard::scoreBoard(velmarch_AITactics* w) {
  int32_t score = 0;
  for (int32_t i = 0; i < fieldSize(); ++i) {
    velmarch_Unit* u = at(i);
    if (u->cell < 0 || !u->card) continue;
    int32_t v = unitValue(u, w);
    score += u->side == side ? v : -v;
  }
  return score;
}

// Plays one move on the real records, scores the result and undoes it; the other side's reply is
// not considered. It must run inside a LookAhead, or the listener would be told of the trial
// fights.
int32_t velmarch_GameBoard::evaluateMove(velmarch_Unit* u, velmarch_Card* card, velmarch_AITactics* w) {
  saveState();
  // The queue was saved just above, so it can be emptied for the trial.
  eventCursor = eventsProcessed = eventCount = 0;
  placeUnit(u, card, side);
  // Passing false leaves the deck counts alone, which the snapshot does not cover.
  resolvePlacement(u, false);
  while (nextEvent()) processEvent();
  int32_t score = scoreBoard(w);
  restoreState();
  return score;
}

// There is a single snapshot, so a second save before restoreState would overwrite the first.
void velmarch_GameBoard::saveState() {
  int32_t n = fieldSize();
  if (!savedCells || savedCells->length < n) savedCells = newRecords(n);
  for (int32_t i = 0; i < n; ++i) (*savedCells)[i]->copyFrom(at(i));
  savedEventCount = eventCount;
  savedEventCursor = eventCursor;
  for (int32_t i = 0; i < eventCount; ++i) {
    (*savedEventAttackers)[i] = (*eventAttackers)[i];
    (*savedEventTargets)[i] = (*eventTargets)[i];
    (*savedEventDirections)[i] = (*eventDirections)[i];
    (*savedEventFlags)[i] = (*eventFlags)[i];
  }
}

void velmarch_GameBoard::restoreState() {
  int32_t n = fieldSize();
  // Copies values back into the same records and does not swap them, so handles to a cell's record
  // stay valid.
  for (int32_t i = 0; i < n; ++i) at(i)->copyFrom((*savedCells)[i].get());
  // Entries the look-ahead queued past the saved ones are dropped with their handles.
  for (int32_t i = savedEventCount; i < QUEUE_SIZE; ++i) {
    (*eventAttackers)[i] = nullptr;
    (*eventTargets)[i] = nullptr;
  }
  eventCount = savedEventCount;
  eventCursor = savedEventCursor;
  for (int32_t i = 0; i < eventCount; ++i) {
    (*eventAttackers)[i] = (*savedEventAttackers)[i];
    (*eventTargets)[i] = (*savedEventTargets)[i];
    (*eventDirections)[i] = (*savedEventDirections)[i];
    (*eventFlags)[i] = (*savedEventFlags)[i];
  }
}

// Overwrites the lowest of the n triples and returns the new lowest score, which the next move has
// to beat. With scores 5 and 9, inserting 7 replaces the 5 and returns 7. Ties take the lowest
// slot, so the INT_MIN slots fill in order from 0, and chooseMove relies on that when there are
// fewer moves than slots.
int32_t velmarch_GameBoard::insertCandidate(int32_t n, int32_t score, int32_t deckIndex, int32_t cellIndex) {
  int32_t slot = 0;
  for (int32_t k = 1; k < n; ++k) {
    if ((*candidates)[3 * k] < (*candidates)[3 * slot]) slot = k;
  }
  (*candidates)[3 * slot] = score;
  (*candidates)[3 * slot + 1] = deckIndex;
  (*candidates)[3 * slot + 2] = cellIndex;
  int32_t lowest = (*candidates)[0];
  for (int32_t k = 1; k < n; ++k) {
    if ((*candidates)[3 * k] < lowest) lowest = (*candidates)[3 * k];
  }
  return lowest;
}

// Tries each card in stock on each legal cell, keeps the best n and picks one of them at random; n
// = 1 gives the best move. The board ends as it began. The result is null without a legal move,
// otherwise a shared record that the next call overwrites, so the caller must still carry out the
// placement.
velmarch_Unit* velmarch_GameBoard::chooseMove(int32_t n) {
  if (n < 1) n = 1;
  if (n > 3) n = 3;
  velmarch_Deck* deck = currentDeck.get();
  if (!level || !deck || !deck->cards) return nullptr;
  int32_t inserted = 0;
  int32_t firstDeckIndex = -1, firstCell = -1;
  {
    LookAhead scope(this);
    // Chosen once from the real position, so all the moves are scored with the same weights.
    velmarch_AITactics* tactics = chooseTactics();
    for (int32_t k = 0; k < n; ++k) (*candidates)[3 * k] = INT_MIN;
    int32_t lowest = INT_MIN;
    for (int32_t k = 0; k < deck->cards->length; ++k) {
      velmarch_Card* card = (*deck->cards)[k].get();
      if ((*deck->counts)[k] == 0 || !card) continue;
      for (int32_t i = 0; i < fieldSize(); ++i) {
        velmarch_Unit* u = at(i);
        if (!isLegalPlacement(u, card)) continue;
        if (firstDeckIndex < 0) {
          firstDeckIndex = k;
          firstCell = i;
        }
        int32_t s = evaluateMove(u, card, tactics);
        // A strict test: among equal scores the move found first stays, in deck order and then
        // cell order.
        if (s > lowest) {
          ++inserted;
          lowest = insertCandidate(n, s, k, i);
        }
      }
    }
  }
  // No legal move: nothing to draw from, and the generator is left alone.
  if (firstDeckIndex < 0) return nullptr;
  if (inserted == 0) {
    // Every move scored the lowest int, which no candidate beats: the first legal one stands.
    (*candidates)[1] = firstDeckIndex;
    (*candidates)[2] = firstCell;
    inserted = 1;
  }
  // inserted counts replacements too and may exceed n, hence the smaller of the two. The argument
  // is the last filled slot: two moves found with n = 3 gives 1.
  int32_t pick = kivo_util_MathUtils::random((inserted < n ? inserted : n) - 1);
  suggestion->card = (*deck->cards)[(*candidates)[3 * pick + 1]];
  suggestion->cell = (*candidates)[3 * pick + 2];
  suggestion->side = side;
  return suggestion.get();
}
