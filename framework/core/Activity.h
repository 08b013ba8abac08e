#pragma once
// One screen of the program. The application routes each frame's update and draw and every key
// and touch (in canvas coordinates) to its current activity.

#include "framework/core/Datum.h"

KV_REF(kivo_Activity);

// A screen may also be declared in a data file and made by the datum factory.
class kivo_Activity : public kivo_Datum {
  KV_CLASS(kivo_Activity, kivo_Datum)

 public:
  // Logical keys (bit numbers of the key state); characters are CHARACTER | code.
  static constexpr int32_t KEY_MENU = 1;  // the swipe-down gesture
  static constexpr int32_t KEY_BACK = 2;
  static constexpr int32_t KEY_UP = 3;
  static constexpr int32_t KEY_DOWN = 4;
  static constexpr int32_t KEY_LEFT = 5;
  static constexpr int32_t KEY_RIGHT = 6;
  static constexpr int32_t CHARACTER = 0x10000;

  // Called by the transition when the activity is switched to, before the fade-in.
  virtual void onEnter();
  // Called by the transition on the outgoing activity when the fade-out has ended.
  virtual void onLeave();
  virtual void update();
  virtual void draw();
  // A navigation request: back to backActivity when set (the application's onReturn first),
  // otherwise the program ends.
  virtual void request(int32_t code);
  virtual void keyPressed(int32_t key, int32_t argument);
  // Back always, and the menu gesture when backActivity is set, become request(key).
  virtual void keyReleased(int32_t key, int32_t argument);
  virtual void touchDown(int32_t x, int32_t y);
  virtual void touchUp(int32_t x, int32_t y);
  virtual void touchMove(int32_t x, int32_t y);
  // The application's pause and resume reach the current activity here; empty by default.
  virtual void onPause();
  virtual void onResume();

  kivo_Activity__ref backActivity;
};
