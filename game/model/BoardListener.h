#pragma once
// What the board tells the play screen while a stage is played for real. The play screen
// implements it and hands itself to velmarch_GameBoard::setListener; the board keeps a plain
// pointer, so the listener must outlive the board or be cleared first.
//
// Nothing is called while the computer opponent looks ahead (the board's `simulating`). Each
// call names the unit's cell record; read its fields during the call only.
//   showUnitBuff     the unit gains a bonus, blocks an attack or gains a helpful ability
//   showUnitDebuff   the unit is struck first by a first strike, or an enemy weakens it
//   showUnitCaptured the unit dies (before it changes side or vanishes) or is converted (before
//                    its side changes)

class velmarch_Unit;

class velmarch_BoardListener {
 public:
  virtual ~velmarch_BoardListener() = default;
  virtual void showUnitBuff(velmarch_Unit* unit) = 0;
  virtual void showUnitDebuff(velmarch_Unit* unit) = 0;
  virtual void showUnitCaptured(velmarch_Unit* unit) = 0;
};
