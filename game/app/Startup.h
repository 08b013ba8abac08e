#pragma once
// The first screen: the logo on white for two seconds, a fade to black, the loading picture
// faded in and stretched over the canvas, the loading (atlases, the data file, the saved
// progress) in one frame while it shows, then the title four seconds after the picture came up.
// The only screen timed by the clock rather than by frames.

#include "framework/core/Activity.h"
#include "framework/gfx/Image.h"
#include "framework/math/Transform2D.h"

KV_REF(velmarch_Startup);

class velmarch_Startup : public kivo_Activity {
  KV_CLASS(velmarch_Startup, kivo_Activity)

 public:
  static constexpr int32_t DONE = 0;
  static constexpr int32_t FADING = 1;
  static constexpr int32_t LOGO = 2;
  static constexpr int32_t LOADING_PICTURE = 3;
  static constexpr int32_t LOADING = 4;
  static constexpr int32_t HOLDING = 5;

  static constexpr int32_t LOGO_IMAGE = 22;
  static constexpr int32_t LOADING_IMAGE = 23;
  static constexpr int32_t LOGO_MS = 2000;
  static constexpr int32_t HOLD_MS = 4000;
  static constexpr int32_t CENTRED = 0;
  static constexpr int32_t STRETCHED = 1;

  velmarch_Startup();

  void onEnter() override;
  void onLeave() override;
  void update() override;
  void draw() override;

  // Puts up asset picture `asset`, centred (scale 1) or stretched over the canvas.
  void showImage(int32_t asset, int32_t mode, int32_t clear);
  // Atlases and the data file; the saved progress is loaded after it.
  virtual bool loadResources();
  virtual void goToTitle();
  // The veil's alpha this frame while fading.
  int32_t veilAlpha() const;
  // Milliseconds since startTime, safe across the wrap of the low 32 bits.
  int32_t elapsed() const;
  static int32_t now();

  int32_t state = DONE;
  int32_t startTime = 0;
  int32_t clearColour = 0;
  kivo_Image__ref image;
  kivo_Transform2D__ref transform;
  int32_t veilColour = 0;
  int32_t fadeFrom = 0;
  int32_t fadeTo = 0;
  int32_t fadeSteps = 0;
  int32_t fadeStep = 1;
  int32_t nextState = DONE;
};
