#pragma once
// The play screen: one stage of the game at a time, a hexagonal board seen through a view that
// scrolls over the stage's background, the hand of the side to move along the bottom, the
// pause, hint and confirm buttons along the top, a card panel, a message panel and up to 16
// short-lived effects. Touches become tentative placements and confirmations; the board applies
// the rules; each fight it queues is shown as a lunge and a hit; the computer answers; the
// result is counted cell by cell and the stage ends with a message.
//
// There is one play screen (`instance`), made once and kept; the maps, the start screen and the
// tutorial prepare a stage with startStage and switch to it. Time is counted in updates of this
// screen (`currentFrame`), which effects age by.

#include "framework/core/Activity.h"
#include "framework/gfx/Image.h"
#include "framework/gfx/Sprite.h"
#include "framework/math/Transform2D.h"
#include "framework/text/Font.h"
#include "framework/text/TextGeometry.h"
#include "framework/text/buffer/TextBuffer.h"
#include "game/model/GameBoard.h"
#include "game/play/EntityPool.h"
#include "game/play/GameEffect.h"
#include "game/screens/RegionMap.h"

KV_REF(velmarch_Game);

class velmarch_Game : public kivo_Activity, public velmarch_BoardListener {
  KV_CLASS(velmarch_Game, kivo_Activity)

 public:
  // Phases of the screen.
  enum Phase : int32_t {
    OPENING = 0,          // a short pause before the first turn
    WAITING = 1,          // the side to move chooses and places
    DRAGGING_VIEW = 2,
    PRESSED_BOARD = 3,
    DRAGGING_HAND = 4,
    PRESSED_HAND = 5,
    PLACED = 6,           // a pause after a placement
    NEXT_ATTACK = 7,
    APPLY_ATTACK = 8,
    LUNGE = 9,
    HIT = 10,
    COMPUTER_PLACED = 11,  // the computer's placement is shown before it counts
    INTRO = 12,
    END_MESSAGE = 13,
    TALLY = 14,
  };
  // Touch areas.
  enum Area : int32_t { AREA_HINT = 1, AREA_PAUSE = 2, AREA_CONFIRM = 3, AREA_BOARD = 4, AREA_HAND = 5, AREA_PANEL = 6 };
  // Message states.
  enum MessageState : int32_t { MESSAGE_NONE = 0, MESSAGE_NEXT = 1, MESSAGE_SHOWN = 2, MESSAGE_IN = 3, MESSAGE_OUT = 4 };
  // Display flags of a unit: drawn by the lunge or hit instead of the board; placed by the computer.
  static constexpr int32_t FLAG_ANIMATED = 1;
  static constexpr int32_t FLAG_COMPUTER = 2;
  static constexpr int32_t MAX_EFFECTS = 16;

  // Sets `instance` and installs the play frame as the effects' clock.
  velmarch_Game();
  ~velmarch_Game() override;

  // Prepares a stage of the level; the caller then switches to (or pushes) this screen.
  void startStage(velmarch_Level* level);
  // The stage again; nothing before a first stage.
  void restartStage() {
    if (level) startStage(level.get());
  }

  // Names itself in the program's trace, as every screen does.
  void onEnter() override;
  void update() override;
  void draw() override;
  // Any request (back, menu, the pause button) opens the pause screen.
  void request(int32_t code) override;
  void keyPressed(int32_t key, int32_t argument) override;
  void touchDown(int32_t x, int32_t y) override;
  void touchUp(int32_t x, int32_t y) override;
  void touchMove(int32_t x, int32_t y) override;

  // The board's notifications while a stage is played.
  void showUnitBuff(velmarch_Unit* unit) override;
  void showUnitDebuff(velmarch_Unit* unit) override;
  void showUnitCaptured(velmarch_Unit* unit) override;

  // ---- Turns and touches ----
  void nextTurn();
  void computerMove();
  void showHint();
  void tapBoard(int32_t x, int32_t y);
  void tapHand(int32_t x, int32_t y);
  // The tentative placement (null: none, which passes a bonus placement) counts.
  void commitPlacement(velmarch_Unit* cell);
  void grantBonusPlacement(velmarch_Card* card);
  // The cell under a point of board space (the centre of cell (0, 0) at the origin), -1 outside.
  int32_t cellAt(int32_t px, int32_t py) const;
  void scrollToUnit(velmarch_Unit* unit);
  void scrollHandToCard(velmarch_Card* card);
  void beginTally(int32_t r);
  void tallyStep();
  void endDuel(int32_t r);
  void leaveStage(int32_t r);
  // The lines when there are any; otherwise one random line of the messages datum.
  ArrayRef<lang_String__ref> linesOrMessage(const ArrayRef<lang_String__ref>& lines, int32_t messagesId);

  // ---- Effects ----
  void resetEffects();
  void addEffect(velmarch_GameEffect* effect);
  void updateEffects();
  bool spriteEffectsActive() const;
  void spawnSpriteEffect(int32_t x, int32_t y, int32_t sprite, int32_t colour);
  void spawnDamageNumber(int32_t x, int32_t y, int32_t amount);
  void spawnSpriteEffectAt(velmarch_Unit* unit, int32_t sprite, int32_t colour);
  void spawnDamageNumberAt(velmarch_Unit* unit, int32_t amount);

  // ---- Drawing and the card panel ----
  void drawBoard();
  void drawUnit(velmarch_Unit* unit, bool selected, int32_t x, int32_t y);
  void drawCardMarks(velmarch_Card* card, int32_t health, int32_t attack, kivo_Transform2D* t, int32_t dimMask);
  void drawDigit(kivo_Transform2D* t, int32_t x, int32_t y, int32_t digit, int32_t colour);
  void drawHand();
  void drawCardPanel();
  void drawBadge(int32_t x, int32_t y, int32_t atlasImage, int32_t digit, int32_t colour);
  kivo_Transform2D* pulseTransform(int32_t curveId);
  // The first value of the curve at the play frame modulo its duration (1.0 without the curve).
  int32_t pulse(int32_t curveId) const;
  void showCardPanel(velmarch_Card* card, int32_t side);
  void showUnitPanel(velmarch_Unit* unit) { showCardPanel(unit->card.get(), unit->side); }
  void hideCardPanel();

  // ---- Messages ----
  void startMessage(const ArrayRef<lang_String__ref>& lines, lang_String* title, int32_t titleColour);
  void nextMessageLine();
  void drawMessage();

  static velmarch_Game__ref instance;
  static int32_t currentFrame;
  // Carries the one random line of a message.
  static ArrayRef<lang_String__ref> messageLines;

  int32_t width = 0;
  int32_t height = 0;
  int32_t phase = OPENING;
  velmarch_Level__ref level;
  int32_t scrollX = 0;
  int32_t scrollY = 0;
  int32_t viewWidth = 0;
  int32_t viewHeight = 0;
  int32_t minScrollX = 0;
  int32_t maxScrollX = 0;
  int32_t minScrollY = 0;
  int32_t maxScrollY = 0;
  int32_t flingX = 0;  // 16.16 pixels per update
  int32_t handBarHeight = 0;
  velmarch_Bestiary__ref bestiary;
  kivo_Image__ref background;  // made by this screen for the stage: its texture is released here
  int32_t backgroundX = 0;
  int32_t backgroundY = 0;
  int32_t lastMoveFrame = 0;
  int32_t lastTouchX = 0;
  int32_t lastTouchY = 0;
  int32_t lastDeltaX = 0;  // 16.16
  int32_t boardX = 0;      // the centre of cell (0, 0) in view space before scrolling
  int32_t boardY = 0;
  const velmarch_GameBoard__ref board;
  int32_t columns = 0;
  int32_t rows = 0;
  ArrayRef<velmarch_Unit__ref> cells;
  int32_t handScroll = 0;
  int32_t maxHandScroll = 0;
  int32_t handFling = 0;  // 16.16
  velmarch_Card__ref selectedCard;
  kivo_Image__ref handBarImage;
  kivo_Image__ref hintButton;
  kivo_Image__ref pauseButton;
  kivo_Image__ref confirmButton;
  bool cardPanelShown = false;
  const velmarch_Unit__ref panelUnit;
  kivo_TextGeometry__ref panelName;
  kivo_TextGeometry__ref panelTitle;
  kivo_TextGeometry__ref panelText;
  kivo_TextGeometry__ref healthLabel;
  kivo_TextGeometry__ref attackLabel;
  const kivo_Transform2D__ref digitTransform;
  ArrayRef<kivo_TextGeometry__ref> digits;  // "0" to "9"
  velmarch_Deck__ref hand;
  int32_t currentSide = 0;
  bool computerOpponent = true;
  int32_t previewCell = -1;
  const velmarch_Unit__ref previewBackup;
  bool bonusPlacement = false;
  const ArrayRef<kivo_Sprite__ref> cardFrames;  // side 0, side 1
  int32_t phaseTimer = 0;
  const kivo_TextBuffer__ref textBuffer;
  const velmarch_RegionMap__ref areas;
  bool handShown = false;
  bool confirmShown = false;
  bool hintShown = false;
  bool pauseShown = false;
  bool resultShown = false;
  int32_t hintTime = 0;
  const kivo_Transform2D__ref cardTransform;
  const kivo_Transform2D__ref panelTransform;
  const kivo_Transform2D__ref resultTransform;
  int32_t tallyIndex = 0;
  int32_t tallyColour = 0;
  int32_t tallySprite = 0;
  int32_t tallySide = 0;
  int32_t result = 0;
  int32_t tallyTimer = 0;
  int32_t occupiedCells = 0;
  int32_t countedCells = 0;
  kivo_TextGeometry__ref resultText;
  int32_t effectCount = 0;
  const ArrayRef<velmarch_GameEffect__ref> effects;
  const velmarch_EntityPool__ref spritePool;
  const velmarch_EntityPool__ref damagePool;

  int32_t messageState = MESSAGE_NONE;
  int32_t messageStateFrame = 0;
  int32_t lineIndex = 0;
  kivo_Font__ref messageFont;
  ArrayRef<lang_String__ref> lines;
  kivo_TextGeometry__ref lineText;
  int32_t titleColour = 0;
  kivo_TextGeometry__ref titleText;
  const kivo_Transform2D__ref messageTransform;
  kivo_Image__ref messageImage;

 private:
  void placeTentatively(velmarch_Unit* cell, velmarch_Card* card, int32_t side);
  // Puts the tentatively placed cell back as it was; nothing when there is none.
  void restorePreview();
  velmarch_Unit* cell(int32_t i) const { return (*cells)[i].get(); }
  int32_t fieldSize() const noexcept { return columns * rows; }
};
