#pragma once
// The title: the animated background, the title music, and the entries to the start screen,
// the options, the leaderboard, the game's web page and the about page; the news button shows
// once the news has come. Entered by a switch, so back here ends the program.

#include "framework/audio/Sound.h"
#include "game/screens/MenuActivity.h"

KV_REF(velmarch_Title);

class velmarch_Title : public velmarch_MenuActivity {
  KV_CLASS(velmarch_Title, velmarch_MenuActivity)

 public:
  static constexpr int32_t START = 0;
  static constexpr int32_t OPTIONS = 1;
  static constexpr int32_t LEADERBOARD = 2;
  static constexpr int32_t LINK = 3;
  static constexpr int32_t ABOUT = 4;
  static constexpr int32_t NEWS = 6;
  static constexpr int32_t QUIT = 8;
  static constexpr int32_t TEXT_COLOUR = static_cast<int32_t>(0xFFBBFF00u);
  // The news button: news not seen yet, and news seen (or opened).
  static constexpr int32_t NEWS_UNSEEN_IMAGE = 15;
  static constexpr int32_t NEWS_SEEN_IMAGE = 16;

  velmarch_Title();
  ~velmarch_Title() override;

  // Every entry asks for the news again.
  void onEnter() override;
  // First entry: the start, play, pause and options screens, the music, the tree, the news.
  void buildLayout() override;
  void buildContent(kivo_ui_Screen* screen, kivo_ui_Composite* content) override;
  void handleEvent(int32_t code, lang_Object* source, lang_Object* argument) override;

  void startMusic();
  // Plays the title music while the music volume is at least 1, else stops it.
  static void updateMusic();
  // Shows the news button (once), flagged while the first news entry is new.
  void updateNewsButton(lang_Object* argument);
  void dropTree() override;

  static velmarch_Title* instance;
  kivo_Sound__ref music;
  kivo_ui_Item__ref newsButton;
};
