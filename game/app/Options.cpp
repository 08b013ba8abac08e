/*
 * Builds two volume sliders and turns their events into platform volumes. buildContent makes each
 * row through volumeControl, which also stores the slider in its field; handleEvent then receives
 * slider moves and button presses, told apart by widget id. A slider runs from 0 to 10 and its
 * volume is ten times that. showingVolumes is raised while a stored volume is put on a slider, so
 * that showing it does not write it back.
 */
#include "game/app/Options.h"

#include "framework/assets/Assets.h"
#include "framework/core/Application.h"
#include "framework/core/Base.h"
#include "framework/core/Platform.h"
#include "framework/text/FontManager.h"
#include "framework/ui/ImageWidget.h"
#include "framework/ui/StackLayout.h"
#include "game/app/Title.h"
#include "game/play/GameShell.h"
#include "social/Profile.h"

velmarch_Options__ref velmarch_Options::instance;

namespace {

const lang_String__ref MUSIC_KEY = lang_String::literal(u"Music");
const lang_String__ref EFFECTS_KEY = lang_String::literal(u"Sound effects");
const lang_String__ref PROFILE_KEY = lang_String::literal(u"Profile");

constexpr int32_t BAR_IMAGE = 21;
constexpr int32_t MIN_IMAGE = 22;
constexpr int32_t MAX_IMAGE = 23;
// Half-transparent mid grey with the alpha in the top byte, laid on the empty bar image.
constexpr int32_t EMPTY_TINT = static_cast<int32_t>(0x80808080u);

// The id is what handleEvent switches on, so it has to be the MAX or MIN constant of the slider
// the button stands beside.
kivo_ui_Widget__ref endButton(kivo_EventListener* listener, int32_t id, int32_t atlasImage) {
  kivo_ui_ImageWidget__ref button = new kivo_ui_ImageWidget(kivo_util_Assets::getRegionImage(atlasImage));
  button->setId(id);
  button->setTouchable(true);
  button->addListener(listener);
  return button;
}

}  // namespace

velmarch_Options::velmarch_Options() { useEffectBackground = false; }

void velmarch_Options::onEnter() {
  velmarch_MenuActivity::onEnter();
  // The division drops the remainder, so a volume of 75 shows as 7. Without the flag the slider's
  // event would reach handleEvent as 7 and store 70, changing the volume just by opening the
  // screen.
  showingVolumes = true;
  if (musicSlider) musicSlider->setValue(kivo_Platform::getVolume(0) / STEPS);
  if (effectsSlider) effectsSlider->setValue(kivo_Platform::getVolume(1) / STEPS);
  showingVolumes = false;
}

void velmarch_Options::onLeave() {
  velmarch_MenuActivity::onLeave();
  velmarch_GameShell::saveState();
}

void velmarch_Options::request(int32_t code) {
  // Uses the volume the sliders last stored: 0 stops the title's music, 10 or more plays it.
  velmarch_Title::updateMusic();
  velmarch_MenuActivity::request(code);
}

// Returns what goes into the row: the bare slider on a narrow canvas, else a composite with the
// slider between its end buttons. Either way the slider itself goes out through the reference, so
// the caller's field never holds the composite. The value is on the 0 to STEPS scale, not a
// volume.
kivo_ui_Widget__ref velmarch_Options::volumeControl(int32_t sliderId, int32_t value, int32_t maxId, int32_t minId,
                                                     kivo_ui_RangeWidget__ref& slider) {
  kivo_Image__ref full = kivo_util_Assets::getRegionImage(BAR_IMAGE);
  // The tint goes on a second image made from the first, so the full bar keeps its own colour.
  kivo_Image__ref empty = full ? kivo_Image::fromTexture(full.get()) : nullptr;
  if (empty) empty->setColor(EMPTY_TINT);
  slider = new kivo_ui_RangeWidget();
  slider->setId(sliderId);
  slider->setInsetY(8);
  // The bar's rounded ends, half its height each: a finger on one sets that end.
  if (full) slider->setEndCaps(full->getHeight() / 2);
  slider->setMaximum(STEPS);
  slider->setValue(value);
  slider->setImages(empty, full);
  slider->addListener(this);
  // A canvas 620 wide gets the slider alone, one of 621 gets the buttons too.
  if (kivo_Application::canvasWidth < END_BUTTONS_WIDTH) return slider;
  kivo_ui_Composite__ref row = new kivo_ui_Composite();
  row->setLayout(new kivo_ui_StackLayout(4, kivo_ui_StackLayout::HORIZONTAL_ORIENTATION));
  row->addChild(endButton(this, minId, MIN_IMAGE));
  row->addChild(slider);
  row->addChild(endButton(this, maxId, MAX_IMAGE));
  return row;
}

void velmarch_Options::buildContent(kivo_ui_Screen*, kivo_ui_Composite* content) {
  content->setLayout(new kivo_ui_StackLayout(32, kivo_ui_StackLayout::VERTICAL_ORIENTATION));
  setInsets(content, 128, 0, 0);
  kivo_Font__ref font = kivo_FontManager::getFont(5);
  // Ties each caption to its ids, its platform volume (0 music, 1 effects) and the field that
  // receives the slider. handleEvent repeats the pairing of slider id and volume number, so the
  // two must agree.
  const struct {
    const lang_String__ref* key;
    int32_t slider, max, min, volume;
    kivo_ui_RangeWidget__ref* field;
  } rows[] = {{&MUSIC_KEY, MUSIC_SLIDER, MUSIC_MAX, MUSIC_MIN, 0, &musicSlider},
              {&EFFECTS_KEY, EFFECTS_SLIDER, EFFECTS_MAX, EFFECTS_MIN, 1, &effectsSlider}};
  for (const auto& r : rows) {
    kivo_ui_Composite__ref row = new kivo_ui_Composite();
    row->setLayout(new kivo_ui_StackLayout(0, kivo_ui_StackLayout::VERTICAL_ORIENTATION));
    kivo_ui_LayoutData__ref data = kivo_ui_LayoutData::create(kivo_ui_LayoutData::FILL, kivo_ui_LayoutData::CENTER);
    data->setMargins(8, 0);
    row->setLayoutData(data);
    addText(row.get(), kivo_Base::localize(r.key->get()), font, -1, getLayoutData(kivo_ui_LayoutData::CENTER, kivo_ui_LayoutData::CENTER));
    showingVolumes = true;
    row->addChild(volumeControl(r.slider, kivo_Platform::getVolume(r.volume) / STEPS, r.max, r.min, *r.field));
    showingVolumes = false;
    content->addChild(row);
  }
}

void velmarch_Options::buildOverlay(kivo_ui_Screen*, kivo_ui_Composite* parent) {
  kivo_ui_Item__ref back = addCornerItem(parent);
  back->setId(BACK);
  back->addListener(this);
  kivo_ui_Item__ref profile = addBottomRightItem(parent, kivo_Base::localize(PROFILE_KEY.get()), nullptr, -1);
  profile->setId(PROFILE);
  profile->addListener(this);
}

void velmarch_Options::handleEvent(int32_t code, lang_Object* source, lang_Object*) {
  auto* widget = dynamic_cast<kivo_ui_Widget*>(source);
  if (!widget) return;
  switch (widget->getId()) {
    case BACK: request(0); break;
    case PROFILE:
      playClick();
      openAgeGate(social_Profile::getInstance());
      break;
    // For a slider, code is its new value: 7 stores a volume of 70.
    case EFFECTS_SLIDER:
      if (!showingVolumes) kivo_Platform::setVolume(1, STEPS * code);
      break;
    case MUSIC_SLIDER:
      if (!showingVolumes) kivo_Platform::setVolume(0, STEPS * code);
      break;
    // Moves only the slider; the change event that follows comes back here under the slider's id
    // and stores the volume, 100 for MAX and 0 for MIN.
    case EFFECTS_MAX: effectsSlider->setValue(STEPS); break;
    case EFFECTS_MIN: effectsSlider->setValue(0); break;
    case MUSIC_MAX: musicSlider->setValue(STEPS); break;
    case MUSIC_MIN: musicSlider->setValue(0); break;
    case SWITCH:
      velmarch_GameShell::setFlag(velmarch_GameShell::OPTION_SWITCH, code != 0);
      playClick();
      break;
    default: break;
  }
}

// Clears the slider fields with the tree, so the tests in onEnter skip them until buildContent has
// filled them again.
void velmarch_Options::dropTree() {
  musicSlider = nullptr;
  effectsSlider = nullptr;
  velmarch_MenuActivity::dropTree();
}
