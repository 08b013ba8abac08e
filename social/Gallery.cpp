/*
 * Shows picture cards in a curved row with reflections, lets the player slide through them and
 * opens the link of the card in front. Keys and touches change only `target`; update moves
 * `position` towards it step by step, and drawing derives every card's place from `position`. Both
 * count cards in 16.16 fixed point, so a whole number means that card stands in the middle.
 * Pictures and the perspective projection are held from onEnter to onLeave.
 */
#include "social/Gallery.h"

#include <algorithm>

#include "framework/assets/Assets.h"
#include "framework/core/Application.h"
#include "framework/core/Base.h"
#include "framework/gfx/Graphics3D.h"
#include "framework/text/FontManager.h"
#include "native/Services.h"
#include "runtime/IllegalStateException.h"
#include "social/C.h"
#include "social/SocialActivity.h"

// One row per place from left to right, with the middle in row 2. The columns are the x offset
// from the canvas centre, the y offset from BASE_Y, the turn in degrees, the scale in per cent and
// the brightness up to 255.
const int32_t social_Gallery::PLACEMENT[5][5] = {
    {-400, -80, 100, 50, 100}, {-280, -40, 75, 60, 180}, {0, 0, 0, 100, 255},
    {280, -40, -75, 60, 180},  {400, -80, -100, 50, 100},
};

social_Gallery__ref social_Gallery::instance;
// One scratch matrix shared by all galleries; each placeCard overwrites it, so it must be drawn
// with before the next call.
kivo_math_Matrix4x__ref social_Gallery::work = new kivo_math_Matrix4x();

namespace {

constexpr int32_t PI_FIXED = 205888;

// a + (b - a) * f / 65536 with the product in 64 bits.
int32_t lerp(int32_t a, int32_t b, int32_t f) noexcept {
  // Halfway from -400 to -280 gives -340. The shift rounds down, so halfway from 0 to -75 gives
  // -38.
  return static_cast<int32_t>(a + ((static_cast<int64_t>(b) - a) * f >> 16));
}

int32_t grey(int32_t shade) noexcept {
  const uint32_t s = static_cast<uint32_t>(std::clamp(shade, 0, 255));
  return static_cast<int32_t>(0xFF000000u | s << 16 | s << 8 | s);
}

bool inside(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t rw, int32_t rh) noexcept {
  // The right and bottom edges are outside, so areas that touch never both claim a point.
  return rx <= x && x < rx + rw && ry <= y && y < ry + rh;
}

}  // namespace

void social_Gallery::read(kivo_Resource* reader) {
  if (reader->readBooleanByte()) extraText = reader->readUTF();
  const int32_t n = reader->readShort();
  // Checked before the arrays are made, since the count is their length.
  if (n < 0) kv_throw<lang_IllegalStateException>(std::string_view("a gallery with a negative card count"));
  links = Array<lang_String__ref>::make(n);
  keys = Array<lang_String__ref>::make(n);
  imageIds = Array<int32_t>::make(n);
  captions = Array<lang_String__ref>::make(n);
  images = Array<kivo_Image__ref>::make(n);
  for (int32_t i = 0; i < n; ++i) {
    (*links)[i] = reader->readUTF();
    (*keys)[i] = reader->readUTF();
    (*imageIds)[i] = reader->readShort();
    lang_String__ref caption = reader->readUTF();
    (*captions)[i] = kivo_Base::localize(caption.get());
  }
  // An empty gallery is never offered.
  position = target = n > 0 ? ((n + 1) / 2 - 1) * ONE : 0;
  if (n > 0) instance = this;
}

void social_Gallery::onEnter() {
  velmarch_MenuActivity::onEnter();
  setupPerspective(kivo_Application::canvasWidth, kivo_Application::canvasHeight);
  // The perspective takes the canvas projection's place until onLeave.
  if (kivo_Graphics3D* g = kivo_Graphics3D::instance.get()) {
    g->resetProjection();
    g->multiplyMatrix(projectionMatrix.get());
  }
  for (int32_t i = 0; i < cardCount(); ++i) {
    // Pictures already present are kept; onLeave clears the slots, so the next entry loads them
    // again.
    if (!(*images)[i]) (*images)[i] = kivo_util_Assets::loadPicture((*imageIds)[i]);
  }
}

void social_Gallery::onLeave() {
  velmarch_MenuActivity::onLeave();
  // Puts back the canvas projection that onEnter replaced, which the next screen draws with.
  if (kivo_Application* app = kivo_Application::instance) app->setProjection();
  for (int32_t i = 0; i < cardCount(); ++i) {
    if (kivo_Image* image = (*images)[i].get()) image->dispose();
    (*images)[i] = nullptr;
  }
}

void social_Gallery::setupPerspective(int32_t width, int32_t height) {
  // The sizes become 16.16, and the far distance is one and a half times the height, so a height
  // above 21845 would overflow 32 bits.
  const int32_t w = width << 16, h = height << 16;
  projectionMatrix->setFrustum(w / 4, h / 4, h / 2, h / 2 * 3);
  viewMatrix->setIdentity();
  viewMatrix->scale(ONE, -ONE, ONE);
  // Moves the canvas centre onto the viewing axis at a distance of one canvas height. With y
  // flipped by the scale, cards can be placed in canvas pixels with y running down.
  viewMatrix->translate(-w / 2, -h / 2, -h);
  projectionMatrix->multiply(projectionMatrix.get(), viewMatrix.get());
}

void social_Gallery::buildLayout() {
  velmarch_MenuActivity::buildLayout();
  kivo_Font__ref font = kivo_FontManager::getFont(social_C::GALLERY_FONT);
  for (int32_t i = 0; font && i < cardCount(); ++i) {
    if ((*captions)[i]) (*captions)[i] = font->wrapText((*captions)[i].get(), CAPTION_WIDTH);
  }
  touchPosition = -1;
  // No card has index -1, so the first update fills the new caption geometry even if the same card
  // is in front as before.
  shownIndex = -1;
  captionGeometry = font ? font->createGeometry() : nullptr;
}

void social_Gallery::buildOverlay(kivo_ui_Screen* shownScreen, kivo_ui_Composite*) {
  kivo_ui_Item__ref back = addButtonColumn(shownScreen, nullptr, social_SocialActivity::menuImage(BACK_ICON), -1);
  // Each menu button has layout data of its own.
  if (kivo_ui_LayoutData* data = back->getLayoutData().get()) data->marginLeft = 0;
  back->setId(BACK);
  back->addListener(this);
  kivo_ui_Item__ref open = addButtonRow(shownScreen, nullptr, social_SocialActivity::menuImage(OPEN_ICON), -1);
  if (kivo_ui_LayoutData* data = open->getLayoutData().get()) data->marginRight = 0;
  open->setId(OPEN);
  open->addListener(this);
}

void social_Gallery::update() {
  // The step is limited to MAX_STEP either way and never passes the target, so the movement ends
  // exactly on it.
  position += std::clamp(target - position, -MAX_STEP, MAX_STEP);
  const int32_t k = nearestCard();
  // The caption text is set only when another card comes to the front, not on every update.
  if (k != shownIndex && k >= 0 && k < cardCount()) {
    shownIndex = k;
    if (captionGeometry) kivo_TextGeometry::setTextFromString(captionGeometry.get(), (*captions)[k].get(), 0x10);
  }
}

void social_Gallery::placeCard(kivo_math_Matrix4x* m, int32_t p, int32_t cx, int32_t w, int32_t h, bool mirror) {
  // The whole part of p picks a row of PLACEMENT and the fraction blends it with the next; at
  // place 4 both are the last row. For p at 2.5 the values are x 140, y -20, turn -38 degrees and
  // scale 80 per cent.
  const int32_t r = std::clamp(p >> 16, 0, 4), r2 = std::min(r + 1, 4), f = p & 0xFFFF;
  int32_t v[5];
  for (int c = 0; c < 5; ++c) v[c] = lerp(PLACEMENT[r][c], PLACEMENT[r2][c], f);
  const int32_t turn = static_cast<int32_t>(static_cast<int64_t>(v[2]) * PI_FIXED / 180);
  const int32_t s = static_cast<int32_t>((static_cast<int64_t>(v[3]) << 16) / 100);
  m->setIdentity();
  m->setRotationY(turn);
  m->setTranslation((v[0] + cx) * ONE, (v[1] + BASE_Y) * ONE, 0);
  // A negative y scale turns the card upside down about its bottom edge, which gives the
  // reflection below it.
  m->scale(s, mirror ? -s : s, s);
  // Brings the middle of the picture's bottom edge to the origin, so the card turns and scales
  // about the point where it stands.
  m->translate(-(w / 2) * ONE, -h * ONE, 0);
}

void social_Gallery::drawCard(int32_t index, int32_t p, int32_t cx) {
  kivo_Image* image = (*images)[index].get();
  if (!image) return;
  const int32_t r = std::clamp(p >> 16, 0, 4), r2 = std::min(r + 1, 4);
  const int32_t shade = lerp(PLACEMENT[r][4], PLACEMENT[r2][4], p & 0xFFFF);
  // The image's own colour is changed for drawing and put back at the end, so the shading does not
  // stay on the picture.
  const int32_t restore = image->getColor();
  placeCard(work.get(), p, cx, image->getWidth(), image->getHeight(), false);
  image->setColor(grey(shade));
  image->drawWithMatrix(work.get());
  placeCard(work.get(), p, cx, image->getWidth(), image->getHeight(), true);
  // The reflection has a third of the card's brightness: 85 for the middle card at 255.
  image->setColor(grey(shade / 3));
  image->drawWithMatrix(work.get());
  image->setColor(restore);
}

void social_Gallery::drawBackground() {
  kivo_Graphics3D* g = kivo_Graphics3D::instance.get();
  if (g) g->clear(0);
  const int32_t n = cardCount();
  if (n == 0 || !images) return;
  const int32_t k = std::clamp(nearestCard(), 0, n - 1), cx = kivo_Application::canvasWidth / 2;
  // The card at `position` gets place 2, the middle. With `position` at 1.25, card 1 stands at
  // 1.75 and card 2 at 2.75.
  auto placeOf = [this](int32_t i) { return 2 * ONE + i * ONE - position; };
  // Each side is drawn from the outside inwards and the nearest card last, so cards closer to the
  // middle cover those behind them. Cards outside places 0 to 4 are left out.
  for (int32_t i = std::max(k - 2, 0); i < k; ++i) {
    if (placeOf(i) >= 0) drawCard(i, placeOf(i), cx);
  }
  for (int32_t i = std::min(k + 2, n - 1); i > k; --i) {
    if (placeOf(i) <= 4 * ONE) drawCard(i, placeOf(i), cx);
  }
  drawCard(k, std::clamp(placeOf(k), 0, 4 * ONE), cx);
  if (captionGeometry) captionGeometry->drawAt(cx, CAPTION_Y, 0x14);
}

int32_t social_Gallery::hitTest(int32_t x, int32_t y) const {
  const int32_t n = cardCount();
  const int32_t k = nearestCard();
  if (k < 0 || k >= n || !images) return 0;
  kivo_Image* image = (*images)[k].get();
  if (!image) return 0;
  const int32_t w = image->getWidth(), h = image->getHeight();
  // Measures the front card at rest in the middle, at full size with its bottom at BASE_Y. On a
  // canvas 480 wide with a picture 200 wide, x from 0 to 139 means previous, 140 to 339 open and
  // 340 to 479 next. The result is a code for onKey, or 0 for no hit.
  const int32_t top = BASE_Y - h, left = (kivo_Application::canvasWidth - w) / 2;
  if (inside(x, y, left, top, w, h)) return KEY_OPEN;
  if (inside(x, y, 0, top, left, h)) return KEY_PREVIOUS;
  if (inside(x, y, kivo_Application::canvasWidth - left, top, left, h)) return KEY_NEXT;
  return 0;
}

void social_Gallery::onKey(int32_t code) {
  const int32_t n = cardCount();
  switch (code) {
    case KEY_NEXT:
      // Tests the target, not the moving position, so quick presses add up while the row still
      // slides but stop at the last card.
      if ((target >> 16) < n - 1) {
        playClickSound();
        target += ONE;
      }
      break;
    case KEY_PREVIOUS:
      if (target > 0) {
        playClickSound();
        target -= ONE;
      }
      break;
    case KEY_OPEN:
      // As the open button does.
      playClickSound();
      openCurrentCard();
      break;
    default: break;
  }
}

void social_Gallery::keyPressed(int32_t key, int32_t argument) {
  if (key == KEY_LEFT) {
    onKey(KEY_PREVIOUS);
  } else if (key == KEY_RIGHT) {
    onKey(KEY_NEXT);
  } else if (key == (CHARACTER | '\r') || key == (CHARACTER | '\n')) {
    onKey(KEY_OPEN);
  } else {
    velmarch_MenuActivity::keyPressed(key, argument);
  }
}

void social_Gallery::touchDown(int32_t x, int32_t y) {
  // Touches on the bottom strip belong to the buttons and go to the base class. The -1 makes
  // touchUp send the release there too.
  if (y >= kivo_Application::canvasHeight - BUTTON_STRIP || cardCount() == 0) {
    touchPosition = -1;
    velmarch_MenuActivity::touchDown(x, y);
    return;
  }
  touchX = x;
  touchY = y;
  // Starts from the drawn position, not the target, so a row touched while sliding does not jump.
  touchPosition = position;
  dragging = false;
}

void social_Gallery::touchMove(int32_t x, int32_t y) {
  if (touchPosition == -1) return;
  const int64_t dx = static_cast<int64_t>(touchX) - x, dy = static_cast<int64_t>(touchY) - y;
  // The distance is the sum of both axes. Once it is reached the touch stays a drag, even if the
  // finger returns to its start.
  if (!dragging && (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) >= DRAG_DISTANCE) dragging = true;
  // Never negative, because touchDown does not start a drag on an empty gallery; clamp needs that.
  const int64_t last = static_cast<int64_t>(cardCount() - 1) * ONE;
  // A finger moving left makes dx positive and brings later cards forward, one for every
  // DRAG_PER_CARD pixels.
  target = static_cast<int32_t>(std::clamp(touchPosition + dx * ONE / DRAG_PER_CARD, int64_t{0}, last));
}

void social_Gallery::touchUp(int32_t x, int32_t y) {
  if (touchPosition == -1) {
    velmarch_MenuActivity::touchUp(x, y);
    return;
  }
  touchMove(x, y);
  // Rounds to the nearest whole card, 1.4 to 1 and 1.5 to 2. It comes before the tap is handled,
  // so onKey steps from a whole card.
  target = ((target + ONE / 2) >> 16) * ONE;
  if (!dragging) {
    if (const int32_t code = hitTest(x, y)) onKey(code);
  }
  touchPosition = -1;
  dragging = false;
}

void social_Gallery::openCurrentCard() {
  const int32_t k = nearestCard();
  if (k >= 0 && k < cardCount()) native_navigator_invoke((*links)[k].get());
  hideBusy();
}

void social_Gallery::handleEvent(int32_t, lang_Object* source, lang_Object*) {
  auto* widget = dynamic_cast<kivo_ui_Widget*>(source);
  if (!widget) return;
  if (widget->getId() == BACK) {
    onBack();
  } else if (widget->getId() == OPEN) {
    playClickSound();
    openCurrentCard();
  }
}
