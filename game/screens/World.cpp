/*
 * Runs a map that scrolls sideways, with regions to pick and a panel that pages through the picked
 * stage's briefing. Touches move inputMode between idle, pressed, dragging and briefing, while
 * panelState separately tracks the panel's fades. The two halves of the panel's cycle depend on
 * each other: update() opens the next page, and drawing advances the fades, so both must run each
 * tick for a briefing to proceed. Regions up to and including progress can be picked, and
 * startStage() passes the picked one to the play screen.
 */
#include "game/screens/World.h"

#include <algorithm>
#include <cstdlib>

#include "framework/assets/Assets.h"
#include "framework/core/Application.h"
#include "framework/core/Resource.h"
#include "framework/text/FontManager.h"
#include "framework/util/ImageUtils.h"
#include "framework/util/MathUtils.h"
#include "game/play/Utils.h"
#include "game/screens/Game.h"
#include "native/platform/host.h"

namespace {

constexpr int32_t BACK_IMAGE = 1, PANEL_IMAGE = 3, DONE_IMAGE = 8, LOCKED_IMAGE = 9, CURRENT_IMAGE = 10, START_IMAGE = 18;
constexpr int32_t IDLE_CURVE = 64, SELECTED_CURVE = 65;
constexpr int32_t MESSAGE_FONT_ID = 9, TITLE_FONT = 1;
// The stage's title in the dark leather of the panel's rim.
constexpr int32_t BRIEFING_COLOUR = static_cast<int32_t>(0xFF6B4423u);
constexpr int32_t WHITE = static_cast<int32_t>(0xFFFFFFFFu);
// 1.0 in 16.16 fixed point, the scale the transforms and fling speed use.
constexpr int32_t ONE = 65536;
constexpr int32_t FADE = 8;
// Side of the square around a region's centre that answers a touch.
constexpr int32_t REGION_BOX = 128;

const lang_String__ref EMPTY = lang_String::literal(u"");

kivo_Image* region(int32_t n) { return kivo_util_Assets::getRegionImage(n).get(); }

// An image of a page that did not load is null: it takes no room and draws nothing.
int32_t widthOf(const kivo_Image* i) { return i ? i->getWidth() : 0; }
int32_t heightOf(const kivo_Image* i) { return i ? i->getHeight() : 0; }
// Unsigned subtraction keeps the distance between two ticks right even after the counter has
// wrapped.
int32_t wrapSub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
// 300 over 400 gives 49152, or 0.75. The product is formed in 64 bits because it can exceed 32,
// and a missing image, with size 0, gives 1.0.
int32_t ratio16(int32_t num, int32_t den) { return den > 0 ? static_cast<int32_t>(int64_t{num} * ONE / den) : ONE; }

// The first values of the curve at the time, wrapped into its duration; (1.0, 1.0) without one.
void curveAt(kivo_Curve* curve, int32_t t, int32_t* v0, int32_t* v1, int32_t fallback) {
  *v0 = *v1 = fallback;
  if (!curve || curve->getDuration() <= 0) return;
  const int32_t d = curve->getDuration();
  // The second modulo brings negative times into range: -5 with a duration of 20 becomes 15. Such
  // times occur because selectRegionAt() stores -tick as a phase.
  ArrayRef<int32_t> v = curve->evaluate(((t % d) + d) % d);
  *v0 = (*v)[0];
  *v1 = v->length > 1 ? (*v)[1] : (*v)[0];
}

}  // namespace

velmarch_World::velmarch_World()
    : idleTransform(new kivo_Transform2D()),
      selectedTransform(new kivo_Transform2D()),
      buttons(new velmarch_RegionMap(16)),
      panelTransform(new kivo_Transform2D()) {}

void velmarch_World::readMapImageIds(kivo_Resource* reader) { mapImageIds = reader->readShortArray(); }

void velmarch_World::loadMapImages() {
  // Loading twice would add the widths to mapWidth a second time.
  if (mapImages) return;
  const int32_t n = mapImageIds ? mapImageIds->length : 0;
  mapImages = Array<kivo_Image__ref>::make(n);
  for (int32_t i = 0; i < n; ++i) {
    kivo_Image__ref image = kivo_util_Assets::loadPicture((*mapImageIds)[i]);
    (*mapImages)[i] = image;
    // The slot stays null, so later images keep their index and with it their place on the map.
    if (!image) continue;
    mapWidth += image->getWidth();
    mapHeight = image->getHeight();
  }
}

void velmarch_World::layout() {
  loadMapImages();
  viewWidth = kivo_Application::getCanvasWidth();
  viewHeight = kivo_Application::getCanvasHeight();
  doneMarker = region(DONE_IMAGE);
  lockedMarker = region(LOCKED_IMAGE);
  currentMarker = region(CURRENT_IMAGE);
  backButton = region(BACK_IMAGE);
  startButton = region(START_IMAGE);
  touchWidth = viewWidth;
  touchHeight = viewHeight;
  scrollX = minScrollX = 0;
  maxScrollX = std::max(0, mapWidth - viewWidth);
  // A map taller than the view is shown by its lower part: 1024 over a view of 768 gives a fixed
  // offset of 256.
  scrollY = std::max(0, mapHeight - viewHeight);
  idleCurve = kv_cast<kivo_Curve>(kivo_Datum::get(IDLE_CURVE));
  selectedCurve = kv_cast<kivo_Curve>(kivo_Datum::get(SELECTED_CURVE));
  regionPhase = Array<int32_t>::make(regionCount());
  // Random starting points keep the markers from bobbing in step.
  for (int32_t& p : *regionPhase) p = kivo_util_MathUtils::randomRange(0, 20);
  // Order matters here: the last area covers the whole view, so ahead of the buttons it would take
  // their touches. The 16 added to each button's size is the 8 pixel margin it is drawn with, on
  // both sides.
  buttons->clear();
  buttons->add(AREA_BACK, 0, 0, widthOf(backButton.get()) + 16, heightOf(backButton.get()) + 16);
  buttons->add(AREA_START, viewWidth - (widthOf(startButton.get()) + 16), 0, widthOf(startButton.get()) + 16,
               heightOf(startButton.get()) + 16);
  buttons->add(AREA_SCREEN, 0, 0, viewWidth, viewHeight);
}

void velmarch_World::onEnter() {
  kvplat_trace("screen", getClass()->name());
  if (viewWidth == 0) layout();
  inputMode = IDLE;
  panelState = PANEL_NONE;
  selectedRegion = -1;
  maxScrollX = std::max(0, mapWidth - viewWidth);
  // Progress equal to the region count means all are won; there is then no current region to
  // index, and the whole map may be scrolled.
  if (progress < regionCount()) {
    // The view stops at the current region.
    maxScrollX = std::clamp<int32_t>((*regionX)[progress], 0, maxScrollX);
    scrollToRegion(progress);
  }
}

void velmarch_World::scrollToRegion(int32_t i) {
  // Centres the region where the limits allow. The inner max keeps the upper bound from falling
  // below the lower one, which std::clamp requires.
  scrollX = std::clamp((*regionX)[i] - viewWidth / 2, minScrollX, std::max(minScrollX, maxScrollX));
}

void velmarch_World::update() {
  ++tick;
  // nextPage() acts only when a page is due. Once the panel has closed, by running out of pages or
  // by a touch, this returns input to the map.
  if (inputMode == BRIEFING) {
    nextPage();
    if (panelState == PANEL_NONE) inputMode = IDLE;
  }
  scrollX = std::clamp(scrollX - (flingVelocity >> 16), minScrollX, std::max(minScrollX, maxScrollX));
  // Slows the fling by half a pixel per tick and lands exactly on zero: 3 pixels per tick,
  // 0x30000, stops after six ticks.
  flingVelocity += std::clamp(-flingVelocity, -0x8000, 0x8000);
}

void velmarch_World::touchDown(int32_t x, int32_t y) {
  // A press during a briefing leaves the mode alone, so touchUp() still handles it as a briefing
  // touch.
  if (inputMode != IDLE || x >= touchWidth || y >= touchHeight) return;
  flingVelocity = 0;
  lastTouchX = x;
  lastMoveDelta = 0;
  inputMode = PRESSED;
}

void velmarch_World::touchMove(int32_t x, int32_t) {
  const int32_t dx = x - lastTouchX;
  lastMoveDelta = static_cast<int32_t>(static_cast<uint32_t>(dx) << 16);
  lastMoveTick = tick;
  if (inputMode == DRAGGING) {
    lastTouchX = x;
    scrollX = std::clamp(scrollX - dx, minScrollX, std::max(minScrollX, maxScrollX));
  } else if (inputMode == PRESSED && std::abs(dx) > 16) {
    inputMode = DRAGGING;
  }
}

void velmarch_World::touchUp(int32_t x, int32_t y) {
  const int32_t id = buttons->find(x, y);
  if (id == AREA_BACK) {
    request(kivo_Activity::KEY_BACK);
    return;
  }
  const bool selected = selectedRegion >= 0;
  switch (inputMode) {
    case DRAGGING:
      inputMode = IDLE;
      // Only a finger that moved in this tick or the one before throws the map; one that rested
      // before lifting leaves it still.
      if (wrapSub(tick, lastMoveTick) <= 1) flingVelocity = lastMoveDelta;
      break;
    case PRESSED:
      if (selected && id == AREA_START) {
        startStage();
      } else {
        // Set before the selection, which may switch to BRIEFING; set afterwards it would undo
        // that.
        inputMode = IDLE;
        selectRegionAt(x, y);
      }
      break;
    case BRIEFING:
      if (selected && id == AREA_START) {
        velmarch_Utils::playClickSound();
        startStage();
      } else if (y > panelTop) {
        panelState = PANEL_OUT;  // the next page follows
      } else {
        // A touch above the panel closes it but keeps the region selected, so its start button
        // remains.
        panelState = PANEL_NONE;
      }
      break;
    default:
      break;
  }
}

// Takes map pixels, not view pixels. Where boxes overlap, the lower index wins.
int32_t velmarch_World::regionAt(int32_t mapX, int32_t mapY) const {
  for (int32_t i = 0; i < regionCount(); ++i) {
    if (velmarch_Utils::pointInRect(mapX, mapY, (*regionX)[i] - REGION_BOX / 2, (*regionY)[i] - REGION_BOX / 2, REGION_BOX,
                                    REGION_BOX)) {
      return i;
    }
  }
  return -1;
}

void velmarch_World::selectRegionAt(int32_t x, int32_t y) {
  const int32_t i = regionAt(x + scrollX, y + scrollY);
  // The region at progress is the next to win and may be picked; those beyond it are locked, and
  // touching one deselects like touching empty map.
  if (i == -1 || i > progress) {
    // The deselected marker's bobbing starts again from the curve's start.
    if (selectedRegion >= 0 && regionPhase && selectedRegion < regionPhase->length) (*regionPhase)[selectedRegion] = -tick;
    selectedRegion = -1;
    return;
  }
  velmarch_Utils::playClickSound();
  selectedRegion = i;
  selectedStage = kv_cast<velmarch_Level>(kivo_Datum::get((*regionStage)[i]));
  if (!selectedStage) {
    selectedRegion = -1;  // the data names no stage here
    return;
  }
  showBriefing();
}

void velmarch_World::showBriefing() {
  showMessage(selectedStage->briefing, selectedStage->title.get(), BRIEFING_COLOUR);
  inputMode = BRIEFING;
}

// Only prepares the message: PANEL_NEXT leaves the first page to nextPage(), so the panel appears
// after the next update. Fonts and texts are created on the first message and reused.
void velmarch_World::showMessage(const ArrayRef<lang_String__ref>& text, lang_String* title, int32_t colour) {
  if (!messageFont) {
    messageFont = kivo_FontManager::getFont(MESSAGE_FONT_ID);
    pageText = messageFont->createGeometry();
    titleText = kivo_Font::byIndex(TITLE_FONT)->createGeometry();
  }
  titleColour = colour;
  kivo_TextGeometry::setTextFromString(titleText.get(), title ? title : EMPTY.get(), 0);
  panelImage = region(PANEL_IMAGE);
  pages = text;
  pageIndex = 0;
  panelState = PANEL_NEXT;
}

void velmarch_World::nextPage() {
  if (panelState != PANEL_NEXT) return;
  // pageIndex counts the pages opened so far, hence it is 1 while the first is on show. A null or
  // empty list closes the panel at once.
  if (pages && pageIndex < pages->length) {
    lang_String* page = (*pages)[pageIndex].get();
    lang_String__ref wrapped = messageFont->wrapText(page ? page : EMPTY.get(), std::min(viewWidth, widthOf(panelImage.get())) - 60);
    kivo_TextGeometry::setTextFromString(pageText.get(), wrapped.get(), 0x10);
    panelState = PANEL_IN;
    panelStateTick = tick;
    ++pageIndex;
  } else {
    panelAlpha = 0;
    panelState = PANEL_NONE;
  }
}

void velmarch_World::drawMessagePanel() {
  // Cleared first so that the early returns below leave 0 for a frame without a panel.
  panelAlpha = 0;
  const int32_t e = wrapSub(tick, panelStateTick);
  int32_t alpha = 255;
  switch (panelState) {
    case PANEL_IN:
      alpha = kivo_util_MathUtils::interpolate(0, 255, std::clamp(e, 0, FADE), FADE);
      if (e > FADE - 1) {
        panelState = PANEL_SHOWN;
        panelStateTick = tick;
      }
      break;
    case PANEL_SHOWN:
      if (e >= 1000000) {
        panelState = PANEL_OUT;
        panelStateTick = tick;
      }
      break;
    case PANEL_OUT:
      // Nothing is drawn in this frame; the next update opens the following page or closes the
      // panel.
      if (e >= FADE) {
        panelState = PANEL_NEXT;
        panelStateTick = tick;
        return;
      }
      alpha = kivo_util_MathUtils::interpolate(255, 0, std::max(e, 0), FADE);
      break;
    default:
      return;
  }
  const bool showTitle = titleColour != 0 && pageIndex == 1;
  const int32_t hP = pageText->getHeight();
  const int32_t hT = showTitle ? titleText->getHeight() : 0;
  const int32_t gap = hT / 4;
  const int32_t iw = widthOf(panelImage.get()), ih = heightOf(panelImage.get());
  // The panel grows with its text: a page of 200 and a title of 40 with gaps of 10 need 270, so an
  // image 240 high is stretched by 1.125.
  const int32_t h = std::max(hP + hT + 3 * gap, ih);
  // Keeps the lower edge 10 pixels above the view's: a height of 270 in a view of 768 is centred
  // at 623.
  const int32_t cy = viewHeight - 10 - h / 2;
  panelTransform->setIdentity();
  // The width is only ever reduced to fit the view, while the height is only ever stretched.
  panelTransform->setScaleXY(std::min(ratio16(viewWidth, iw), ONE), ratio16(h, ih));
  if (panelImage) {
    panelImage->setColor(kivo_util_ImageUtils::grayColor(alpha));
    panelImage->draw(viewWidth / 2, cy, 0x30, panelTransform.get());
  }
  int32_t top = cy - hP / 2;
  const uint32_t a = static_cast<uint32_t>(alpha) << 24;
  if (showTitle) {
    const int32_t yT = cy - h / 2 + gap;
    titleText->setColor(
        kivo_util_ImageUtils::premultiply(static_cast<int32_t>(a | (static_cast<uint32_t>(titleColour) & 0xFFFFFFu)), false));
    titleText->drawAt(viewWidth / 2, yT, 0x14);
    top = yT + gap + hT;
  }
  // Black with just the fade in its alpha byte; black is the same premultiplied, so it needs no
  // conversion.
  pageText->setColor(static_cast<int32_t>(a));
  pageText->drawAt(viewWidth / 2, top, 0x14);
  panelAlpha = alpha;
  // Also decides in touchUp() whether a touch turns the page or closes the panel.
  panelTop = cy - h / 2;
}

void velmarch_World::drawBackground() {
  const int32_t n = mapImages ? mapImages->length : 0;
  // Limits drawing to the tiles the view can reach, and to those that exist.
  const int32_t last = std::min(n - 1, (viewWidth + scrollX) / TILE_STRIDE);
  for (int32_t i = std::max(0, scrollX / TILE_STRIDE); i <= last; ++i) {
    kivo_Image* tile = (*mapImages)[i].get();
    if (!tile) continue;
    tile->setColor(WHITE);
    tile->drawAt(i * TILE_STRIDE - scrollX, -scrollY, 0);
  }
}

void velmarch_World::drawRegionMarker(int32_t i) {
  kivo_Image* marker = i < progress ? doneMarker.get() : i == progress ? currentMarker.get() : lockedMarker.get();
  if (!marker) return;
  const int32_t x = (*regionX)[i] - scrollX, y = (*regionY)[i] - scrollY;
  marker->setColor(WHITE);
  int32_t v0, v1;
  if (i == selectedRegion) {
    curveAt(selectedCurve.get(), tick, &v0, &v1, ONE);
    selectedTransform->setIdentity();
    selectedTransform->setScaleXY(v0, v1);
    marker->draw(x, y, 0x30, selectedTransform.get());
  } else if (i > progress) {
    marker->drawAt(x, y, 0x30);
  } else {
    // Each region's phase shifts the shared curve; the sum is unsigned so that it may wrap. The
    // fallback is 0 because these values are offsets, where the selected marker's are scales and
    // fall back to 1.0.
    curveAt(idleCurve.get(), static_cast<int32_t>(static_cast<uint32_t>((*regionPhase)[i]) + static_cast<uint32_t>(tick)), &v0,
            &v1, 0);
    idleTransform->setIdentity();
    idleTransform->setTranslation(static_cast<int32_t>(2u * static_cast<uint32_t>(v0)),
                                  static_cast<int32_t>(2u * static_cast<uint32_t>(v1)));
    marker->draw(x, y, 0x30, idleTransform.get());
  }
}

// Later parts cover earlier ones, so the panel comes last, over markers and buttons.
void velmarch_World::draw() {
  drawBackground();
  for (int32_t i = 0; i < regionCount(); ++i) drawRegionMarker(i);
  if (backButton) {
    backButton->setColor(WHITE);
    backButton->drawAt(8, 8, 0);
  }
  if (startButton && selectedRegion >= 0 && selectedRegion <= progress) {
    startButton->setColor(WHITE);
    startButton->drawAt(viewWidth - 8, 8, 2);
  }
  if (panelState != PANEL_NONE) drawMessagePanel();
}

void velmarch_World::startStage() {
  // The panel and input are reset even when no stage can start, which leaves the map usable.
  panelState = PANEL_NONE;
  inputMode = IDLE;
  velmarch_Game* game = velmarch_Game::instance.get();
  if (!selectedStage || !game) return;
  selectedStage->regionIndex = selectedRegion;
  // Set before the switch so that the play screen has this map as its return activity.
  game->backActivity = this;
  game->startStage(selectedStage.get());
  if (kivo_Application::instance) kivo_Application::instance->switchActivity(game);
}
