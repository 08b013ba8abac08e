#pragma once
// A world map: a strip of pictures scrolled sideways with a row of regions on it, each the
// place of one stage. Regions before `progress` are done, the one at it is the current one and
// the rest are locked. A tap on an open region selects it and shows its briefing; the start
// button plays its stage on the play screen, which comes back here when the stage ends; the
// back button leaves. The story and duel maps derive from it and read the regions.

#include "framework/core/Activity.h"
#include "framework/gfx/Image.h"
#include "framework/math/Curve.h"
#include "framework/math/Transform2D.h"
#include "framework/text/Font.h"
#include "framework/text/TextGeometry.h"
#include "game/model/Level.h"
#include "game/screens/RegionMap.h"

KV_REF(velmarch_World);

class velmarch_World : public kivo_Activity {
  KV_CLASS(velmarch_World, kivo_Activity)

 public:
  // Input modes.
  enum Mode : int32_t { IDLE = 0, BRIEFING = 1, DRAGGING = 2, PRESSED = 3 };
  // Panel states.
  enum Panel : int32_t { PANEL_NONE = 0, PANEL_NEXT = 1, PANEL_SHOWN = 2, PANEL_IN = 3, PANEL_OUT = 4 };
  // Touch areas.
  enum Area : int32_t { AREA_BACK = 1, AREA_START = 2, AREA_SCREEN = 3 };
  // Strip pictures stand this far apart whatever their width.
  static constexpr int32_t TILE_STRIDE = 2048;

  velmarch_World();

  void onEnter() override;
  void update() override;
  void draw() override;
  void touchDown(int32_t x, int32_t y) override;
  void touchUp(int32_t x, int32_t y) override;
  void touchMove(int32_t x, int32_t y) override;

  // Plays the selected stage on the play screen with this map as its return activity.
  virtual void startStage();
  virtual void showBriefing();
  // Once, at the first entry.
  virtual void layout();
  virtual void drawMessagePanel();

  void readMapImageIds(kivo_Resource* reader);
  // The strip pictures, once.
  void loadMapImages();
  void scrollToRegion(int32_t index);
  // The first region whose 128 x 128 box centred on it holds the map point, -1 when none.
  int32_t regionAt(int32_t mapX, int32_t mapY) const;
  void selectRegionAt(int32_t x, int32_t y);
  void showMessage(const ArrayRef<lang_String__ref>& pages, lang_String* title, int32_t colour);
  void nextPage();
  void drawBackground();
  void drawRegionMarker(int32_t index);
  int32_t regionCount() const noexcept { return regionX ? regionX->length : 0; }

  ArrayRef<int16_t> regionX;  // map pixels
  ArrayRef<int16_t> regionY;
  ArrayRef<int16_t> regionStage;  // datum numbers of the stages
  ArrayRef<int16_t> mapImageIds;  // picture items, left to right
  int32_t mapWidth = 0;
  int32_t mapHeight = 0;
  ArrayRef<kivo_Image__ref> mapImages;
  int32_t tick = 0;
  int32_t viewWidth = 0;
  int32_t viewHeight = 0;
  int32_t inputMode = IDLE;
  int32_t scrollX = 0;
  int32_t scrollY = 0;
  int32_t touchWidth = 0;
  int32_t touchHeight = 0;
  int32_t minScrollX = 0;
  int32_t maxScrollX = 0;
  int32_t flingVelocity = 0;  // 16.16 map pixels per tick
  int32_t lastMoveTick = 0;
  int32_t lastTouchX = 0;
  int32_t lastMoveDelta = 0;  // 16.16
  kivo_Image__ref doneMarker;
  kivo_Image__ref lockedMarker;
  kivo_Image__ref currentMarker;
  int32_t progress = 0;
  int32_t selectedRegion = -1;
  velmarch_Level__ref selectedStage;
  kivo_Image__ref backButton;
  kivo_Image__ref startButton;
  kivo_Curve__ref idleCurve;
  kivo_Curve__ref selectedCurve;
  const kivo_Transform2D__ref idleTransform;
  const kivo_Transform2D__ref selectedTransform;
  ArrayRef<int32_t> regionPhase;
  const velmarch_RegionMap__ref buttons;
  int32_t panelTop = 0;
  int32_t panelState = PANEL_NONE;
  int32_t panelStateTick = 0;
  int32_t pageIndex = 0;
  kivo_Font__ref messageFont;
  ArrayRef<lang_String__ref> pages;
  kivo_TextGeometry__ref pageText;
  int32_t titleColour = 0;
  kivo_TextGeometry__ref titleText;
  const kivo_Transform2D__ref panelTransform;
  kivo_Image__ref panelImage;
  int32_t panelAlpha = 0;
};
