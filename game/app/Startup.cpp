/*
 * Runs the opening sequence as a state machine that update advances and draw shows. The logo and
 * the hold are timed in milliseconds from startTime, while the fades between them count updates
 * and then pass to nextState. Resources are loaded before the saved state, and the title is
 * created only after both.
 */
#include "game/app/Startup.h"

#include "framework/assets/Assets.h"
#include "framework/core/Application.h"
#include "framework/core/DatumManager.h"
#include "framework/core/Platform.h"
#include "framework/gfx/Graphics2D.h"
#include "framework/util/MathUtils.h"
#include "game/app/Main.h"
#include "game/app/Title.h"
#include "native/Time.h"

namespace {

const lang_String__ref DATA_FILE = lang_String::literal(u"resources");

}  // namespace

velmarch_Startup::velmarch_Startup() : transform(new kivo_Transform2D()) {}

int32_t velmarch_Startup::now() { return static_cast<int32_t>(static_cast<uint32_t>(native_current_time_millis())); }

int32_t velmarch_Startup::elapsed() const {
  // Subtracting as unsigned keeps the result right over the wrap: from 0xFFFFFF00 to 0x00000100 is
  // 0x200, or 512 ms.
  return static_cast<int32_t>(static_cast<uint32_t>(now()) - static_cast<uint32_t>(startTime));
}

void velmarch_Startup::onEnter() {
  state = LOGO;
  showImage(LOGO_IMAGE, CENTRED, -1);
  startTime = now();
}

void velmarch_Startup::onLeave() {
  if (image) {
    image->dispose();
    image = nullptr;
  }
}

void velmarch_Startup::showImage(int32_t asset, int32_t mode, int32_t clear) {
  if (image) image->dispose();
  clearColour = clear;
  image = kivo_util_Assets::loadPicture(asset);
  transform->setIdentity();
  if (!image) return;
  const int32_t w = image->getWidth(), h = image->getHeight();
  const int32_t cw = kivo_Application::canvasWidth, ch = kivo_Application::canvasHeight;
  if (mode == CENTRED) {
    // Positions are 16.16 fixed point, 65536 to the pixel. Halving first keeps the picture on
    // whole pixels: 300 wide on a canvas of 800 starts at 250.
    transform->setTranslation((cw - w) / 2 * 65536, (ch - h) / 2 * 65536);
  } else if (w > 0 && h > 0) {
    // A canvas of 800 over a picture of 400 gives 131072, a scale of 2. The product is taken in 64
    // bits because 32 would overflow from a size of 32768.
    transform->setScaleXY(static_cast<int32_t>(int64_t{cw} * 65536 / w), static_cast<int32_t>(int64_t{ch} * 65536 / h));
  }
}

bool velmarch_Startup::loadResources() {
  kivo_util_Assets::loadAllImages();
  kivo_DatumManager::load(DATA_FILE.get());
  return true;
}

void velmarch_Startup::goToTitle() {
  if (kivo_Application* app = kivo_Application::instance) app->switchActivity(new velmarch_Title());
}

void velmarch_Startup::update() {
  switch (state) {
    case FADING:
      // With 10 steps the fade is drawn up to step 10, its end value; the next update enters
      // nextState at once, without losing a frame.
      if (++fadeStep > fadeSteps) {
        state = nextState;
        update();
      }
      break;
    case LOGO:
      if (elapsed() > LOGO_MS) {
        fadeStep = 0;
        fadeFrom = 0;
        fadeTo = 255;
        fadeSteps = 10;
        nextState = LOADING_PICTURE;
        state = FADING;
      }
      break;
    case LOADING_PICTURE:
      showImage(LOADING_IMAGE, STRETCHED, 0);
      fadeFrom = 255;
      fadeTo = 0;
      fadeSteps = 10;
      fadeStep = 1;
      nextState = LOADING;
      state = FADING;
      // Counted from here, the hold includes the fade-in and the loading: if they take 1500 ms,
      // about 2500 remain.
      startTime = now();
      break;
    case LOADING:
      loadResources();
      velmarch_Main::loadState();
      state = HOLDING;
      break;
    case HOLDING:
      if (elapsed() > HOLD_MS) {
        // Set before leaving, so a further update cannot create a second title.
        state = DONE;
        goToTitle();
      }
      break;
    default:
      break;
  }
}

int32_t velmarch_Startup::veilAlpha() const { return kivo_util_MathUtils::interpolate(fadeFrom, fadeTo, fadeStep, fadeSteps); }

void velmarch_Startup::draw() {
  kivo_Graphics2D* g = kivo_Graphics2D::instance.get();
  if (!g) return;
  g->clear(clearColour);
  if (image && !image->isDisposed()) image->drawTransformed(transform.get());
  if (state == FADING) {
    // The alpha is merged into the top byte, so veilColour must leave that byte zero.
    g->setColor(veilColour | veilAlpha() << 24);
    g->fillRect(0, 0, kivo_Application::canvasWidth, kivo_Application::canvasHeight);
  }
}
