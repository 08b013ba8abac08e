#pragma once
// The entry point's input state: screen and navigator events become logical key bits, characters
// and touch masks, delivered to the application once per frame. No X or EGL here.

#include <cstdint>
#include <deque>
#include <utility>

#include "runtime/Array.h"

class kv_InputState {
 public:
  // Where a frame's input goes (the application in the program, a recorder in tests).
  class Sink {
   public:
    virtual ~Sink() = default;
    virtual void keyPressed(int32_t key) = 0;
    virtual void keyReleased(int32_t key) = 0;
    virtual void dispatchInput(int32_t previousMask, int32_t mask, Array<int32_t>* xs, Array<int32_t>* ys) = 0;
  };

  static constexpr int32_t CONTACTS = 8;
  static constexpr size_t MAX_CHARACTERS = 64;

  kv_InputState();

  // A logical key (1 to 6), a character (0x10000 | code) or 0 for a symbol the program ignores.
  static int32_t keyForSymbol(int32_t symbol);

  void reset();
  void pointer(int32_t x, int32_t y, int32_t buttons);
  void touch(int32_t id, int32_t x, int32_t y, bool down);
  void keyboard(int32_t symbol, int32_t flags);
  // Navigator gestures: swipe down (bit 1) and back (bit 2).
  void setKey(int32_t bit);
  // At a pause: what is held is let go, so the first frame after it delivers the releases.
  void releaseAll();

  // Frame steps: key changes, then characters, then touches.
  void deliverKeys(Sink& sink);
  void deliverTouches(Sink& sink);

  int32_t keyState = 0;
  int32_t previousKeyState = 0;
  int32_t touchMask = 0;
  int32_t previousTouchMask = 0;
  int32_t touchX[CONTACTS] = {};
  int32_t touchY[CONTACTS] = {};

 private:
  int32_t keyDownSinceFrame_ = 0;  // key bits that went down after the last delivery
  int32_t keyTapLatch_ = 0;        // key bits that went down and up again before a frame
  int32_t downSinceFrame_ = 0;  // contacts that went down after the last delivery
  int32_t tapLatch_ = 0;        // contacts that went down and up again before a frame
  std::deque<std::pair<int32_t, bool>> characters_;  // (code, down) in arrival order
  ArrayRef<int32_t> xs_;
  ArrayRef<int32_t> ys_;
};

// Screen density for a display of w x h pixels and pw x ph millimetres: dots per inch of the
// diagonal, rounded half up; 170 when no physical size is known.
int32_t kv_density(int32_t w, int32_t h, int32_t pw, int32_t ph);
