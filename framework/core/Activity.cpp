/*
 * The default screen ignores its events, except that releasing the back or menu key may become a
 * request, which returns to the previous screen or ends the program.
 */
#include "framework/core/Activity.h"

#include "framework/core/Application.h"
#include "native/Loop.h"

void kivo_Activity::onEnter() {}
void kivo_Activity::onLeave() {}
void kivo_Activity::update() {}
void kivo_Activity::draw() {}

void kivo_Activity::request(int32_t code) {
  // Holds the target through onReturn, which may itself change backActivity.
  kivo_Activity__ref back = backActivity;
  kivo_Application* app = kivo_Application::instance;
  if (back && app) {
    app->onReturn(code, back.get());
    app->switchActivity(back.get());
  } else {
    native_request_exit();
  }
}

void kivo_Activity::keyPressed(int32_t, int32_t) {}

void kivo_Activity::keyReleased(int32_t key, int32_t) {
  if (key == KEY_BACK || (key == KEY_MENU && backActivity)) request(key);
}

void kivo_Activity::touchDown(int32_t, int32_t) {}
void kivo_Activity::touchUp(int32_t, int32_t) {}
void kivo_Activity::touchMove(int32_t, int32_t) {}
void kivo_Activity::onPause() {}
void kivo_Activity::onResume() {}
