/*
 * Runs one stage of the card game as a phase machine that update advances frame by frame.
 * startStage loads the level into the board and lays out the view; nextTurn then waits for touches
 * or lets the computer move. A committed placement leads through a pause and then lunge, hit and
 * applied attack for each event the board has queued, and after that to the next turn or to the
 * tally and end message. The board holds the rules and reports changes through its listener, while
 * touches start a gesture only in the WAITING phase.
 */
#include "game/screens/Game.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "framework/assets/Assets.h"
#include "framework/core/Application.h"
#include "framework/math/Curve.h"
#include "framework/text/FontManager.h"
#include "framework/util/ImageUtils.h"
#include "framework/util/MathUtils.h"
#include "game/play/DamageEffect.h"
#include "game/play/GameShell.h"
#include "game/play/Messages.h"
#include "game/play/SpriteEffect.h"
#include "game/play/Utils.h"
#include "game/screens/Story.h"
#include "game/screens/Tutorial.h"
#include "native/platform/host.h"

velmarch_Game__ref velmarch_Game::instance;
// Static and not reset by startStage, so the count runs on from stage to stage. It is advanced as
// an unsigned number and may wrap, which is why ages are taken with wrapSub.
int32_t velmarch_Game::currentFrame = 0;
// One shared slot that linesOrMessage overwrites on each fallback, so a line array obtained from
// it is good only until the next one.
ArrayRef<lang_String__ref> velmarch_Game::messageLines = Array<lang_String__ref>::make(1);

namespace {

// Literals: the end titles, the panel's labels, the intro's (never shown) title.
const lang_String__ref DRAW_TITLE = lang_String::literal(u"A draw!");
const lang_String__ref END_TITLE = lang_String::literal(u"Stage over");
// A stage won against the computer says so; two players' end names no winner.
const lang_String__ref VICTORY_TITLE = lang_String::literal(u"Victory!");
const lang_String__ref DEFEAT_TITLE = lang_String::literal(u"Defeat");
const lang_String__ref HEALTH_LABEL = lang_String::literal(u"Health");
const lang_String__ref ATTACK_LABEL = lang_String::literal(u"Attack");
const lang_String__ref INTRO_TITLE = lang_String::literal(u"Briefing");
const lang_String__ref PERCENT = lang_String::literal(u"%");
const lang_String__ref EMPTY = lang_String::literal(u"");

// Atlas images.
constexpr int32_t HINT_IMAGE = 0, HAND_BAR_IMAGE = 2, PANEL_IMAGE = 3, BADGE_IMAGE = 7, PAUSE_IMAGE = 17, CONFIRM_IMAGE = 18;
// Sprites.
constexpr int32_t MARKS_SPRITE = 28, CELL_SPRITE = 29, FRAME_SPRITE_SIDE1 = 30, FRAME_SPRITE_SIDE0 = 31;
constexpr int32_t WON_TALLY_SPRITE = 17, LOST_TALLY_SPRITE = 18, BUFF_SPRITE = 21, HIT_SPRITE = 22;
constexpr int32_t CAPTURED_OWN_SPRITE = 23, CAPTURED_ENEMY_SPRITE = 24, DEBUFF_SPRITE = 25;
// Fonts of the font table.
constexpr int32_t TITLE_FONT = 1, RESULT_FONT = 2, DIGIT_FONT = 3, TEXT_FONT = 4;
constexpr int32_t MESSAGE_FONT_ID = 9;
// Curves.
constexpr int32_t RESULT_CURVE = 60, LUNGE_CURVE = 61, SHAKE_CURVE = 62, SELECTION_CURVE = 63;
// Sound datums.
constexpr int32_t BUFF_SOUND = 172, CLICK_SOUND = 174, HAND_SOUND = 175, LOST_SOUND = 176, TALLY_SOUND = 177;
constexpr int32_t WON_SOUND = 178, LUNGE_SOUND = 179, DAMAGE_SOUND = 180, CAPTURED_OWN_SOUND = 181;
constexpr int32_t TENTATIVE_SOUND = 182, CAPTURED_ENEMY_SOUND = 183, DEBUFF_SOUND = 184, CONFIRM_SOUND = 186;
// Message tables.
constexpr int32_t DEFEAT_MESSAGES = 187, TWO_PLAYER_DEFEAT_MESSAGES = 189, TWO_PLAYER_VICTORY_MESSAGES = 190;
// Cards: the one a type-17 card needs left in the deck, and the bonuses of types 19 and 20.
constexpr int32_t REPEAT_CARD = 9, BONUS_CARD_19 = 12, BONUS_CARD_20 = 13;
constexpr int32_t REPEAT_TYPE = 17, BONUS_TYPE_19 = 19, BONUS_TYPE_20 = 20, REPLACER_TYPE = 7;

constexpr int32_t WHITE = static_cast<int32_t>(0xFFFFFFFFu);
constexpr int32_t BLACK = static_cast<int32_t>(0xFF000000u);
constexpr int32_t HEALTH_COLOUR = static_cast<int32_t>(0xFF00FF00u);
constexpr int32_t ATTACK_COLOUR = static_cast<int32_t>(0xFFFFFF00u);
// The card panel and the message panel are light parchment: their texts are dark inks.
constexpr int32_t LABEL_COLOUR = static_cast<int32_t>(0xFF6E5038u);
constexpr int32_t NAME_COLOUR = static_cast<int32_t>(0xFF8A3A00u);
constexpr int32_t HEADING_COLOUR = static_cast<int32_t>(0xFF943F00u);
constexpr int32_t WON_COLOUR = static_cast<int32_t>(0xFF1F6B22u);
constexpr int32_t LOST_COLOUR = static_cast<int32_t>(0xFFA3201Au);
// 1.0 in 16.16 fixed point, the form of the scales and curve values used here.
constexpr int32_t ONE = 65536;

// The centre of hand card i lies at 91 + 143 * i minus the hand scroll, so card 2 is at 377 when
// unscrolled. A card whose centre is more than CULL pixels outside the canvas is not drawn.
constexpr int32_t HAND_STRIDE = 143, HAND_FIRST_X = 91, BAR_TILE = 858, CULL = 70;

// The shift is done unsigned because negative coordinates are common here, and shifting a negative
// signed value left is undefined in older C++ standards.
int32_t shl16(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) << 16); }
// Gives the right distance between two frame counts even when the later one has wrapped to a
// negative number.
int32_t wrapSub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
// A missing image has size 0, so a denominator of 0 gives a scale of 1.0 instead of a division by
// zero. 480 over 600 gives 52428, just under 0.8.
int32_t ratio16(int32_t num, int32_t den) { return den > 0 ? static_cast<int32_t>(int64_t{num} * ONE / den) : ONE; }

kivo_Image* region(int32_t n) { return kivo_util_Assets::getRegionImage(n).get(); }

// An image of a page that did not load is null: it takes no room and draws nothing.
int32_t widthOf(const kivo_Image* i) { return i ? i->getWidth() : 0; }
int32_t heightOf(const kivo_Image* i) { return i ? i->getHeight() : 0; }
void drawImage(kivo_Image* i, int32_t colour, int32_t x, int32_t y, int32_t anchor, const kivo_Transform2D* t = nullptr) {
  if (!i) return;
  i->setColor(colour);
  if (t) {
    i->draw(x, y, anchor, t);
  } else {
    i->drawAt(x, y, anchor);
  }
}

// 16.16 value to the nearest whole number, as floor(v + 0.5).
int32_t roundFixed(int32_t v) { return static_cast<int32_t>((int64_t{v} + 0x8000) >> 16); }
int32_t errorOf(int32_t v, int32_t rounded) { return static_cast<int32_t>(std::llabs(int64_t{rounded} * ONE - v)); }
// Plain division would round towards zero and turn -1 into 0; this gives -1 for both -1 and -2,
// and -2 for -3.
int32_t floorDiv2(int32_t n) { return n >= 0 ? n / 2 : -((1 - n) / 2); }

void setText(kivo_TextGeometry* g, lang_String* text, int32_t flags) {
  kivo_TextGeometry::setTextFromString(g, text ? text : EMPTY.get(), flags);
}

// A missing deck and a deck without cards both count as empty, so loops over the hand need no
// check of their own.
int32_t entriesOf(velmarch_Deck* deck) { return deck && deck->cards ? deck->cards->length : 0; }

// The trace of play, for tests that drive the window from outside; a line is composed only when
// there is a trace to write.
template <class Compose>
void tracePlay(const char* what, Compose compose) {
  if (kvplat_tracing()) kvplat_trace(what, compose());
}

// Whose turn, the hand's entries with copies left, and each empty cell with its centre in canvas
// units.
void traceTurn(const velmarch_Game& g) {
  tracePlay("turn", [&g] {
    std::string line = std::to_string(g.currentSide) + " cards";
    velmarch_Deck* deck = g.hand.get();
    for (int32_t k = 0; k < entriesOf(deck); ++k) {
      if ((*deck->counts)[k] > 0) line += " " + std::to_string(k);
    }
    line += " cells";
    for (int32_t i = 0; i < g.columns * g.rows; ++i) {
      const velmarch_Unit* u = (*g.cells)[i].get();
      if (u->cell == -1 || u->card) continue;
      line += " " + std::to_string(i) + "@" + std::to_string(g.boardX - g.scrollX + u->x) + "," +
              std::to_string(g.boardY - g.scrollY + u->y);
    }
    return line;
  });
}

}  // namespace

// What is made here lasts across stages; anything that depends on a level or on the canvas size
// waits for startStage.
velmarch_Game::velmarch_Game()
    : board(new velmarch_GameBoard()),
      panelUnit(new velmarch_Unit()),
      digitTransform(new kivo_Transform2D()),
      previewBackup(new velmarch_Unit()),
      cardFrames(Array<kivo_Sprite__ref>::make(2)),
      textBuffer(new kivo_TextBuffer()),
      areas(new velmarch_RegionMap(16)),
      cardTransform(new kivo_Transform2D()),
      panelTransform(new kivo_Transform2D()),
      resultTransform(new kivo_Transform2D()),
      effects(Array<velmarch_GameEffect__ref>::make(MAX_EFFECTS)),
      spritePool(new velmarch_EntityPool()),
      damagePool(new velmarch_EntityPool()),
      messageTransform(new kivo_Transform2D()) {
  board->setListener(this);
  // A lambda without captures converts to the plain function pointer that effects call, and it can
  // read currentFrame because that is static.
  velmarch_GameEffect::playFrame = [] { return currentFrame; };
  instance = this;
}

velmarch_Game::~velmarch_Game() {
  // The board holds a bare pointer to this screen; a board that outlived it would otherwise notify
  // a destroyed object.
  board->setListener(nullptr);
  // Pooled effects point back at their pool.
  spritePool->clear();
  damagePool->clear();
}

// ---- Stage start ----

void velmarch_Game::startStage(velmarch_Level* stage) {
  // The board must be set up first, because columns, rows and cells are read from it below.
  board->setupLevel(stage);
  level = stage;
  width = kivo_Application::getCanvasWidth();
  height = kivo_Application::getCanvasHeight();
  bestiary = velmarch_Bestiary::instance;
  handBarImage = region(HAND_BAR_IMAGE);
  handBarHeight = heightOf(handBarImage.get());
  columns = board->width;
  rows = board->height;
  cells = board->cells;

  // Pictures are new images per call: only the one this screen made is released.
  if (background) background->dispose();
  background = kivo_util_Assets::loadPicture(level->background);
  const int32_t bgW = background ? background->getWidth() : 0;
  const int32_t bgH = background ? background->getHeight() : 0;
  // A background narrower than the canvas is centred, so 600 on 800 starts at 100. A wider one
  // starts at 0 and the rest is reached by scrolling.
  backgroundX = std::max((width - bgW) / 2, 0);
  backgroundY = 0;

  (*cardFrames)[0] = kivo_Sprite::get(FRAME_SPRITE_SIDE0);
  (*cardFrames)[1] = kivo_Sprite::get(FRAME_SPRITE_SIDE1);
  hintButton = region(HINT_IMAGE);
  pauseButton = region(PAUSE_IMAGE);
  confirmButton = region(CONFIRM_IMAGE);

  // 116 is the column spacing that cellAt divides by, so the two must change together. Seven
  // columns give 680.
  const int32_t fieldWidth = 116 * columns - 132;
  boardY = level->boardOffsetY + backgroundY;
  boardX = level->boardOffsetX + backgroundX + (bgW - fieldWidth) / 2;
  handShown = false;
  hand = nullptr;

  viewWidth = width;
  viewHeight = height - handBarHeight;
  minScrollX = minScrollY = 0;
  maxScrollX = std::max(bgW - width, 0);
  maxScrollY = std::max(bgH - height, 0);
  // Puts the middle of the field in the middle of the view, as far as the limits allow: with
  // boardX 100, a field of 680 and a canvas of 640 this asks for 120. The vertical view leaves out
  // the strip taken by the hand bar.
  scrollX = std::clamp(boardX + (fieldWidth - viewWidth) / 2, minScrollX, maxScrollX);
  scrollY = std::clamp(boardY + (128 * (rows - 1) - viewHeight) / 2, minScrollY, maxScrollY);
  handScroll = 0;

  // digits doubles as the sign that the fixed texts exist, so they are laid out for the first
  // stage only and reused by later ones.
  if (!digits) {
    kivo_Font__ref digitFont = kivo_Font::byIndex(DIGIT_FONT);
    digits = Array<kivo_TextGeometry__ref>::make(10);
    for (int32_t d = 0; d < 10; ++d) {
      (*digits)[d] = digitFont->createGeometry();
      textBuffer->clear();
      textBuffer->appendInt(d);
      kivo_TextGeometry::setTextFromBuffer((*digits)[d].get(), textBuffer.get(), 0);
    }
    panelName = kivo_Font::byIndex(TITLE_FONT)->createGeometry();
    kivo_Font__ref textFont = kivo_Font::byIndex(TEXT_FONT);
    panelTitle = textFont->createGeometry();
    panelText = textFont->createGeometry();
    healthLabel = textFont->createGeometry();
    attackLabel = textFont->createGeometry();
    setText(healthLabel.get(), localize(HEALTH_LABEL.get()).get(), 0);
    setText(attackLabel.get(), localize(ATTACK_LABEL.get()).get(), 0);
    healthLabel->setColor(LABEL_COLOUR);
    attackLabel->setColor(LABEL_COLOUR);
  }

  bonusPlacement = false;
  resetEffects();
  resultShown = confirmShown = hintShown = pauseShown = false;
  computerOpponent = level->mode != velmarch_Level::MODE_TWO_PLAYERS;

  // The areas overlap, and the board's covers the whole canvas, so the buttons and the hand go in
  // before it to be found first. Sizes come from the images loaded above, with 16 pixels added
  // around the buttons.
  areas->clear();
  if (level->hintEnabled) {
    areas->add(AREA_HINT, (width - (widthOf(hintButton.get()) + 16)) / 2, 0, widthOf(hintButton.get()) + 16,
               heightOf(hintButton.get()) + 16);
  }
  areas->add(AREA_PAUSE, 0, 0, widthOf(pauseButton.get()) + 16, heightOf(pauseButton.get()) + 16);
  areas->add(AREA_CONFIRM, width - (widthOf(confirmButton.get()) + 16), 0, widthOf(confirmButton.get()) + 16,
             heightOf(confirmButton.get()) + 16);
  areas->add(AREA_HAND, 0, height - handBarHeight, width, handBarHeight);
  // Whatever no earlier area claims counts as the board; tapBoard sorts out whether a cell was
  // really hit.
  areas->add(AREA_BOARD, 0, 0, width, height);

  hideCardPanel();
  messageState = MESSAGE_NONE;
  phaseTimer = 0;
  phase = OPENING;
  // An introduction replaces the timed opening: the first turn then starts when its message ends.
  // The phase is set after startMessage, which leaves the phase alone. Title colour 0 keeps the
  // title from being drawn.
  if (level->introText && level->introText->length > 0) {
    startMessage(level->introText, localize(INTRO_TITLE.get()).get(), 0);
    phase = INTRO;
  }
  tracePlay("stage", [this] { return std::to_string(level->mode) + " " + std::to_string(level->regionIndex); });
}

// ---- The frame ----

void velmarch_Game::onEnter() { kvplat_trace("screen", getClass()->name()); }

void velmarch_Game::update() {
  // The message comes first so that one that has just run out is MESSAGE_NONE by the time INTRO or
  // END_MESSAGE looks at it below. Effects come before the phase step, so an effect spawned by
  // that step gets its first update in the next frame.
  nextMessageLine();
  updateEffects();
  currentFrame = static_cast<int32_t>(static_cast<uint32_t>(currentFrame) + 1u);
  switch (phase) {
    case OPENING:
      if (++phaseTimer >= 31) nextTurn();
      break;
    case WAITING: {
      // The fling speed is 16.16 pixels per frame and loses half a pixel each frame; the inner
      // clamp stops it exactly at zero instead of swinging past. A fling of 10 pixels per frame
      // dies out after 20 frames.
      scrollX = std::clamp(scrollX - (flingX >> 16), minScrollX, maxScrollX);
      handScroll = std::clamp(handScroll - (handFling >> 16), 0, std::max(maxHandScroll, 0));
      handFling -= std::clamp(handFling, -0x8000, 0x8000);
      flingX -= std::clamp(flingX, -0x8000, 0x8000);
      break;
    }
    case PLACED:
      // Holds the finished placement on screen for 21 frames before the attacks begin.
      if (++phaseTimer > 20) {
        phase = NEXT_ATTACK;
        phaseTimer = 0;
      }
      break;
    case NEXT_ATTACK:
      // A true result means that currentAttacker and currentTarget are set for the next attack.
      // The loop through LUNGE, HIT and APPLY_ATTACK comes back here until the board runs out, and
      // only then does the turn change.
      if (board->nextEvent()) {
        // The flag takes the unit out of drawBoard's ordinary pass, and the LUNGE phase set next
        // draws it on the move instead. Flag and phase have to change in the same step, or the
        // unit would be missing or drawn twice for a frame.
        board->currentAttacker->displayFlags |= FLAG_ANIMATED;
        phase = LUNGE;
        phaseTimer = 0;
        scrollToUnit(board->currentAttacker.get());
      } else {
        nextTurn();
      }
      break;
    case APPLY_ATTACK:
      board->currentAttacker->displayFlags &= ~FLAG_ANIMATED;
      board->currentTarget->displayFlags &= ~FLAG_ANIMATED;
      // The attack takes effect on the board only here, after its animation, so the figures shown
      // on the units do not change while the hit is still playing.
      board->processEvent();
      phase = NEXT_ATTACK;
      break;
    case LUNGE: {
      // The timer stands still while sprite effects from the last placement or attack are running,
      // so attacks do not overlap them. Damage numbers do not hold it up.
      if (spriteEffectsActive()) break;
      ++phaseTimer;
      if (phaseTimer == 8) velmarch_Utils::playSound(LUNGE_SOUND);
      if (phaseTimer >= 25) {
        phase = HIT;
        phaseTimer = 0;
        velmarch_Unit* target = board->currentTarget.get();
        // The roles swap in one step: the attacker returns to the ordinary pass and the target
        // leaves it to be drawn shaking.
        board->currentAttacker->displayFlags &= ~FLAG_ANIMATED;
        target->displayFlags |= FLAG_ANIMATED;
        // An attack without damage still goes through the shake, but without hit sprite, number or
        // sound.
        if (target->pendingDamage > 0) {
          spawnSpriteEffectAt(target, HIT_SPRITE, WHITE);
          spawnDamageNumberAt(target, target->pendingDamage);
          velmarch_Utils::playSound(DAMAGE_SOUND);
        }
      }
      break;
    }
    case HIT:
      if (++phaseTimer > 8) {
        board->currentTarget->displayFlags &= ~FLAG_ANIMATED;
        phaseTimer = 0;
        phase = APPLY_ATTACK;
      }
      break;
    case COMPUTER_PLACED:
      // Shows the computer's unit for 41 frames before its placement is resolved. previewCell was
      // set by computerMove.
      if (++phaseTimer >= 41) {
        velmarch_Unit* placed = previewCell >= 0 ? cell(previewCell) : nullptr;
        if (placed) placed->displayFlags &= ~FLAG_COMPUTER;
        commitPlacement(placed);
      }
      break;
    case INTRO:
      // The message is over, by its last line or by the confirm button. nextTurn sets the phase
      // again, whether play goes on or the stage is already decided.
      if (messageState == MESSAGE_NONE) {
        phase = WAITING;
        nextTurn();
      }
      break;
    case END_MESSAGE:
      if (messageState == MESSAGE_NONE) leaveStage(result);
      break;
    case TALLY:
      tallyStep();
      break;
    default:
      break;
  }
}

// ---- Turns ----

void velmarch_Game::nextTurn() {
  // The outcome is checked before the turn passes on, so a decided stage never hands out another
  // turn.
  const int32_t r = board->outcome();
  if (r == velmarch_GameBoard::PLAYING) {
    board->endTurn();
    // A side with nothing left to place passes; the outcome says the other one still can.
    if (!board->canMove(board->side)) board->endTurn();
    hand = board->currentDeck;
    handShown = true;
    currentSide = board->side;
    // Forgets the last tentative placement. With previewCell at -1, restorePreview does nothing,
    // so an old backup cannot be copied over a cell in the new turn.
    previewCell = -1;
    previewBackup->card = nullptr;
    previewBackup->side = previewBackup->health = previewBackup->turnPlaced = 0;
    selectedCard = nullptr;
    phase = WAITING;
    handScroll = 0;
    handFling = 0;
    // How far the hand may scroll: eight entries on a canvas of 640 give 1144 - 640 + 20 = 524. A
    // hand that fits gives 0, which also keeps touchMove from starting a drag.
    maxHandScroll = std::max(0, HAND_STRIDE * entriesOf(hand.get()) - width + 20);
    confirmShown = false;
    pauseShown = true;
    hintShown = level->hintEnabled;
    // Both the drawing of the hint button and touchUp wait until the count is past this frame, so
    // the button works exactly when it is visible.
    hintTime = currentFrame + 90;
    flingX = 0;
    traceTurn(*this);
    // Side 1 is the computer's. The move starts in this same call and leaves WAITING at once, so
    // no touch can act in the computer's turn.
    if (computerOpponent && currentSide == 1) computerMove();
    return;
  }
  velmarch_Tutorial* tutorial = velmarch_Tutorial::instance.get();
  // A tutorial with stages still to come skips the tally and goes straight to the message. result
  // must be set here, as beginTally would do otherwise, because leaveStage is given it when the
  // message ends.
  if (level->mode == velmarch_Level::MODE_TUTORIAL && tutorial && tutorial->hasNextStage()) {
    result = r;
    endDuel(r);
  } else {
    beginTally(r);
  }
}

void velmarch_Game::computerMove() {
  const int32_t n = kivo_util_MathUtils::randomRange(1, 3);
  velmarch_Unit* move = board->chooseMove(n);
  if (!move) {
    // Nothing to place: the turn (or the bonus placement) passes.
    commitPlacement(nullptr);
    return;
  }
  // The chosen move is a separate unit that only describes the placement; its cell index leads to
  // the real cell that receives the card.
  velmarch_Unit* target = cell(move->cell);
  // Puts the unit on the board without its consequences. Those follow in commitPlacement, when the
  // COMPUTER_PLACED wait is over.
  board->placeUnit(target, move->card.get(), move->side);
  velmarch_Utils::playSound(CLICK_SOUND);
  pauseShown = hintShown = false;
  target->displayFlags = FLAG_COMPUTER;
  previewCell = target->cell;
  phaseTimer = 0;
  phase = COMPUTER_PLACED;
}

void velmarch_Game::restorePreview() {
  // Puts the cell back as it was before the tentative placement. It has to run before the board is
  // asked about legal or best moves, which would otherwise count the tentative unit.
  if (previewCell < 0) return;
  cell(previewCell)->copyFrom(previewBackup.get());
  previewCell = -1;
  // Without a tentative unit there is nothing to confirm, except in a bonus placement, where the
  // button also serves to decline it.
  confirmShown = bonusPlacement;
}

void velmarch_Game::placeTentatively(velmarch_Unit* target, velmarch_Card* card, int32_t side) {
  previewCell = target->cell;
  confirmShown = true;
  // The backup must be taken before placeUnit changes the cell. There is room for one cell only,
  // so callers run restorePreview first.
  previewBackup->copyFrom(target);
  board->placeUnit(target, card, side);
}

void velmarch_Game::tapBoard(int32_t x, int32_t y) {
  // Turns canvas coordinates into board coordinates, the reverse of how drawBoard places the
  // cells.
  const int32_t i = cellAt(x + scrollX - boardX, y + scrollY - boardY);
  if (i < 0) return;
  velmarch_Unit* c = cell(i);
  // A cell of -1 marks a gap in the field, which can be neither shown nor filled.
  if (c->cell == -1) return;
  bool canPlace = false, replace = false;
  if (selectedCard && hand && hand->contains(selectedCard.get())) {
    canPlace = true;
    const int32_t hp = c->hitPoints();
    // A replacer card may also go onto a unit that has 1 or 2 hit points left, where a tap with
    // another card would only show the unit's panel.
    replace = selectedCard->type == REPLACER_TYPE && (hp == 1 || hp == 2);
  }
  // The tapped cell holds the tentative unit and another card is now selected, so the tap means a
  // swap. The exception is a tentative replacer standing on an opposing unit: there the tap shows
  // the panel instead.
  if (i == previewCell && c->card != selectedCard) {
    replace = !(c->card && c->card->type == REPLACER_TYPE && previewBackup->card && previewBackup->side != board->side);
  }
  if (c->card && !replace) {
    showUnitPanel(c);
    velmarch_Utils::playSound(CLICK_SOUND);
    return;
  }
  if (!canPlace) return;
  restorePreview();
  // The cell as it was must take the card by the rules: another card tapped onto a replacer's
  // tentative cell would otherwise land on whatever the replacer stood on.
  if (!board->isLegalPlacement(c, selectedCard.get())) {
    showUnitPanel(c);
    velmarch_Utils::playSound(CLICK_SOUND);
    return;
  }
  // Read after the preview is undone and before the new card goes down, since placing fills the
  // cell. The panel thus stays open when a replacer covers a unit.
  const bool wasEmpty = !c->card;
  placeTentatively(c, selectedCard.get(), board->side);
  velmarch_Utils::playSound(TENTATIVE_SOUND);
  if (wasEmpty) hideCardPanel();
}

void velmarch_Game::tapHand(int32_t x, int32_t y) {
  (void)y;
  const int32_t n = entriesOf(hand.get());
  if (n == 0) return;  // nothing to choose from
  // Finds the card by its slot, which begins 20 pixels in from the left: with no scroll, x = 234
  // gives 214 / 143 = 1, the card centred there. The clamp makes touches beyond either end pick
  // the nearest card.
  const int32_t i = std::clamp((handScroll - 20 + x) / HAND_STRIDE, 0, n - 1);
  velmarch_Card* card = (*hand->cards)[i].get();
  // The first tap on a card selects it and a second one opens its panel. While the panel is open,
  // selecting another card updates it at once.
  if (card == selectedCard.get()) {
    showCardPanel(card, currentSide);
  } else {
    selectedCard = card;
    if (cardPanelShown) showCardPanel(card, currentSide);
  }
  velmarch_Utils::playSound(HAND_SOUND);
}

void velmarch_Game::showHint() {
  // The suggestion is made on the board without the tentative unit; whatever it is, it becomes
  // the tentative placement, so the preview and the confirm button always agree.
  restorePreview();
  // Always passes 1, where computerMove passes a random number, so the hint need not match what
  // the computer would play.
  velmarch_Unit* move = board->chooseMove(1);
  if (!move) return;
  velmarch_Unit* target = cell(move->cell);
  scrollToUnit(target);
  // The suggested card becomes the selected one, as if the player had picked it, so the hand
  // highlights it and later taps on the board go on with it.
  selectedCard = move->card;
  scrollHandToCard(move->card.get());
  placeTentatively(target, move->card.get(), move->side);
}

void velmarch_Game::commitPlacement(velmarch_Unit* placed) {
  // null stands for a pass: the computer found no move, or a bonus placement was declined. The
  // turn then ends without anything being resolved.
  if (placed) {
    tracePlay("place", [placed] { return std::to_string(placed->side) + " " + std::to_string(placed->cell); });
    scrollToUnit(placed);
    // Holds the card through resolvePlacement, which works on the unit and may leave it with
    // another card or none; the bonus rules below are about the card that was played.
    velmarch_Card__ref card = placed->card;
    board->resolvePlacement(placed, true);
    // A card played as a bonus grants no further bonus, so one turn has at most two placements.
    if (!bonusPlacement && card) {
      const int32_t t = card->type;
      // This type grants its own card a second time, but only while the hand still has the
      // required card and there is a free cell to use.
      if (t == REPEAT_TYPE && hand && hand->hasAtLeast(REPEAT_CARD, 1) && !board->isFull()) {
        grantBonusPlacement(card.get());
        // Leaves before the closing steps below: the turn goes on, and grantBonusPlacement has
        // already set the phase.
        return;
      }
      if ((t == BONUS_TYPE_19 || t == BONUS_TYPE_20) && !board->isFull()) {
        velmarch_Card__ref bonus = kv_cast<velmarch_Card>(kivo_Datum::get(t == BONUS_TYPE_19 ? BONUS_CARD_19 : BONUS_CARD_20));
        if (bonus) {
          grantBonusPlacement(bonus.get());
          return;
        }
      }
    }
  }
  // The end of the side's turn. PLACED runs the attacks before nextTurn, so the hand and the
  // buttons stay hidden until then.
  bonusPlacement = false;
  handShown = false;
  previewCell = -1;
  confirmShown = hintShown = pauseShown = false;
  hideCardPanel();
  phaseTimer = 0;
  phase = PLACED;
}

void velmarch_Game::grantBonusPlacement(velmarch_Card* card) {
  // Tells the board about the bonus card before its current deck is read again below, so that the
  // hand shown is the one the board now plays from.
  board->setBonusCard(card);
  handScroll = 0;
  selectedCard = card;
  hand = board->currentDeck;
  phase = WAITING;
  bonusPlacement = true;
  // The button shows even before a cell is chosen: confirming with previewCell at -1 passes up the
  // bonus.
  confirmShown = true;
  previewCell = -1;
  if (computerOpponent && currentSide == 1) {
    confirmShown = false;
    // The computer plays its bonus at once. bonusPlacement is already set, so the commit that
    // follows cannot grant another.
    computerMove();
  }
}

int32_t velmarch_Game::cellAt(int32_t px, int32_t py) const {
  // Rounds to the nearest cell in three hexagonal axes q, a and b, whose exact values add up to
  // zero apart from truncation. 116 and 128 are the distances between columns and between rows.
  // Odd columns lie half a row lower, so the point (116, 64) is the centre of row 0 in column 1.
  const int32_t q = static_cast<int32_t>(int64_t{px} * ONE / 116);
  const int32_t v = static_cast<int32_t>(int64_t{py} * ONE / 128);
  const int32_t a = v - q / 2;
  const int32_t b = -q / 2 - v;
  int32_t rq = roundFixed(q), ra = roundFixed(a), rb = roundFixed(b);
  // Rounding each axis alone can break the zero sum, so the axis with the largest error is worked
  // out again from the other two. The point (70, 20) rounds to 1, 0, 0; b has the largest error
  // and becomes -1, which gives column 1, row 0.
  if (rq + ra + rb != 0) {
    const int32_t eq = errorOf(q, rq), ea = errorOf(a, ra), eb = errorOf(b, rb);
    if (eq >= ea && eq >= eb) {
      rq = -ra - rb;
    } else if (ea >= eq && ea >= eb) {
      ra = -rq - rb;
    } else {
      rb = -rq - ra;
    }
  }
  const int32_t column = rq;
  // Checked before the row is worked out, so that column % 2 below is never negative.
  if (column < 0 || column >= columns) return -1;
  // Floor division: the row above the first is -1, not 0.
  const int32_t row = floorDiv2(ra - rb + 1 - (column % 2));
  if (row < 0 || row >= rows) return -1;
  return row * columns + column;
}

void velmarch_Game::scrollToUnit(velmarch_Unit* u) {
  // Scrolls only when the unit is within 131 pixels of the left or right edge, or beyond it, and
  // then centres it as far as the limits allow. The vertical scroll is left as startStage set it.
  const int32_t sx = u->x + boardX - scrollX;
  if (sx <= 131 || sx >= width - 131) scrollX = std::clamp(u->x + boardX - width / 2, minScrollX, maxScrollX);
}

void velmarch_Game::scrollHandToCard(velmarch_Card* card) {
  const int32_t i = hand ? hand->indexOf(card) : -1;
  // Centres the card in the canvas: card 5 on a width of 640 asks for 91 + 715 - 320 = 486. A card
  // that is not in the hand leaves the scroll alone.
  if (i != -1) handScroll = std::clamp(HAND_FIRST_X + HAND_STRIDE * i - width / 2, 0, std::max(maxHandScroll, 0));
}

// ---- The end of a stage ----

void velmarch_Game::beginTally(int32_t r) {
  if (!resultText) {
    resultText = kivo_Font::byIndex(RESULT_FONT)->createGeometry();
    resultText->setColor(WHITE);
  }
  tallyIndex = 0;
  // Already past the threshold of tallyStep, so the first unit is counted in the next frame and
  // the others follow every ten frames.
  tallyTimer = 10;
  resultShown = true;
  result = r;
  occupiedCells = 0;
  // Counts the units of both sides, as the whole that the percentage refers to.
  for (int32_t i = 0; i < fieldSize(); ++i) {
    if (cell(i)->cell != -1 && cell(i)->card) ++occupiedCells;
  }
  countedCells = 0;
  handShown = false;
  // Counts the units of side 0, except when two players meet and side 0 has not won: then those of
  // side 1. Against the computer the figure is thus the player's own share, even after a defeat.
  tallySide = (r != velmarch_GameBoard::WON && level->mode == velmarch_Level::MODE_TWO_PLAYERS) ? 1 : 0;
  if (r == velmarch_GameBoard::WON) {
    velmarch_Utils::playSound(TALLY_SOUND);
    tallySprite = WON_TALLY_SPRITE;
  } else {
    tallySprite = LOST_TALLY_SPRITE;
  }
  tallyColour = WHITE;
  phase = TALLY;
  // Set before the tally's sprites are spawned, because effects keep the canvas position they
  // start with.
  scrollX = (minScrollX + maxScrollX) / 2;
}

void velmarch_Game::tallyStep() {
  if (++tallyTimer <= 9) return;
  tallyTimer = 0;
  // Skips gaps, empty cells and the other side's units within one call, so that each interval
  // shows one more counted unit. When none is left, the stage's message starts.
  while (tallyIndex < fieldSize()) {
    velmarch_Unit* c = cell(tallyIndex++);
    if (c->cell == -1 || !c->card || c->side != tallySide) continue;
    spawnSpriteEffectAt(c, tallySprite, tallyColour);
    ++countedCells;
    textBuffer->clear();
    // occupiedCells is at least 1 here, since the cell just found was counted in beginTally. The
    // result is truncated: 3 of 8 shows 37.
    textBuffer->appendInt(countedCells * 100 / occupiedCells);
    textBuffer->appendString(PERCENT.get());
    kivo_TextGeometry::setTextFromBuffer(resultText.get(), textBuffer.get(), 0);
    return;
  }
  endDuel(result);
}

ArrayRef<lang_String__ref> velmarch_Game::linesOrMessage(const ArrayRef<lang_String__ref>& given, int32_t messagesId) {
  // The level's own lines win. Otherwise one random message stands in, or an empty line if the
  // table is missing, so the caller gets at least one line to show.
  if (given && given->length > 0) return given;
  velmarch_Messages__ref table = kv_cast<velmarch_Messages>(kivo_Datum::get(messagesId));
  (*messageLines)[0] = table ? table->pickRandom() : EMPTY;
  return messageLines;
}

void velmarch_Game::endDuel(int32_t r) {
  phase = END_MESSAGE;
  const bool won = r == velmarch_GameBoard::WON;
  tracePlay("end", [this, won] {
    return std::string(won ? "won " : "lost ") + std::to_string(countedCells) + "/" + std::to_string(occupiedCells);
  });
  const int32_t mode = level->mode;
  if (won && mode == velmarch_Level::MODE_STORY) {
    // The result is recorded before the state is saved, so that the save contains it.
    if (velmarch_Story::instance) velmarch_Story::instance->stageWon(level.get(), countedCells, occupiedCells);
    velmarch_GameShell::saveState();
  }
  ArrayRef<lang_String__ref> text;
  lang_String__ref title;
  if (mode == velmarch_Level::MODE_TWO_PLAYERS) {
    text = won ? linesOrMessage(level->victoryText, TWO_PLAYER_VICTORY_MESSAGES)
               : linesOrMessage(level->defeatText, TWO_PLAYER_DEFEAT_MESSAGES);
    // The board also reports WON when both sides hold the same number of units: 4 counted of 8
    // occupied is a draw. The tally counted side 0 in this case, so the comparison holds.
    title = won && occupiedCells == 2 * countedCells ? DRAW_TITLE : END_TITLE;
  } else {
    // A victory without text gets no random message: the message ends at once, without a title,
    // and the stage is left.
    text = won ? level->victoryText : linesOrMessage(level->defeatText, DEFEAT_MESSAGES);
    title = won ? VICTORY_TITLE : DEFEAT_TITLE;
  }
  startMessage(text, localize(title.get()).get(), won ? WON_COLOUR : LOST_COLOUR);
  velmarch_Utils::playSound(won ? WON_SOUND : LOST_SOUND);
}

void velmarch_Game::leaveStage(int32_t r) {
  // Set first, so that the phase chosen by a stage started below is the one that stays.
  phase = WAITING;
  if (level->mode == velmarch_Level::MODE_TUTORIAL) {
    velmarch_Tutorial* tutorial = velmarch_Tutorial::instance.get();
    if (r == velmarch_GameBoard::WON && tutorial) {
      tutorial->nextStage();
    } else {
      // A tutorial stage that was not won starts again from the beginning.
      startStage(level.get());
    }
    return;
  }
  if (kivo_Application::instance) kivo_Application::instance->switchActivity(backActivity.get());
}

// ---- Input ----

void velmarch_Game::request(int32_t) {
  velmarch_Utils::playClickSound();
  kivo_Activity* pause = velmarch_GameShell::pauseScreen();
  if (pause && kivo_Application::instance) kivo_Application::instance->pushActivity(pause);
}

void velmarch_Game::keyPressed(int32_t, int32_t) {}

void velmarch_Game::touchDown(int32_t x, int32_t y) {
  // Any touch stops a running fling, even when the rest of the touch is ignored.
  flingX = 0;
  handFling = 0;
  if (phase != WAITING) return;
  // Only the board and the hand begin a gesture here. A press on a button leaves the phase at
  // WAITING, and touchUp handles it by where the finger is lifted.
  const int32_t a = areas->find(x, y);
  if (a != AREA_BOARD && a != AREA_HAND) return;
  phase = a == AREA_BOARD ? PRESSED_BOARD : PRESSED_HAND;
  lastTouchX = x;
  lastTouchY = y;
  lastDeltaX = 0;
}

void velmarch_Game::touchMove(int32_t x, int32_t y) {
  const int32_t dx = x - lastTouchX;
  lastMoveFrame = currentFrame;
  lastDeltaX = shl16(dx);
  switch (phase) {
    case DRAGGING_VIEW:
      scrollX = std::clamp(scrollX - dx, minScrollX, maxScrollX);
      lastTouchX = x;
      lastTouchY = y;
      break;
    case PRESSED_BOARD:
      // Up to 16 pixels of movement still count as a tap. The starting point is kept here, so the
      // next move scrolls the whole way: pressed at 100, moved to 120 and then 125, the view moves
      // by 25 at once. With nothing to scroll, the press stays a tap at any distance.
      if (maxScrollX > 0 && std::abs(dx) > 16) phase = DRAGGING_VIEW;
      break;
    case DRAGGING_HAND:
      handScroll = std::clamp(handScroll - dx, 0, std::max(maxHandScroll, 0));
      lastTouchX = x;
      lastTouchY = y;
      break;
    case PRESSED_HAND:
      if (maxHandScroll > 0 && std::abs(dx) > 16) phase = DRAGGING_HAND;
      break;
    default:
      break;
  }
}

void velmarch_Game::touchUp(int32_t x, int32_t y) {
  const int32_t a = areas->find(x, y);
  // While a message is up, a touch belongs to it: the confirm button drops the remaining lines,
  // and a touch anywhere else moves on from the current one. In a tutorial confirmShown is false,
  // so lines cannot be skipped together.
  if (messageState != MESSAGE_NONE) {
    if (a == AREA_CONFIRM && confirmShown) {
      velmarch_Utils::playClickSound();
      messageState = MESSAGE_NONE;
    } else {
      messageState = MESSAGE_OUT;
    }
    return;
  }
  // The finger counts as still moving if the last move came in this frame or the one before; after
  // a longer rest, lifting it starts no fling.
  const bool flung = wrapSub(currentFrame, lastMoveFrame) < 2;
  switch (phase) {
    case WAITING:
      if (a == AREA_HINT) {
        if (hintTime < currentFrame) {
          velmarch_Utils::playClickSound();
          showHint();
        }
      } else if (a == AREA_PAUSE) {
        request(AREA_PAUSE);
      } else if (a == AREA_CONFIRM) {
        if (confirmShown) {
          // Without a tentative cell, which happens in a bonus placement, confirming passes.
          commitPlacement(previewCell != -1 ? cell(previewCell) : nullptr);
          velmarch_Utils::playSound(CONFIRM_SOUND);
        }
      } else if (a == AREA_PANEL) {
        cardPanelShown = false;
        areas->remove(AREA_PANEL);
      }
      break;
    case DRAGGING_VIEW:
      phase = WAITING;
      if (flung) flingX = lastDeltaX;
      break;
    case PRESSED_BOARD:
      // The press ends before the tap is handled, so that tapBoard runs in WAITING. The tap counts
      // where the finger was lifted.
      phase = WAITING;
      tapBoard(x, y);
      break;
    case DRAGGING_HAND:
      phase = WAITING;
      if (flung) handFling = lastDeltaX;
      break;
    case PRESSED_HAND:
      phase = WAITING;
      tapHand(x, y);
      break;
    default:
      break;
  }
}

// ---- The board's notifications ----

void velmarch_Game::showUnitBuff(velmarch_Unit* u) {
  spawnSpriteEffectAt(u, BUFF_SPRITE, WHITE);
  // Picks between two neighbouring sound datums, 172 and 173 here, so repeated buffs do not all
  // sound alike.
  velmarch_Utils::playRandomSound(BUFF_SOUND, 2);
}

void velmarch_Game::showUnitDebuff(velmarch_Unit* u) {
  spawnSpriteEffectAt(u, DEBUFF_SPRITE, WHITE);
  velmarch_Utils::playRandomSound(DEBUFF_SOUND, 2);
}

void velmarch_Game::showUnitCaptured(velmarch_Unit* u) {
  if (u->side == 1) {
    spawnSpriteEffectAt(u, CAPTURED_ENEMY_SPRITE, WHITE);
    velmarch_Utils::playSound(CAPTURED_ENEMY_SOUND);
  } else {
    spawnSpriteEffectAt(u, CAPTURED_OWN_SPRITE, WHITE);
    velmarch_Utils::playSound(CAPTURED_OWN_SOUND);
  }
}

// ---- Effects ----

void velmarch_Game::resetEffects() {
  // What the last stage left running goes back to its pool.
  for (int32_t i = 0; i < effectCount; ++i) {
    // The local reference keeps the effect alive while its slot is emptied and until the pool has
    // it.
    velmarch_GameEffect__ref e = (*effects)[i];
    (*effects)[i] = nullptr;
    if (e) e->pool->free(e.get());
  }
  effectCount = 0;
  // Damage numbers compose their text in this screen's scratch buffer instead of keeping one each.
  velmarch_DamageEffect::textBuffer = textBuffer;
}

void velmarch_Game::addEffect(velmarch_GameEffect* e) {
  // The array has a fixed size, so an effect beyond it is given back at once. The stage goes on
  // without it, since no phase waits for one particular effect.
  if (effectCount == MAX_EFFECTS) {
    e->pool->free(e);  // dropped, not started
    return;
  }
  e->start();
  (*effects)[effectCount++] = e;
}

void velmarch_Game::updateEffects() {
  // Closes the gaps in place: survivors move down in their old order, so the drawing order stays.
  // kept never passes i, so no effect is overwritten before its turn, and the emptied slots hold
  // no stale references.
  int32_t kept = 0;
  for (int32_t i = 0; i < effectCount; ++i) {
    velmarch_GameEffect__ref e = (*effects)[i];
    (*effects)[i] = nullptr;
    e->update();
    if (e->isAlive()) {
      (*effects)[kept++] = e;
    } else {
      e->pool->free(e.get());
    }
  }
  effectCount = kept;
}

bool velmarch_Game::spriteEffectsActive() const {
  for (int32_t i = 0; i < effectCount; ++i) {
    // Looks at the class because damage numbers share the list and must not delay the next attack.
    if (dynamic_cast<velmarch_SpriteEffect*>((*effects)[i].get())) return true;
  }
  return false;
}

void velmarch_Game::spawnSpriteEffect(int32_t x, int32_t y, int32_t sprite, int32_t colour) {
  velmarch_SpriteEffect__ref e = kv_cast<velmarch_SpriteEffect>(spritePool->obtain());
  // An empty pool means a new effect, made with the pool it will go back to; the pools thus grow
  // only to the largest number in use at once.
  if (!e) e = new velmarch_SpriteEffect(spritePool.get());
  e->setup(x, y, sprite, colour);
  addEffect(e.get());
}

void velmarch_Game::spawnDamageNumber(int32_t x, int32_t y, int32_t amount) {
  velmarch_DamageEffect__ref e = kv_cast<velmarch_DamageEffect>(damagePool->obtain());
  if (!e) e = new velmarch_DamageEffect(damagePool.get());
  e->setup(amount, x, y);
  addEffect(e.get());
}

void velmarch_Game::spawnSpriteEffectAt(velmarch_Unit* u, int32_t sprite, int32_t colour) {
  // Effects live in canvas coordinates, so the scroll is taken off once here and a later scroll
  // does not move them.
  spawnSpriteEffect(u->x + boardX - scrollX, u->y + boardY - scrollY, sprite, colour);
}

void velmarch_Game::spawnDamageNumberAt(velmarch_Unit* u, int32_t amount) {
  spawnDamageNumber(u->x + boardX - scrollX, u->y + boardY - scrollY, amount);
}

// ---- Drawing ----

void velmarch_Game::draw() {
  // Drawn from back to front: field, effects, hand, buttons, card panel, message and result, so
  // that each covers what came before.
  drawImage(background.get(), WHITE, backgroundX - scrollX, backgroundY - scrollY, 0);
  if (cells) drawBoard();
  for (int32_t i = 0; i < effectCount; ++i) (*effects)[i]->draw();
  if (handShown) drawHand();
  if (pauseShown) drawImage(pauseButton.get(), WHITE, 8, 8, 5);
  if (hintShown && hintTime < currentFrame) {
    // Fades the button in over 30 frames; 15 frames after hintTime it is at 127 of 255.
    const int32_t g = 255 * std::min(30, wrapSub(currentFrame, hintTime)) / 30;
    drawImage(hintButton.get(), kivo_util_ImageUtils::grayColor(g), width / 2, 8, 0x14);
  }
  if (confirmShown) drawImage(confirmButton.get(), WHITE, width - 8, 8, 6);
  if (cardPanelShown) drawCardPanel();
  drawMessage();
  if (resultShown && resultText) {
    resultTransform->setIdentity();
    // The result pulses only while the end message is up. During the tally it stays at its normal
    // size.
    if (messageState != MESSAGE_NONE) pulseTransform(RESULT_CURVE);
    resultText->drawTransformed(width / 2, 360, 0x18, resultTransform.get());
  }
}

void velmarch_Game::drawBoard() {
  const int32_t ox = boardX - scrollX, oy = boardY - scrollY;
  kivo_Sprite__ref cellSprite = kivo_Sprite::get(CELL_SPRITE);
  cellSprite->setColorRaw(WHITE);
  // The cells get a pass of their own before the units, so that no cell is drawn over a
  // neighbour's card.
  for (int32_t i = 0; i < fieldSize(); ++i) {
    velmarch_Unit* c = cell(i);
    if (c->cell != -1) cellSprite->drawAt(ox + c->x, oy + c->y);
  }
  for (int32_t i = 0; i < fieldSize(); ++i) {
    velmarch_Unit* c = cell(i);
    if (c->cell != -1 && c->card && !(c->displayFlags & FLAG_ANIMATED)) drawUnit(c, i == previewCell, ox + c->x, oy + c->y);
  }
  if (phase == LUNGE && board->currentAttacker && board->currentTarget) {
    velmarch_Unit* a = board->currentAttacker.get();
    velmarch_Unit* t = board->currentTarget.get();
    kivo_Curve__ref lunge = kv_cast<kivo_Curve>(kivo_Datum::get(LUNGE_CURVE));
    // Half of the curve's value, so a peak of 1.0 takes the attacker halfway to its target.
    // Without the curve it stays on its own cell.
    const int32_t f = lunge ? (*lunge->evaluate(phaseTimer))[0] / 2 : 0;
    drawUnit(a, false, kivo_util_MathUtils::lerpFixed(ox + a->x, ox + t->x, f),
             kivo_util_MathUtils::lerpFixed(oy + a->y, oy + t->y, f));
  }
  if (phase == HIT && board->currentTarget) {
    velmarch_Unit* t = board->currentTarget.get();
    kivo_Curve__ref shake = kv_cast<kivo_Curve>(kivo_Datum::get(SHAKE_CURVE));
    int32_t dx = 0, dy = 0;
    if (shake) {
      ArrayRef<int32_t> v = shake->evaluate(phaseTimer);
      // The curve gives 16.16 pixel offsets for x and y, which are cut to whole pixels when drawn.
      dx = (*v)[0];
      dy = (*v)[1];
    }
    drawUnit(t, false, ox + t->x + (dx >> 16), oy + t->y + (dy >> 16));
  }
}

void velmarch_Game::drawUnit(velmarch_Unit* u, bool selected, int32_t x, int32_t y) {
  // Only the sides are checked, since the field scrolls sideways only once a stage has started.
  if (x < -CULL || x > width + CULL || !u->card) return;
  const int32_t dim = board->inactiveArrows(u);
  cardTransform->setIdentity();
  cardTransform->setScale(selected ? pulse(SELECTION_CURVE) : ONE);
  cardTransform->setTranslation(shl16(x), shl16(y));
  // Keeps the index within the two frames and the two pictures that a card has.
  const int32_t side = u->side & 1;
  kivo_Sprite* frame = (*cardFrames)[side].get();
  frame->setFrame(selected ? 1 : 0);
  frame->setColorRaw(WHITE);
  frame->draw(cardTransform.get());
  kivo_Sprite__ref picture = kivo_Sprite::get((*u->card->spriteIndices)[side]);
  picture->setColorRaw(WHITE);
  picture->draw(cardTransform.get());
  drawCardMarks(u->card.get(), u->health + u->healthBonus, u->card->attack + u->attackBonus, cardTransform.get(), dim);
}

void velmarch_Game::drawCardMarks(velmarch_Card* card, int32_t health, int32_t attack, kivo_Transform2D* t, int32_t dimMask) {
  kivo_Sprite__ref marks = kivo_Sprite::get(MARKS_SPRITE);
  for (int32_t b = 0; b < 6; ++b) {
    // Each of the six low bits of arrows stands for one mark with its own frame: arrows 5 draws
    // frames 0 and 2. A bit that is also in dimMask is drawn darker.
    if (!(card->arrows & (1 << b))) continue;
    marks->setFrame(b);
    marks->setColorRaw((dimMask & (1 << b)) ? kivo_util_ImageUtils::grayColor(0x60) : WHITE);
    marks->draw(t);
  }
  drawDigit(t, -48, 0, health, HEALTH_COLOUR);
  drawDigit(t, 46, 0, attack, ATTACK_COLOUR);
}

void velmarch_Game::drawDigit(kivo_Transform2D* t, int32_t x, int32_t y, int32_t d, int32_t colour) {
  // Data keeps drawn values to one digit; anything else shows the nearest one.
  kivo_TextGeometry* g = (*digits)[std::clamp(d, 0, 9)].get();
  g->setColor(colour);
  // The digit follows the card's transform in x but is not scaled itself, and in y it uses the
  // card's centre directly. On an unscaled card at x = 200, offset -48 gives 152; a digit 20 wide
  // is then drawn from 142.
  const int32_t px = t->transformX(shl16(x), shl16(y));
  const int32_t py = t->ty;
  digitTransform->setIdentity();
  digitTransform->setTranslation(wrapSub(px, shl16(g->getWidth() / 2)), wrapSub(py, shl16(g->getHeight() / 2)));
  g->draw(digitTransform.get());
}

void velmarch_Game::drawHand() {
  // The hand is shown to two players in turn, but the computer's hand stays hidden.
  if (!hand || !(level->mode == velmarch_Level::MODE_TWO_PLAYERS || currentSide == 0)) return;
  // The dividend is negative and so is its remainder, hence the first tile starts at or left of
  // the edge and no gap shows. A scroll of 800 gives -896 % 858 = -38, and the next tile is at
  // 820.
  for (int32_t x = (-96 - handScroll) % BAR_TILE; x < width; x += BAR_TILE) {
    drawImage(handBarImage.get(), WHITE, x, height, 9);
  }
  const int32_t side = board->side & 1;
  kivo_Sprite* frame = (*cardFrames)[side].get();
  for (int32_t i = 0; i < entriesOf(hand.get()); ++i) {
    velmarch_Card* k = (*hand->cards)[i].get();
    const int32_t n = (*hand->counts)[i];
    const int32_t x = HAND_FIRST_X + HAND_STRIDE * i - handScroll;
    if (!k || x < -CULL || x > width + CULL) continue;
    const bool selected = k == selectedCard.get();
    cardTransform->setIdentity();
    cardTransform->setScale(selected ? pulse(SELECTION_CURVE) : ONE);
    cardTransform->setTranslation(shl16(x), shl16(height - 76));
    frame->setFrame(selected ? 1 : 0);
    frame->setColorRaw(WHITE);
    frame->draw(cardTransform.get());
    kivo_Sprite__ref picture = kivo_Sprite::get((*k->spriteIndices)[side]);
    // An entry with no copies left stays in its place, greyed, so the other cards keep their
    // positions and indices.
    picture->setColorRaw(n < 1 ? kivo_util_ImageUtils::grayColor(0x80) : WHITE);
    picture->draw(cardTransform.get());
    drawCardMarks(k, k->health, k->attack, cardTransform.get(), 0);
    kivo_TextGeometry* count = (*digits)[std::clamp(n, 0, 9)].get();
    count->setColor(WHITE);  // on the dark plate of the card's frame and the wooden bar
    count->drawAt(x - 66, height - 24, 0x18);
  }
}

void velmarch_Game::drawBadge(int32_t x, int32_t y, int32_t atlasImage, int32_t digit, int32_t colour) {
  drawImage(region(atlasImage), WHITE, x, y, 0x30);
  kivo_TextGeometry* g = (*digits)[std::clamp(digit, 0, 9)].get();
  g->setColor(colour);
  g->drawAt(x, y - 12, 0x14);
}

void velmarch_Game::drawCardPanel() {
  velmarch_Unit* u = panelUnit.get();
  velmarch_Card* k = u->card.get();
  if (!k) return;
  kivo_Image* panel = region(PANEL_IMAGE);
  // A panel wider than the canvas starts at the left edge and is shrunk by panelTransform, which
  // showCardPanel sets.
  const int32_t px = std::max((width - widthOf(panel)) / 2, 0);
  drawImage(panel, WHITE, px, 80, 5, panelTransform.get());
  panelName->drawAt(px + 180, 110, 5);
  const int32_t nh = panelName->getHeight();
  healthLabel->drawAt(px + 180, 110 + nh, 5);
  const int32_t lw = healthLabel->getWidth(), lh = healthLabel->getHeight();
  const int32_t x1 = px + 204 + lw;
  // Bonuses are added to the unit's health but to the card's attack, as in drawUnit, so the panel
  // and the board agree.
  const int32_t health = u->health + u->healthBonus, attack = k->attack + u->attackBonus;
  drawBadge(x1, 110 + nh + lh / 2, BADGE_IMAGE, health, HEALTH_COLOUR);
  attackLabel->drawAt(x1 + 32, 110 + nh, 5);
  drawBadge(x1 + 56 + attackLabel->getWidth(), 110 + nh + lh / 2, BADGE_IMAGE, attack, ATTACK_COLOUR);
  cardTransform->setIdentity();
  cardTransform->setTranslation(shl16(px + 92), shl16(172));
  kivo_Sprite* frame = (*cardFrames)[u->side & 1].get();
  frame->setColorRaw(WHITE);
  frame->draw(cardTransform.get());
  kivo_Sprite__ref picture = kivo_Sprite::get((*k->spriteIndices)[u->side & 1]);
  picture->setColorRaw(WHITE);
  picture->draw(cardTransform.get());
  drawCardMarks(k, health, attack, cardTransform.get(), 0);
  panelTitle->drawAt(px + 24, 256, 5);
  panelText->drawAt(px + 24, 256 + panelTitle->getHeight(), 5);
}

int32_t velmarch_Game::pulse(int32_t curveId) const {
  kivo_Curve__ref curve = kv_cast<kivo_Curve>(kivo_Datum::get(curveId));
  // A curve that is missing or has no length gives a steady normal size and avoids a remainder by
  // zero below.
  if (!curve || curve->getDuration() <= 0) return ONE;
  const int32_t d = curve->getDuration();
  // The count can be negative after wrapping, and so can its remainder; adding d brings it back
  // into range, so -3 with a length of 40 becomes 37.
  const int32_t t = ((currentFrame % d) + d) % d;
  return (*curve->evaluate(t))[0];
}

kivo_Transform2D* velmarch_Game::pulseTransform(int32_t curveId) {
  const int32_t v = pulse(curveId);
  resultTransform->setIdentity();
  resultTransform->setScale(v);
  return resultTransform.get();
}

void velmarch_Game::showCardPanel(velmarch_Card* card, int32_t side) {
  if (!card) return;
  cardPanelShown = true;
  velmarch_Unit* u = panelUnit.get();
  u->card = card;
  u->side = side;
  // Shows the card at full health and without bonuses by filling the panel's own unit, so no unit
  // on the board is touched.
  u->health = card->health;
  u->healthBonus = u->attackBonus = u->status = 0;
  setText(panelName.get(), card->name.get(), 0);
  panelName->setColor(NAME_COLOUR);
  const int32_t type = card->type;
  lang_String* heading = nullptr;
  lang_String* description = nullptr;
  // The type indexes the tables, so it is checked first; an unknown type or a missing bestiary
  // leaves heading and description empty.
  if (bestiary && type >= 0 && type < velmarch_Card::TYPE_COUNT) {
    heading = (*bestiary->typeNames)[type].get();
    description = (*bestiary->typeDescriptions)[type].get();
  }
  setText(panelTitle.get(), heading, 0);
  panelTitle->setColor(HEADING_COLOUR);
  kivo_Image* panel = region(PANEL_IMAGE);
  lang_String__ref wrapped = kivo_Font::byIndex(TEXT_FONT)->wrapText(description ? description : EMPTY.get(),
                                                                      std::min(width, widthOf(panel)) - 60);
  setText(panelText.get(), wrapped.get(), 0);
  panelText->setColor(BLACK);
  // The height follows the wrapped description, so the text must be laid out before the panel is
  // scaled.
  const int32_t ph = panelTitle->getHeight() + 216 + panelText->getHeight();
  panelTransform->setIdentity();
  // The width is only ever shrunk to fit the canvas, while the height is stretched or shrunk to
  // fit the text.
  panelTransform->setScaleXY(std::min(ratio16(width, widthOf(panel)), ONE), ratio16(ph, heightOf(panel)));
  // An area left from an earlier card is removed so that only one exists. The new one goes in
  // front of the others, so a tap on the panel closes it and does not reach the board beneath.
  areas->remove(AREA_PANEL);
  areas->addFirst(AREA_PANEL, 0, 80, width, ph);
}

void velmarch_Game::hideCardPanel() {
  cardPanelShown = false;
  panelUnit->card = nullptr;
  areas->remove(AREA_PANEL);
}

// ---- Messages ----

void velmarch_Game::startMessage(const ArrayRef<lang_String__ref>& text, lang_String* title, int32_t colour) {
  handShown = hintShown = pauseShown = false;
  // The button serves as a skip for the whole message, which a tutorial does not offer.
  confirmShown = level->mode != velmarch_Level::MODE_TUTORIAL;
  if (!messageFont) {
    messageFont = kivo_FontManager::getFont(MESSAGE_FONT_ID);
    lineText = messageFont->createGeometry();
    titleText = kivo_Font::byIndex(TITLE_FONT)->createGeometry();
  }
  titleColour = colour;
  setText(titleText.get(), title, 0);
  messageImage = region(PANEL_IMAGE);
  lineIndex = 0;
  lines = text;
  // Only asks for the first line; the next update lays it out. The state is no longer
  // MESSAGE_NONE, so the waiting phases do not end early.
  messageState = MESSAGE_NEXT;
}

void velmarch_Game::nextMessageLine() {
  if (messageState != MESSAGE_NEXT) return;
  // Runs out at once when lines is null or empty, so a message without text simply ends.
  if (lines && lineIndex < lines->length) {
    lang_String* line = (*lines)[lineIndex].get();
    lang_String__ref wrapped = messageFont->wrapText(line ? line : EMPTY.get(), std::min(width, widthOf(messageImage.get())) - 60);
    setText(lineText.get(), wrapped.get(), 0x10);
    messageState = MESSAGE_IN;
    // Counts the lines begun, so it is 1 while the first line is showing; drawMessage relies on
    // that for the title.
    ++lineIndex;
    tracePlay("message", [this] { return std::to_string(lineIndex) + "/" + std::to_string(lines->length); });
    messageStateFrame = currentFrame;
  } else {
    messageState = MESSAGE_NONE;
  }
}

void velmarch_Game::drawMessage() {
  if (messageState == MESSAGE_NONE || messageState == MESSAGE_NEXT) return;
  // The fades are timed and ended here in drawing, from the frame the state began, and update only
  // fetches the next line. A message therefore moves on only while the screen is being drawn.
  const int32_t t = wrapSub(currentFrame, messageStateFrame);
  int32_t opacity = 255;
  if (messageState == MESSAGE_IN) {
    // Fades in over eight frames: at t = 4 the opacity is 127.
    opacity = 255 * std::clamp(t, 0, 8) / 8;
    if (t >= 8) {
      messageState = MESSAGE_SHOWN;
      messageStateFrame = currentFrame;
    }
  } else if (messageState == MESSAGE_SHOWN) {
    if (t >= 1000000) {
      messageState = MESSAGE_OUT;
      messageStateFrame = currentFrame;
    }
  } else {
    if (t >= 8) {
      // Nothing is drawn in this frame; the next update puts the following line in place or ends
      // the message.
      messageState = MESSAGE_NEXT;
      return;
    }
    opacity = 255 - 255 * std::max(t, 0) / 8;
  }
  // The title belongs to the first line only, and colour 0 suppresses it there too.
  const bool showTitle = titleColour != 0 && lineIndex == 1;
  const int32_t lh = lineText->getHeight();
  const int32_t iw = widthOf(messageImage.get()), ih = heightOf(messageImage.get());
  int32_t th = 0, gap = 0, boxH;
  if (showTitle) {
    th = titleText->getHeight();
    gap = th / 4;
    // Room for a gap above the title, one below it and one under the text: a title of 40 and a
    // text of 60 need 40 + 30 + 60 = 130. The box is never lower than its image.
    boxH = std::max(th + 3 * gap + lh, ih);
  } else {
    boxH = std::max(lh + 14, ih);
  }
  const int32_t half = boxH / 2;
  // Keeps the lower edge of the box 10 pixels above the bottom of the canvas, so a taller box
  // grows upwards.
  const int32_t centreY = height - 10 - half;
  messageTransform->setIdentity();
  messageTransform->setScaleXY(std::min(ratio16(width, iw), ONE), ratio16(boxH, ih));
  drawImage(messageImage.get(), kivo_util_ImageUtils::grayColor(opacity), width / 2, centreY, 0x30, messageTransform.get());
  const uint32_t alpha = static_cast<uint32_t>(opacity) << 24;
  int32_t y;
  if (showTitle) {
    y = centreY - half + gap;
    titleText->setColorPremultiplied(static_cast<int32_t>(alpha | (static_cast<uint32_t>(titleColour) & 0xFFFFFFu)), false);
    titleText->drawAt(width / 2, y, 0x14);
    y += gap + th;
  } else {
    y = centreY - lh / 2;
  }
  // Black with the message's opacity, so the text fades together with its box.
  lineText->setColor(static_cast<int32_t>(alpha));
  lineText->drawAt(width / 2, y, 0x14);
}
