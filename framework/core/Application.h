#pragma once
// The one application object: it stands between the entry point and the screens. It owns the
// current activity, turns touch masks into one pointer in canvas coordinates, defines the canvas
// and switches activities with a fade. Main thread only.

#include "framework/core/Activity.h"

KV_REF(kivo_Application);
KV_REF(kivo_ActivityTransition);

class kivo_Application : public kivo_Datum {
  KV_CLASS(kivo_Application, kivo_Datum)

 public:
  // Makes a plain kivo_Activity the current activity and this object the instance.
  kivo_Application();
  ~kivo_Application() override;

  // Hook run by an activity's default request before it switches back; empty here.
  virtual void onReturn(int32_t code, kivo_Activity* target);
  // Start hook, run once after the application is made; the game creates its first screens here.
  virtual void onCreate();
  // Pause hook: the current activity's onPause.
  virtual void onPause();
  // Exit hook, run at shutdown and by kivo_Platform::fatal; empty here.
  virtual void onExit();
  // The datum factory: a new object of the class identifier, whose read slot the data reader
  // then calls. The game's application implements it; here every identifier is unknown
  // (lang_IllegalArgumentException).
  virtual kivo_Datum__ref createDatum(int32_t classId);

  void update();
  void draw();
  void keyPressed(int32_t key);
  void keyReleased(int32_t key);
  // Touch masks (bit i = contact i down) and positions in window pixels become touchDown,
  // touchMove and touchUp of one pointer on the current activity.
  void dispatchInput(int32_t previousMask, int32_t mask, Array<int32_t>* xs, Array<int32_t>* ys);
  void resume();

  // Throws lang_IllegalArgumentException for a size below 1.
  void setCanvasSize(int32_t width, int32_t height);
  void setProjection();
  void fitCanvasToHeight(int32_t minHeight, int32_t maxHeight, int32_t minWidth);
  void fitCanvasToWidth(int32_t minWidth, int32_t maxWidth, int32_t minHeight);
  // The language whose texts are in use.
  static lang_String__ref getLanguage();
  static int32_t getCanvasWidth() { return canvasWidth; }
  static int32_t getCanvasHeight() { return canvasHeight; }
  // The game's identification texts, stored at start-up; null until then.
  static lang_String__ref getStaticRef() { return staticRef; }
  static lang_String__ref getStaticRef2() { return staticRef2; }
  static lang_String__ref getStaticRef3() { return staticRef3; }
  static void setIdentity(lang_String* first, lang_String* second, lang_String* third) {
    staticRef = first;
    staticRef2 = second;
    staticRef3 = third;
  }

  // Makes the activity current at once: no transition, no onEnter.
  void setCurrentActivity(kivo_Activity* next);
  // Fades from the current activity to next; a running transition is retargeted.
  void switchActivity(kivo_Activity* next);
  // Switches to next and records the current screen as its back activity.
  void pushActivity(kivo_Activity* next);
  // The current activity, or the one a running transition leads to.
  kivo_Activity* currentScreen() const;

  kivo_Activity__ref activity;

  static kivo_Application* instance;  // the live application, null when none
  static int32_t currentFrame;
  static int32_t canvasWidth;
  static int32_t canvasHeight;
  static int32_t canvasScaleX;  // 16.16 canvas units per screen pixel
  static int32_t canvasScaleY;
  static int32_t canvasScaleRcpX;  // 16.16 screen pixels per canvas unit
  static int32_t canvasScaleRcpY;
  static lang_String__ref staticRef;
  static lang_String__ref staticRef2;
  static lang_String__ref staticRef3;
};
