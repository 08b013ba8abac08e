#pragma once
// The options: music and effects volumes on sliders (with end buttons on a wide canvas), set
// live in steps of 10, over the still background; the profile through the age gate; back
// returns to the title or to the pause screen.

#include "framework/ui/RangeWidget.h"
#include "game/screens/MenuActivity.h"

KV_REF(velmarch_Options);

class velmarch_Options : public velmarch_MenuActivity {
  KV_CLASS(velmarch_Options, velmarch_MenuActivity)

 public:
  static constexpr int32_t BACK = 1;
  static constexpr int32_t PROFILE = 2;
  static constexpr int32_t EFFECTS_SLIDER = 3;
  static constexpr int32_t MUSIC_SLIDER = 4;
  static constexpr int32_t EFFECTS_MAX = 5;
  static constexpr int32_t EFFECTS_MIN = 6;
  static constexpr int32_t MUSIC_MAX = 7;
  static constexpr int32_t MUSIC_MIN = 8;
  static constexpr int32_t SWITCH = 9;
  static constexpr int32_t STEPS = 10;
  // Narrower canvases show the sliders without end buttons.
  static constexpr int32_t END_BUTTONS_WIDTH = 621;

  velmarch_Options();

  // The sliders show the present volumes; that fires no volume change.
  void onEnter() override;
  // Saves the progress with the volumes, so nothing set here waits for a pause or the exit.
  void onLeave() override;
  // The title's music follows the music volume, then back as usual.
  void request(int32_t code) override;
  void buildContent(kivo_ui_Screen* screen, kivo_ui_Composite* content) override;
  void buildOverlay(kivo_ui_Screen* screen, kivo_ui_Composite* parent) override;
  void handleEvent(int32_t code, lang_Object* source, lang_Object* argument) override;
  void dropTree() override;

  static velmarch_Options__ref instance;
  kivo_ui_RangeWidget__ref musicSlider;
  kivo_ui_RangeWidget__ref effectsSlider;

 private:
  kivo_ui_Widget__ref volumeControl(int32_t sliderId, int32_t value, int32_t maxId, int32_t minId,
                                    kivo_ui_RangeWidget__ref& slider);
  bool showingVolumes = false;
};
