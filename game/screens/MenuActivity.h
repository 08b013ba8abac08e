#pragma once
// The base of every menu screen (title, start, options, pause and the social screens): a widget
// tree built once on the first entry, the activity's input forwarded to it, the shared animated
// background (datum 147) or a still picture under it, a busy screen that can cover it, and the
// builders of the standard menu widgets. The social screens name the same operations
// differently; those names are kept here as aliases of the one implementation.

#include <string>

#include "framework/core/Activity.h"
#include "framework/gfx/Image.h"
#include "framework/math/Transform2D.h"
#include "framework/text/Font.h"
#include "framework/ui/BusyScreen.h"
#include "framework/ui/Composite.h"
#include "framework/ui/Item.h"
#include "framework/ui/LayoutData.h"
#include "framework/ui/Screen.h"
#include "framework/ui/TextWidget.h"
#include "game/play/ComplexEffect.h"

KV_REF(velmarch_MenuActivity);

class velmarch_MenuActivity : public kivo_Activity {
  KV_CLASS(velmarch_MenuActivity, kivo_Activity)

 public:
  static constexpr int32_t BACKGROUND_EFFECT = 147;
  static constexpr int32_t STILL_BACKGROUND = 21;
  static constexpr int32_t CORNER_IMAGE = 1;
  static constexpr int32_t BUSY_FRAMES = 500;

  // Canvas size, background, and the tree when there is none yet.
  void onEnter() override;
  // Frees the still picture; the tree stays.
  void onLeave() override;
  // One frame of the shared background effect.
  void update() override;
  void draw() override;
  // Ignored while a blocking busy screen is up; otherwise the default (back, or quit).
  void request(int32_t code) override;
  void keyPressed(int32_t key, int32_t argument) override;
  // The screen's release first, then the default back and menu handling.
  void keyReleased(int32_t key, int32_t argument) override;
  void touchDown(int32_t x, int32_t y) override;
  void touchUp(int32_t x, int32_t y) override;
  void touchMove(int32_t x, int32_t y) override;

  // Builds `screen`: by default buildScreen(this, 0).
  virtual void buildLayout();
  // Fills the content column of a new screen; empty here.
  virtual void buildContent(kivo_ui_Screen* screen, kivo_ui_Composite* content);
  // Adds widgets on top of the column (corner buttons); empty here.
  virtual void buildOverlay(kivo_ui_Screen* screen, kivo_ui_Composite* parent);
  // Clears to black, then the effect through the centre transform, or the still picture.
  virtual void drawBackground();

  void setScreen(const kivo_ui_Screen__ref& shown) { screen = shown; }
  void setCaption(const lang_String__ref& text) { caption = text; }
  // Covers the screen with the busy screen and its message. Mode 1 blocks back and menu for
  // BUSY_FRAMES frames and fires nothing; any other mode fires the busy screen's cancel (1) to
  // this screen on a tap or key and lets back through at once.
  void showBusy(const lang_String__ref& message, int32_t mode);
  void hideBusy();
  void prepareBackground();
  // kivo_Activity's request, past any override.
  void defaultRequest(int32_t code) { kivo_Activity::request(code); }
  static void playClick();

  static kivo_ui_Screen__ref buildScreen(velmarch_MenuActivity* activity, int32_t id);
  // The shared layout data of the pair (0..5 each); never change it. Outside the range: DEFAULT.
  static kivo_ui_LayoutData__ref getLayoutData(int32_t horizontal, int32_t vertical);
  static kivo_ui_Item__ref createTextButton(kivo_ui_Composite* parent, kivo_EventListener* listener, int32_t id,
                                            const lang_String__ref& text, const kivo_Font__ref& font, int32_t color,
                                            int32_t anchor);
  static kivo_ui_Item__ref addMenuButton(kivo_ui_Composite* parent, kivo_EventListener* listener, int32_t id,
                                         const lang_String__ref& text, const kivo_Font__ref& font, int32_t color,
                                         int32_t anchor) {
    return createTextButton(parent, listener, id, text, font, color, anchor);
  }
  // Not appended anywhere.
  static kivo_ui_Item__ref createImageButton(kivo_EventListener* listener, int32_t id, int32_t atlasImage);
  // An item stacking an optional image and text (font 2), placed by its own alignments.
  static kivo_ui_Item__ref createStackedItem(const lang_String__ref& text, const kivo_Image__ref& image, int32_t color,
                                             int32_t horizontal, int32_t vertical);
  // Atlas image 1 at the top left, no id or listener yet.
  static kivo_ui_Item__ref addCornerItem(kivo_ui_Composite* parent);
  static kivo_ui_Item__ref addBottomRightItem(kivo_ui_Composite* parent, const lang_String__ref& text,
                                              const kivo_Image__ref& image, int32_t color);
  static kivo_ui_Item__ref addBottomLeftItem(kivo_ui_Composite* parent, const lang_String__ref& text,
                                             const kivo_Image__ref& image, int32_t color);
  static kivo_ui_Item__ref addBottomLeftCaption(kivo_ui_Composite* parent);
  static kivo_ui_TextWidget__ref addText(kivo_ui_Composite* parent, const lang_String__ref& text,
                                         const kivo_Font__ref& font, int32_t color,
                                         const kivo_ui_LayoutData__ref& layoutData);
  // Centres a list of menu buttons (font 1 lines) below a top margin of 90.
  static void layoutMenuList(kivo_ui_Composite* list);
  // Gaps between items of itemHeight, clamped to [minGap, maxGap] (0 for one item); the list
  // is centred in the band below top.
  static void layoutColumn(kivo_ui_Widget* widget, int32_t top, int32_t bottom, int32_t itemHeight, int32_t minGap,
                           int32_t maxGap);
  static void setInsetBounds(kivo_ui_Widget* widget, int32_t top, int32_t right, int32_t bottom, int32_t left);
  static void setInsets(kivo_ui_Widget* widget, int32_t top, int32_t side, int32_t bottom) {
    setInsetBounds(widget, top, side, bottom, side);
  }
  static void setInsets(kivo_ui_Widget* widget, int32_t vertical, int32_t horizontal) {
    setInsetBounds(widget, vertical, horizontal, vertical, horizontal);
  }
  static int32_t percentOfCanvasWidth(int32_t percent);
  // Pushes target, through the age gate while the age check is pending.
  static void openAgeGate(kivo_Activity* target);

  // The social screens' names for the same operations.
  void onCreate() { onEnter(); }
  void onRequest(int32_t code) { request(code); }
  // Back, unless a screen transition is running.
  void onBack();
  void goBack() { defaultRequest(KEY_BACK); }
  static void playClickSound() { playClick(); }
  static kivo_ui_LayoutData__ref cachedLayoutData(int32_t h, int32_t v) { return getLayoutData(h, v); }
  static kivo_ui_Item__ref createButton(const lang_String__ref& text, const kivo_Image__ref& icon, int32_t id,
                                        int32_t h, int32_t v);
  static kivo_ui_Item__ref addButtonRow(kivo_ui_Composite* c, const lang_String__ref& text, const kivo_Image__ref& icon,
                                        int32_t color) {
    return addBottomRightItem(c, text, icon, color);
  }
  static kivo_ui_Item__ref addButtonColumn(kivo_ui_Composite* c, const lang_String__ref& text,
                                           const kivo_Image__ref& icon, int32_t color) {
    return addBottomLeftItem(c, text, icon, color);
  }
  static kivo_ui_Item__ref addBackButton(kivo_ui_Composite* c);
  static void placeWithMargins(kivo_ui_Widget* w, int32_t top, int32_t right, int32_t bottom, int32_t left) {
    setInsetBounds(w, top, right, bottom, left);
  }
  static void placeInset(kivo_ui_Widget* w, int32_t vertical, int32_t horizontal) { setInsets(w, vertical, horizontal); }
  static kivo_ui_TextWidget__ref addTextWidget(kivo_ui_Composite* c, const lang_String__ref& text,
                                               const kivo_Font__ref& font, int32_t color,
                                               const kivo_ui_LayoutData__ref& data) {
    return addText(c, text, font, color, data);
  }
  static kivo_ui_Item__ref addMenuButtons(kivo_ui_Composite* c, kivo_EventListener* listener, int32_t id,
                                          const lang_String__ref& label, const kivo_Font__ref& font, int32_t color,
                                          int32_t anchor) {
    return addMenuButton(c, listener, id, label, font, color, anchor);
  }
  // A bottom-left item with the localised text of the key.
  static kivo_ui_Item__ref addLabel(kivo_ui_Composite* c, lang_String* key);
  static void addCenteredText(kivo_ui_Composite* list) { layoutMenuList(list); }

  // What the test trace calls this screen on entry.
  virtual std::string screenName() const;

  int32_t busyUntilFrame = 0;
  kivo_ui_BusyScreen__ref busyScreen;
  kivo_ui_Screen__ref screen;
  lang_String__ref caption;
  bool useEffectBackground = true;
  kivo_Image__ref backgroundPicture;

  static velmarch_ComplexEffect__ref backgroundEffect;
  static kivo_Transform2D__ref backgroundTransform;
  static int32_t lastCanvasWidth;
  static int32_t lastCanvasHeight;
  // Drops the shared background (a new data table, tests).
  static void releaseShared();
  // Drops the widget tree, whose buttons hold this screen as their listener; the next entry
  // builds it again. For screens that are let go (the program's end, tests).
  virtual void dropTree();
  // Every widget of the tree stops telling its listeners.
  static void unlistenTree(kivo_ui_Widget* root);
};
