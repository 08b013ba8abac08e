/*
 * Runs a menu as one widget tree held in `screen`. Entry prepares the background and, while
 * `screen` is null, builds the tree through the virtual buildContent and buildOverlay hooks; input
 * and drawing are then forwarded to it. showBusy puts a busy screen in `screen` and keeps the
 * former tree as its content, and hideBusy swaps that content back. The background effect and its
 * transform are static and shared by the menus, while a still picture belongs to one menu and
 * lasts from entry to leaving. The remaining static functions assemble and place standard widgets.
 */
#include "game/screens/MenuActivity.h"

#include <algorithm>

#include "framework/assets/Assets.h"
#include "framework/core/ActivityTransition.h"
#include "framework/core/Application.h"
#include "framework/core/Base.h"
#include "framework/gfx/Graphics3D.h"
#include "framework/text/FontManager.h"
#include "framework/ui/AbsoluteLayout.h"
#include "framework/ui/FillLayout.h"
#include "framework/ui/ImageWidget.h"
#include "framework/ui/StackLayout.h"
#include "framework/util/MathUtils.h"
#include "game/play/GameShell.h"
#include "game/play/Utils.h"
#include "native/platform/host.h"

velmarch_ComplexEffect__ref velmarch_MenuActivity::backgroundEffect;
kivo_Transform2D__ref velmarch_MenuActivity::backgroundTransform;
int32_t velmarch_MenuActivity::lastCanvasWidth = 0;
int32_t velmarch_MenuActivity::lastCanvasHeight = 0;

namespace {

constexpr int32_t ALIGNMENTS = 6;

// The static reference keeps the string alive, so addBottomLeftCaption can hand out its raw
// pointer.
const lang_String__ref CAPTION_KEY = lang_String::literal(u"Velmarch");

// One slot for each pair of alignments, made on first use and filled one by one by getLayoutData.
ArrayRef<kivo_ui_LayoutData__ref>& layoutDataCache() {
  static ArrayRef<kivo_ui_LayoutData__ref> cache = Array<kivo_ui_LayoutData__ref>::make(ALIGNMENTS * ALIGNMENTS);
  return cache;
}

}  // namespace

// Uses the class of the actual object, so a derived menu is traced under its own name without
// overriding this.
std::string velmarch_MenuActivity::screenName() const { return getClass()->name(); }

void velmarch_MenuActivity::onEnter() {
  kvplat_trace("screen", screenName());
  // Must come before prepareBackground, which centres the effect from these two values.
  lastCanvasWidth = kivo_Application::canvasWidth;
  lastCanvasHeight = kivo_Application::canvasHeight;
  prepareBackground();
  // A later entry keeps the existing tree with its state; after dropTree this test succeeds again.
  if (!screen) buildLayout();
}

void velmarch_MenuActivity::onLeave() {
  if (backgroundPicture) {
    backgroundPicture->dispose();
    backgroundPicture = nullptr;
  }
}

// The step doesn't depend on which background is drawn, so a menu with a still picture also
// advances the shared effect.
void velmarch_MenuActivity::update() {
  if (backgroundEffect) backgroundEffect->step();
}

void velmarch_MenuActivity::draw() {
  // Without a tree, before the first entry or after dropTree, not even the background is drawn.
  if (!screen) return;
  drawBackground();
  screen->draw();
}

void velmarch_MenuActivity::request(int32_t code) {
  // Blocks only while the busy screen is the one shown and its deadline lies ahead. Shown at frame
  // 1000 in mode 1, the deadline is 1500: requests are dropped up to frame 1499 and pass from
  // 1500. Other modes set the deadline to 0, so the test fails at once.
  if (busyScreen && screen == busyScreen && busyUntilFrame > kivo_Application::currentFrame) return;
  kivo_Activity::request(code);
}

void velmarch_MenuActivity::keyPressed(int32_t key, int32_t) {
  if (screen) screen->keyPressed(key);
}

void velmarch_MenuActivity::keyReleased(int32_t key, int32_t argument) {
  if (screen) screen->keyReleased(key);
  kivo_Activity::keyReleased(key, argument);
}

void velmarch_MenuActivity::touchDown(int32_t x, int32_t y) {
  if (screen) screen->touchDown(x, y);
}

void velmarch_MenuActivity::touchUp(int32_t x, int32_t y) {
  if (screen) screen->touchUp(x, y);
}

void velmarch_MenuActivity::touchMove(int32_t x, int32_t y) {
  if (screen) screen->touchMove(x, y);
}

void velmarch_MenuActivity::buildLayout() { setScreen(buildScreen(this, 0)); }

void velmarch_MenuActivity::buildContent(kivo_ui_Screen*, kivo_ui_Composite*) {}

void velmarch_MenuActivity::buildOverlay(kivo_ui_Screen*, kivo_ui_Composite*) {}

void velmarch_MenuActivity::drawBackground() {
  if (kivo_Graphics3D* g = kivo_Graphics3D::instance.get()) g->clear(0);
  // The picture is tested first because the shared effect may exist as well.
  if (backgroundPicture) {
    backgroundPicture->drawAt(0, 0, 0);
  } else if (backgroundEffect) {
    backgroundEffect->draw(backgroundTransform.get());
  }
}

// One busy screen is made per menu and reused. Calling this while it is already up changes only
// the message, the deadline and the listener.
void velmarch_MenuActivity::showBusy(const lang_String__ref& message, int32_t mode) {
  if (!busyScreen) busyScreen = new kivo_ui_BusyScreen(kivo_FontManager::getFont(3));
  // On a repeated call `screen` is the busy screen itself; without this test it would become its
  // own content and the covered tree would be lost.
  if (screen != busyScreen) busyScreen->setContent(screen);
  busyScreen->setMessage(message);
  busyUntilFrame = kivo_Application::currentFrame + BUSY_FRAMES;
  // Drops the registration left by an earlier call, so mode 1 ends with none and repeated calls in
  // other modes don't add up.
  busyScreen->removeListener(this);
  if (mode != 1) {
    busyUntilFrame = 0;
    busyScreen->addListener(this);
  }
  setScreen(busyScreen);
}

// Does nothing unless the busy screen is current, so a screen set in the meantime isn't
// overwritten. The busy screen is kept for the next showBusy.
void velmarch_MenuActivity::hideBusy() {
  if (busyScreen && screen == busyScreen) setScreen(kv_cast<kivo_ui_Screen>(busyScreen->getContent()));
}

void velmarch_MenuActivity::prepareBackground() {
  if (!useEffectBackground) {
    // Covers a second entry without a leave between, where the old picture is still held.
    if (backgroundPicture) backgroundPicture->dispose();
    backgroundPicture = kivo_util_Assets::loadPicture(STILL_BACKGROUND);
  }
  // Reached by still-picture menus too. If the table is absent or too short the effect stays null,
  // drawBackground leaves it out, and the next entry tries again.
  if (!backgroundEffect) {
    ArrayRef<kivo_Datum__ref> table = kivo_Datum::table;
    if (table && BACKGROUND_EFFECT < table->length) {
      backgroundEffect = kv_cast<velmarch_ComplexEffect>((*table)[BACKGROUND_EFFECT]);
    }
    backgroundTransform = new kivo_Transform2D();
    // Translations are 16.16 fixed point. A width of 1080 gives 540 * 65536 = 35389440; halving
    // comes first, so an odd width loses its half pixel. The centre is set only here, together
    // with the effect, and not on entries that find the effect present.
    backgroundTransform->setTranslation(lastCanvasWidth / 2 * 65536, lastCanvasHeight / 2 * 65536);
  }
}

void velmarch_MenuActivity::releaseShared() {
  backgroundEffect = nullptr;
  backgroundTransform = nullptr;
}

// Accepts null, so dropTree can pass references that may be empty. Listeners go from the widget
// itself first, then from its children, recursively.
void velmarch_MenuActivity::unlistenTree(kivo_ui_Widget* root) {
  if (!root) return;
  root->removeAllListeners();
  if (auto* c = dynamic_cast<kivo_ui_Composite*>(root)) {
    for (int32_t i = 0; i < c->getChildCount(); ++i) unlistenTree(c->childAt(i));
  }
}

void velmarch_MenuActivity::dropTree() {
  if (busyScreen) {
    // While the busy screen is up, `screen` points to it and the menu's own tree is held as its
    // content, so that tree must be unlistened before the content is cleared. When the busy screen
    // is hidden, the same tree may be visited again through `screen`, which finds no listeners
    // left.
    unlistenTree(busyScreen->getContent().get());
    busyScreen->setContent(nullptr);
  }
  unlistenTree(busyScreen.get());
  unlistenTree(screen.get());
  busyScreen = nullptr;
  screen = nullptr;
}

void velmarch_MenuActivity::playClick() { velmarch_Utils::playClickSound(); }

// Only returns the new screen; the caller stores it, so during the hooks `activity->screen` is
// still the old value or null. `activity` must not be null.
kivo_ui_Screen__ref velmarch_MenuActivity::buildScreen(velmarch_MenuActivity* activity, int32_t id) {
  const int32_t w = kivo_Application::canvasWidth, h = kivo_Application::canvasHeight;
  kivo_ui_Screen__ref shown = new kivo_ui_Screen();
  shown->setId(id);
  shown->setLayout(new kivo_ui_AbsoluteLayout());
  shown->setBounds(0, 0, w, h);
  kivo_ui_Composite__ref content = new kivo_ui_Composite();
  content->setLayout(kivo_ui_FillLayout::VERTICAL);
  content->setLayoutData(kivo_ui_LayoutData::FILL_BOTH);
  content->setBounds(0, 0, w, h);
  activity->buildContent(shown.get(), content.get());
  shown->addChild(content);
  // The new screen is passed as the parent too, so overlay widgets become siblings added after the
  // content column. Layout runs last, when both hooks have added their widgets.
  activity->buildOverlay(shown.get(), shown.get());
  shown->layout();
  return shown;
}

kivo_ui_LayoutData__ref velmarch_MenuActivity::getLayoutData(int32_t horizontal, int32_t vertical) {
  if (horizontal < 0 || horizontal >= ALIGNMENTS || vertical < 0 || vertical >= ALIGNMENTS) {
    return kivo_ui_LayoutData::DEFAULT;
  }
  // A reference to the slot, so the assignment below fills the cache. The pair (2, 3) uses slot 2
  // * 6 + 3 = 15.
  kivo_ui_LayoutData__ref& entry = (*layoutDataCache())[horizontal * ALIGNMENTS + vertical];
  if (!entry) entry = kivo_ui_LayoutData::create(horizontal, vertical);
  return entry;
}

// The id and the listener sit on the item, so the label inside is made untouchable. With a null
// parent the item is returned unattached.
kivo_ui_Item__ref velmarch_MenuActivity::createTextButton(kivo_ui_Composite* parent, kivo_EventListener* listener, int32_t id,
                                                          const lang_String__ref& text, const kivo_Font__ref& font,
                                                          int32_t color, int32_t anchor) {
  kivo_ui_Item__ref item = new kivo_ui_Item();
  item->setId(id);
  item->addListener(listener);
  kivo_ui_TextWidget__ref label = new kivo_ui_TextWidget(text, font);
  label->setColor(color);
  label->setAnchor(anchor);
  label->setTouchable(false);
  item->addChild(label);
  if (parent) parent->addChild(item);
  return item;
}

kivo_ui_Item__ref velmarch_MenuActivity::createImageButton(kivo_EventListener* listener, int32_t id, int32_t atlasImage) {
  kivo_ui_Item__ref item = new kivo_ui_Item();
  item->setId(id);
  item->addListener(listener);
  kivo_ui_ImageWidget__ref image = new kivo_ui_ImageWidget(kivo_util_Assets::getRegionImage(atlasImage));
  image->setTouchable(false);
  item->addChild(image);
  return item;
}

kivo_ui_Item__ref velmarch_MenuActivity::createStackedItem(const lang_String__ref& text, const kivo_Image__ref& image,
                                                           int32_t color, int32_t horizontal, int32_t vertical) {
  kivo_ui_Item__ref item = new kivo_ui_Item();
  item->setLayout(new kivo_ui_StackLayout(8, kivo_ui_StackLayout::HORIZONTAL_ORIENTATION));
  // Created afresh instead of taken from getLayoutData, because the padding and margins set below
  // would otherwise change every widget sharing that entry.
  kivo_ui_LayoutData__ref data = kivo_ui_LayoutData::create(horizontal, vertical);
  // This padding counts towards the text's inset: on a canvas 1080 wide, 5% is 54, so the margin
  // becomes 46. Where 5% is under 8 the margin is 0. Items without text get the padding alone.
  data->setPadding(8);
  // A labelled button keeps its text as far from the side as the pages' text column, not at
  // the canvas's edge.
  if (text) data->marginLeft = data->marginRight = std::max(0, percentOfCanvasWidth(5) - 8);
  item->setLayoutData(data);
  if (image) {
    kivo_ui_ImageWidget__ref picture = new kivo_ui_ImageWidget(image);
    picture->setTouchable(false);
    picture->setColor(color);
    picture->setLayoutData(getLayoutData(kivo_ui_LayoutData::LEFT, kivo_ui_LayoutData::BOTTOM));
    item->addChild(picture);
  }
  if (text) {
    kivo_ui_TextWidget__ref label = new kivo_ui_TextWidget(text, kivo_FontManager::getFont(2));
    label->setTouchable(false);
    label->setColor(color);
    label->setLayoutData(getLayoutData(kivo_ui_LayoutData::LEFT, kivo_ui_LayoutData::BOTTOM));
    item->addChild(label);
  }
  item->setBounds(0, 0, kivo_Application::canvasWidth, kivo_Application::canvasHeight);
  return item;
}

kivo_ui_Item__ref velmarch_MenuActivity::addCornerItem(kivo_ui_Composite* parent) {
  kivo_ui_Item__ref item = createStackedItem(nullptr, kivo_util_Assets::getRegionImage(CORNER_IMAGE), -1,
                                             kivo_ui_LayoutData::LEFT, kivo_ui_LayoutData::TOP);
  parent->addChild(item);
  return item;
}

kivo_ui_Item__ref velmarch_MenuActivity::addBottomRightItem(kivo_ui_Composite* parent, const lang_String__ref& text,
                                                            const kivo_Image__ref& image, int32_t color) {
  kivo_ui_Item__ref item = createStackedItem(text, image, color, kivo_ui_LayoutData::RIGHT, kivo_ui_LayoutData::BOTTOM);
  parent->addChild(item);
  return item;
}

kivo_ui_Item__ref velmarch_MenuActivity::addBottomLeftItem(kivo_ui_Composite* parent, const lang_String__ref& text,
                                                           const kivo_Image__ref& image, int32_t color) {
  kivo_ui_Item__ref item = createStackedItem(text, image, color, kivo_ui_LayoutData::LEFT, kivo_ui_LayoutData::BOTTOM);
  parent->addChild(item);
  return item;
}

kivo_ui_Item__ref velmarch_MenuActivity::addBottomLeftCaption(kivo_ui_Composite* parent) {
  return addLabel(parent, CAPTION_KEY.get());
}

kivo_ui_Item__ref velmarch_MenuActivity::addLabel(kivo_ui_Composite* c, lang_String* key) {
  return addBottomLeftItem(c, kivo_Base::localize(key), nullptr, -1);
}

kivo_ui_TextWidget__ref velmarch_MenuActivity::addText(kivo_ui_Composite* parent, const lang_String__ref& text,
                                                       const kivo_Font__ref& font, int32_t color,
                                                       const kivo_ui_LayoutData__ref& layoutData) {
  kivo_ui_TextWidget__ref label = new kivo_ui_TextWidget(text, font);
  label->setLayoutData(layoutData);
  label->setColor(color);
  parent->addChild(label);
  return label;
}

void velmarch_MenuActivity::layoutMenuList(kivo_ui_Composite* list) {
  kivo_Font__ref font = kivo_FontManager::getFont(1);
  // Without a font the height and both gap limits are 0, and the list collapses to zero height.
  const int32_t h = font ? font->getHeight() : 0;
  layoutColumn(list, 90, 200, h, h / 2, h);
}

// Sets only the bounds of the list, not those of its items; the gap just enters the height. A
// widget that isn't a composite counts as empty, but it must not be null.
void velmarch_MenuActivity::layoutColumn(kivo_ui_Widget* widget, int32_t top, int32_t bottom, int32_t itemHeight,
                                         int32_t minGap, int32_t maxGap) {
  auto* composite = dynamic_cast<kivo_ui_Composite*>(widget);
  const int32_t n = composite ? composite->getChildCount() : 0;
  const int32_t H = kivo_Application::canvasHeight;
  int32_t gap = 0;
  // With a canvas height of 800, margins 90 and 200, five items of 40 and gaps of 20 to 40: 310
  // free over 4 gaps is 77, clamped to 40.
  if (n > 1) gap = kivo_util_MathUtils::clamp((H - top - bottom - itemHeight * n) / (n - 1), minGap, maxGap);
  const int32_t total = itemHeight * n + gap * (n > 0 ? n - 1 : 0);
  // `bottom` limits the gap but not the centring. Continuing that example, total is 200 + 160 =
  // 360 and y is 90 + (710 - 360) / 2 = 265. A list taller than the band gets a negative offset
  // and starts above `top`.
  widget->setBounds(0, top + (H - top - total) / 2, kivo_Application::canvasWidth, total);
}

// Sizes aren't clamped: margins larger than the canvas give a negative width or height.
void velmarch_MenuActivity::setInsetBounds(kivo_ui_Widget* widget, int32_t top, int32_t right, int32_t bottom,
                                           int32_t left) {
  widget->setBounds(left, top, kivo_Application::canvasWidth - left - right,
                    kivo_Application::canvasHeight - top - bottom);
}

int32_t velmarch_MenuActivity::percentOfCanvasWidth(int32_t percent) {
  // Multiplies before dividing, so the result is cut only once: 5% of 1079 is 5395 / 100 = 53.
  return kivo_Application::canvasWidth * percent / 100;
}

void velmarch_MenuActivity::openAgeGate(kivo_Activity* target) { velmarch_GameShell::openAgeGate(target); }

void velmarch_MenuActivity::onBack() {
  kivo_Application* app = kivo_Application::instance;
  // During a transition the application's current activity is the transition itself, and back is
  // dropped.
  if (app && dynamic_cast<kivo_ActivityTransition*>(app->activity.get())) return;
  // Goes through the virtual request, so overrides and the busy block apply, unlike goBack.
  request(KEY_BACK);
}

// The item has no parent and no listener yet; the caller must add both.
kivo_ui_Item__ref velmarch_MenuActivity::createButton(const lang_String__ref& text, const kivo_Image__ref& icon,
                                                      int32_t id, int32_t h, int32_t v) {
  kivo_ui_Item__ref item = createStackedItem(text, icon, -1, h, v);
  item->setId(id);
  return item;
}

kivo_ui_Item__ref velmarch_MenuActivity::addBackButton(kivo_ui_Composite* c) {
  kivo_ui_Item__ref item = addCornerItem(c);
  // The item is already attached, but the caller still has to add a listener to hear of id -1.
  item->setId(-1);
  return item;
}
