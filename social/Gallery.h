#pragma once
// The gallery (data class 15): picture cards in a turning carousel drawn in perspective. The
// selected card faces the player in the middle, up to two neighbours a side stand smaller,
// darker and turned away, and each card has a dimmed mirror image below it; one caption under
// the cards names the selected one. Dragging, tapping a side card or the keys left and right
// move the carousel; tapping the middle card, the open key or the open button opens the card's
// link. Positions are 16.16 fixed point, in cards. The gallery loads its own copies of the
// pictures on entry and frees them on leaving, so no other screen loses a texture.

#include "framework/math/Matrix4x.h"
#include "framework/text/TextGeometry.h"
#include "game/screens/MenuActivity.h"

KV_REF(social_Gallery);

class social_Gallery : public velmarch_MenuActivity {
  KV_CLASS(social_Gallery, velmarch_MenuActivity)

 public:
  static constexpr int32_t CLASS_ID = 15;
  static constexpr int32_t BACK = 1;
  static constexpr int32_t OPEN = 2;
  // Codes of onKey.
  static constexpr int32_t KEY_PREVIOUS = 5;
  static constexpr int32_t KEY_NEXT = 6;
  static constexpr int32_t KEY_OPEN = 7;
  static constexpr int32_t ONE = 0x10000;
  static constexpr int32_t MAX_STEP = 0x2000;
  // The cards stand on this line; the caption is drawn below them.
  static constexpr int32_t BASE_Y = 360;
  static constexpr int32_t CAPTION_Y = 400;
  static constexpr int32_t CAPTION_WIDTH = 700;
  // Touches in this strip at the bottom go to the buttons.
  static constexpr int32_t BUTTON_STRIP = 127;
  static constexpr int32_t DRAG_DISTANCE = 7;
  // Pixels of finger travel per card.
  static constexpr int32_t DRAG_PER_CARD = 400;
  static constexpr int32_t BACK_ICON = 11;
  static constexpr int32_t OPEN_ICON = 13;
  // Per place 0..4 (2 the middle): x offset, y offset, turn (degrees), scale (%), shade.
  static const int32_t PLACEMENT[5][5];

  // The record: a flag and the extra text, a 16-bit card count, then per card the link, a key,
  // the picture's asset item (16-bit) and the caption (localised). A negative count is refused.
  void read(kivo_Resource* reader) override;
  // Perspective set up; the pictures loaded.
  void onEnter() override;
  // The canvas projection back; the pictures freed.
  void onLeave() override;
  void buildLayout() override;
  void buildOverlay(kivo_ui_Screen* screen, kivo_ui_Composite* parent) override;
  void update() override;
  void drawBackground() override;
  void keyPressed(int32_t key, int32_t argument) override;
  void touchDown(int32_t x, int32_t y) override;
  void touchUp(int32_t x, int32_t y) override;
  void touchMove(int32_t x, int32_t y) override;
  void handleEvent(int32_t code, lang_Object* source, lang_Object* argument) override;

  int32_t cardCount() const noexcept { return keys ? keys->length : 0; }
  // (position + 0.5) in whole cards.
  int32_t nearestCard() const noexcept { return (position + ONE / 2) >> 16; }
  // 5 previous, 6 next, 7 open; others ignored.
  void onKey(int32_t code);
  // KEY_OPEN, KEY_PREVIOUS, KEY_NEXT for a point on, left of or right of the middle card; 0.
  int32_t hitTest(int32_t x, int32_t y) const;
  void openCurrentCard();
  // projection x view of the canvas: the plane z = 0 in pixels, y down, fills the canvas.
  void setupPerspective(int32_t width, int32_t height);
  // The work matrix of a picture of (w, h) at place p (16.16, 0 to 4) around centre x cx.
  static void placeCard(kivo_math_Matrix4x* work, int32_t p, int32_t cx, int32_t w, int32_t h, bool mirror);

  // The gallery read last from the data file; null when none (or it has no card).
  static social_Gallery__ref instance;

  lang_String__ref extraText;
  ArrayRef<lang_String__ref> links;
  ArrayRef<lang_String__ref> keys;
  ArrayRef<int32_t> imageIds;
  ArrayRef<lang_String__ref> captions;
  ArrayRef<kivo_Image__ref> images;
  int32_t position = 0;
  int32_t target = 0;
  int32_t shownIndex = -1;
  kivo_TextGeometry__ref captionGeometry;
  int32_t touchX = 0;
  int32_t touchY = 0;
  int32_t touchPosition = -1;
  bool dragging = false;
  kivo_math_Matrix4x__ref viewMatrix = new kivo_math_Matrix4x();
  kivo_math_Matrix4x__ref projectionMatrix = new kivo_math_Matrix4x();
  static kivo_math_Matrix4x__ref work;

 private:
  void drawCard(int32_t index, int32_t p, int32_t cx);
};
