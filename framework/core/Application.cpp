/*
 * Routes frames, keys and touches to the current activity and maps the window to the canvas. A
 * running transition is itself the current activity, so the switching methods look through it to
 * the screen it leads to. Each forwarded call works on a local handle, since the activity may be
 * replaced during the call. Touch positions depend on the scales computed by setCanvasSize, which
 * therefore has to run before input is useful.
 */
#include "framework/core/Application.h"

#include <bit>
#include <string>

#include "framework/core/ActivityTransition.h"
#include "framework/core/LC.h"
#include "framework/core/Platform.h"

kivo_Application* kivo_Application::instance = nullptr;
int32_t kivo_Application::currentFrame = 0;
int32_t kivo_Application::canvasWidth = 0;
int32_t kivo_Application::canvasHeight = 0;
int32_t kivo_Application::canvasScaleX = 0;
int32_t kivo_Application::canvasScaleY = 0;
int32_t kivo_Application::canvasScaleRcpX = 0;
int32_t kivo_Application::canvasScaleRcpY = 0;
lang_String__ref kivo_Application::staticRef;
lang_String__ref kivo_Application::staticRef2;
lang_String__ref kivo_Application::staticRef3;

kivo_Application::kivo_Application() : activity(new kivo_Activity()) { instance = this; }

kivo_Application::~kivo_Application() {
  // A newer application may have taken over the pointer; it then stays registered.
  if (instance == this) instance = nullptr;
}

void kivo_Application::onReturn(int32_t, kivo_Activity*) {}
void kivo_Application::onCreate() {}
void kivo_Application::onExit() {}

kivo_Datum__ref kivo_Application::createDatum(int32_t classId) {
  kv_throw<lang_IllegalArgumentException>(std::string_view("unknown datum class " + std::to_string(classId)));
}

void kivo_Application::onPause() {
  if (kivo_Activity__ref a = activity) a->onPause();
}

// Each call holds the activity: it may switch itself away while it runs.
void kivo_Application::update() {
  if (kivo_Activity__ref a = activity) a->update();
  ++currentFrame;
}

void kivo_Application::draw() {
  // Whatever the activity gathers reaches GL before the frame is swapped or captured.
  struct Frame {
    Frame() {
      if (kivo_Platform::graphicsHooks.beginFrame) kivo_Platform::graphicsHooks.beginFrame();
    }
    // Being a destructor, this also runs when the activity's draw throws, so a begun frame is
    // still ended.
    ~Frame() {
      if (kivo_Platform::graphicsHooks.endFrame) kivo_Platform::graphicsHooks.endFrame();
    }
  } frame;
  if (kivo_Activity__ref a = activity) a->draw();
}

void kivo_Application::keyPressed(int32_t key) {
  if (kivo_Activity__ref a = activity) a->keyPressed(key, 0);
}

void kivo_Application::keyReleased(int32_t key) {
  if (kivo_Activity__ref a = activity) a->keyReleased(key, 0);
}

void kivo_Application::resume() {
  if (kivo_Activity__ref a = activity) a->onResume();
}

namespace {

// For 0 the result would be 32, outside the position arrays; callers pass a mask with at least one
// bit set.
int32_t lowestBit(uint32_t bits) { return std::countr_zero(bits); }

}  // namespace

// Reduces up to eight contacts to one pointer. A single contact gives down, move and up; with
// several, only landing and lifting fingers produce events. Both arrays need eight elements, or
// the input is dropped.
void kivo_Application::dispatchInput(int32_t previousMask, int32_t mask, Array<int32_t>* xs, Array<int32_t>* ys) {
  kivo_Activity__ref a = activity;
  if (!a || !xs || !ys || xs->length < 8 || ys->length < 8) return;
  const uint32_t prev = static_cast<uint32_t>(previousMask) & 0xFF, now = static_cast<uint32_t>(mask) & 0xFF;
  // 16.16 fixed point: a 480 wide canvas on a 1920 pixel screen has scale 16384, so pixel 1000
  // becomes 250.
  auto cx = [&](int32_t i) { return ((*xs)[i] * canvasScaleX) >> 16; };
  auto cy = [&](int32_t i) { return ((*ys)[i] * canvasScaleY) >> 16; };
  const int n = std::popcount(prev | now);
  if (n == 1) {
    if (now) {
      const int32_t i = lowestBit(now);
      if (prev) {
        a->touchMove(cx(i), cy(i));
      } else {
        a->touchDown(cx(i), cy(i));
      }
    } else {
      // The lifted contact's position is still read, so the arrays must keep its last place after
      // its bit clears.
      const int32_t i = lowestBit(prev ^ now);
      a->touchUp(cx(i), cy(i));
    }
    return;
  }
  // While others stay down, a lift is no touch up. From binary 11 to 10 the pointer moves to
  // contact 1; with two or more left nothing is sent. A finger swapped for another within one
  // frame, 01 to 10, also counts as a move.
  if (prev & ~now) {
    if (now == 0) {
      const int32_t i = lowestBit(prev ^ now);
      a->touchUp(cx(i), cy(i));
    } else if (std::popcount(now) == 1) {
      const int32_t i = lowestBit(now);
      a->touchMove(cx(i), cy(i));
    }
    return;
  }
  const uint32_t added = (now ^ prev) & now;
  // Several fingers held or dragged without a change of mask send nothing.
  if (!added) return;
  const int32_t i = lowestBit(added);
  // Several fingers landing in one frame still start the gesture with a touch down.
  if (prev == 0) {
    a->touchDown(cx(i), cy(i));
  } else {
    a->touchMove(cx(i), cy(i));
  }
}

void kivo_Application::setCanvasSize(int32_t width, int32_t height) {
  if (width < 1 || height < 1) kv_throw<lang_IllegalArgumentException>(std::string_view("canvas size below 1"));
  // Until the screen size is known the canvas stands in for it, which gives a scale of 1.
  const int32_t sw = kivo_Platform::screenWidth > 0 ? kivo_Platform::screenWidth : width;
  const int32_t sh = kivo_Platform::screenHeight > 0 ? kivo_Platform::screenHeight : height;
  canvasWidth = width;
  canvasHeight = height;
  canvasScaleX = (width << 16) / sw;
  canvasScaleY = (height << 16) / sh;
  canvasScaleRcpX = (sw << 16) / width;
  canvasScaleRcpY = (sh << 16) / height;
  setProjection();
  if (kivo_Platform::graphicsHooks.setForceAntialias) {
    // The areas are multiplied in 64 bits because a product of two int32 sizes can overflow.
    kivo_Platform::graphicsHooks.setForceAntialias(static_cast<int64_t>(sw) * sh != static_cast<int64_t>(width) * height);
  }
}

void kivo_Application::setProjection() {
  if (kivo_Platform::graphicsHooks.setProjection) kivo_Platform::graphicsHooks.setProjection(canvasWidth, canvasHeight);
}

namespace {

// Rounds odd sizes up: 853 becomes 854, while 854 stays.
int32_t evenUp(int32_t v) { return (v + 1) & ~1; }

int32_t clampInt(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// The fit along one axis: size `along` of screen side `side` clamped, the other axis in
// proportion, and the minimum of the other axis kept.
void fit(int32_t side, int32_t other, int32_t minAlong, int32_t maxAlong, int32_t minOther, int32_t& along,
         int32_t& across) {
  // Keeps the divisions below from dividing by zero when the screen size is still 0.
  if (side < 1) side = 1;
  if (other < 1) other = 1;
  along = clampInt(side, minAlong, maxAlong);
  across = static_cast<int32_t>(static_cast<int64_t>(other) * along / side);
  // The other axis's minimum outranks maxAlong. With side 1080, other 1920 and maxAlong 480,
  // across is 853; a minOther of 900 makes it 900 and raises along to 506.
  if (across < minOther) {
    across = minOther;
    along = static_cast<int32_t>(static_cast<int64_t>(minOther) * side / other);
  }
  along = evenUp(along);
  across = evenUp(across);
}

}  // namespace

void kivo_Application::fitCanvasToHeight(int32_t minHeight, int32_t maxHeight, int32_t minWidth) {
  int32_t h, w;
  fit(kivo_Platform::screenHeight, kivo_Platform::screenWidth, minHeight, maxHeight, minWidth, h, w);
  setCanvasSize(w, h);
}

void kivo_Application::fitCanvasToWidth(int32_t minWidth, int32_t maxWidth, int32_t minHeight) {
  int32_t w, h;
  fit(kivo_Platform::screenWidth, kivo_Platform::screenHeight, minWidth, maxWidth, minHeight, w, h);
  setCanvasSize(w, h);
}

lang_String__ref kivo_Application::getLanguage() { return kivo_LC::currentLanguage; }

// Drops the application's handle on the replaced activity, which may be its last; a caller running
// inside that activity must hold its own.
void kivo_Application::setCurrentActivity(kivo_Activity* next) { activity = next; }

kivo_Activity* kivo_Application::currentScreen() const {
  if (auto* t = dynamic_cast<kivo_ActivityTransition*>(activity.get())) return t->destination();
  return activity.get();
}

void kivo_Application::switchActivity(kivo_Activity* next) {
  if (!next || activity.get() == next) return;
  if (auto* t = dynamic_cast<kivo_ActivityTransition*>(activity.get())) {
    if (t->destination() == next) return;
    // The replaced incoming screen has not had onEnter yet, so it is owed no onLeave.
    if (t->kind == kivo_ActivityTransition::FADE_OUT) {
      t->next = next;  // still fading out: only the incoming screen changes
    } else {
      // Fading in: fade the incoming screen out again from the present veil.
      kivo_ActivityTransition__ref back =
          new kivo_ActivityTransition(kivo_ActivityTransition::FADE_OUT, t->target.get(), next, t->alpha, 255);
      // Starting at the present alpha avoids a jump: at step 4 of a fade-in from 255 the veil is
      // 153, and the new fade climbs from there. The incoming screen has already entered, so it
      // becomes the target and gets its onLeave.
      activity = back;
    }
    return;
  }
  activity = kivo_Activity__ref(new kivo_ActivityTransition(kivo_ActivityTransition::FADE_OUT, activity.get(), next, 0, 255));
}

void kivo_Application::pushActivity(kivo_Activity* next) {
  if (!next) return;
  // Taken before the switch, after which it would be next itself. During a fade from A to B,
  // pushing C records B. The comparison below keeps a screen from becoming its own way back.
  kivo_Activity* from = currentScreen();
  if (from != next) next->backActivity = from;
  switchActivity(next);
}
