/*
 * Keeps the chosen mode, scope and page size, and turns a page of entries into widgets.
 * buildLayout makes a fresh model and view; showEntries then copies the choice into the model,
 * empties the body, lets the view fill it and lays it out. Picker events come back through
 * handleBoardEvent to the virtual setters, where a subclass can add its request.
 */
#include "social/Leaderboard.h"

void social_Leaderboard::buildLayout() {
  mode = LEADERBOARD_MODE_DEFAULT;
  scope = LEADERBOARD_SCOPE_DEFAULT;
  // A page size set before the layout is built is kept; zero stands for none chosen.
  if (count == 0) count = DEFAULT_COUNT;
  model = social_LeaderboardModel::standard();
  if (view) view->removeListener(this);
  view = new social_LeaderboardView();
  view->setModel(model);
  view->addListener(this);
  boardScreen = buildScreen(this, 0);
  setScreen(boardScreen);
}

void social_Leaderboard::buildContent(kivo_ui_Screen*, kivo_ui_Composite* body) {
  setInsets(body, TOP, percentOfCanvasWidth(5), 0);
  content = body;
}

void social_Leaderboard::setMode(int32_t value) {
  if (value == mode) return;
  mode = value;
  playClickSound();
}

void social_Leaderboard::setScope(int32_t value) {
  if (value == scope) return;
  scope = value;
  playClickSound();
}

void social_Leaderboard::showEntries(const ArrayRef<social_LeaderboardEntry__ref>& entries) {
  model->entries = entries ? entries : Array<social_LeaderboardEntry__ref>::make(0);
  model->mode = mode;
  model->scope = scope;
  // Without a body the page still stays in the model, but no widgets are built.
  if (!content) return;
  content->removeAll();
  view->build(content.get());
  content->layout();
}

bool social_Leaderboard::handleBoardEvent(int32_t code, lang_Object* source, lang_Object* argument) {
  if (view && source == view.get()) {
    auto* value = dynamic_cast<lang_Integer*>(argument);
    if (value && code == social_LeaderboardView::KIND_MODE) setMode(value->intValue());
    if (value && code == social_LeaderboardView::KIND_SCOPE) setScope(value->intValue());
    // A view event counts as handled even when its argument is no lang_Integer.
    return true;
  }
  if (busyScreen && source == busyScreen.get()) {
    goBack();
    return true;
  }
  return false;
}

void social_Leaderboard::dropTree() {
  if (view) view->removeAllListeners();
  unlistenTree(boardScreen.get());
  boardScreen = nullptr;
  content = nullptr;
  view = nullptr;
  social_SocialActivity::dropTree();
}
