// Input routing of a screen to its focus, and the busy screen's cancel event.

#include <gtest/gtest.h>

#include "UiFakes.h"
#include "framework/ui/BusyScreen.h"
#include "framework/ui/Item.h"
#include "framework/ui/Screen.h"
#include "support/Expect.h"

using namespace kv_test;

namespace {

// A 200 x 200 screen: an item (id 5) at (0, 0, 100, 100) holding a label at (10, 10, 20, 20),
// a touchable widget B (id 9) at (120, 0, 50, 50) and a hidden touchable widget H at
// (120, 100, 50, 50). Children are placed by hand.
struct Routing {
  kivo_ui_Screen__ref screen = new kivo_ui_Screen();
  kivo_ui_Item__ref item = new kivo_ui_Item();
  // Not touchable, so a press on it at (15,15) goes to the item around it. It records only to show
  // that it is never called.
  RecordingWidget__ref label = new RecordingWidget();
  // The zero preferred size has no effect here, since the constructor sets the bounds by hand and
  // nothing measures the widget.
  RecordingWidget__ref b = new RecordingWidget(0, 0, true);
  RecordingWidget__ref hidden = new RecordingWidget(0, 0, true);
  Events__ref events = new Events();

  Routing() {
    screen->setBounds(0, 0, 200, 200);
    screen->addChild(item.get());
    item->addChild(label.get());
    screen->addChild(b.get());
    screen->addChild(hidden.get());
    item->setBounds(0, 0, 100, 100);
    label->setBounds(10, 10, 20, 20);
    b->setBounds(120, 0, 50, 50);
    hidden->setBounds(120, 100, 50, 50);
    // Hidden only after being placed, so its bounds stay hittable. It has no listener either: what
    // reaches it shows in its log alone.
    hidden->setVisible(false);
    // A tap reports the widget's id as the event code, so 5 and 9 in the expected events tell the
    // item from B.
    item->setId(5);
    b->setId(9);
    item->addListener(events.get());
    b->addListener(events.get());
  }
};

}  // namespace

// Plays each script of input on a new screen, then compares the final focus, the three widget logs
// and the fired ids. A log alone would not do: B logs a release at (130,10) after a captured move,
// yet fires no 9, because it never got the press.
TEST(ScreenTest, RoutesEveryInputToOneFocus) {
  struct Step {
    char what;  // d down, m move, u up, k key press and release
    // The point for touches. For 'k', a is the key code and b is unused.
    int a, b;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    const char* focus;  // "item", "b", "hidden" or "screen"
    // What B and the hidden widget must have received, in order, including calls that arrive with
    // points outside their bounds.
    Log bLog, hiddenLog;
    std::vector<int32_t> events;
  } cases[] = {
      {"down on a label inside an item: the item", {{'d', 15, 15}, {'u', 16, 16}}, "item", {}, {}, {5}},
      {"down on the background clears the focus; keys are dropped", {{'d', 150, 150}, {'k', 3, 0}}, "screen", {}, {},
       {}},
      {"a move from the background captures, without a press",
       {{'d', 150, 150}, {'m', 130, 10}, {'m', 190, 190}, {'u', 130, 10}}, "b",
       {"move(130,10)", "move(190,190)", "up(130,10)"}, {}, {}},
      {"a release outside the focus still reaches it", {{'d', 130, 10}, {'u', 5, 190}}, "b",
       {"down(130,10)", "up(5,190)"}, {}, {}},
      {"a hidden widget still takes touches", {{'d', 130, 110}}, "hidden", {}, {"down(130,110)"}, {}},
      {"keys go to the widget touched last", {{'d', 130, 10}, {'u', 130, 10}, {'k', 4, 0}}, "b",
       {"down(130,10)", "up(130,10)", "key4", "release4"}, {}, {9}},
      {"a new touch down moves the focus", {{'d', 130, 10}, {'u', 130, 10}, {'d', 50, 50}, {'k', 4, 0}}, "item",
       {"down(130,10)", "up(130,10)"}, {}, {9}},
  };
  for (const auto& c : cases) {
    // A new tree per case, so no focus, log or event carries over from the case before.
    Routing r;
    for (const Step& s : c.steps) {
      switch (s.what) {
        case 'd': r.screen->touchDown(s.a, s.b); break;
        case 'm': r.screen->touchMove(s.a, s.b); break;
        case 'u': r.screen->touchUp(s.a, s.b); break;
        case 'k':
          r.screen->keyPressed(s.a);
          r.screen->keyReleased(s.a);
          break;
      }
    }
    kivo_ui_Widget* focus = r.screen->getFocus();
    // Compared by address, as the focus may be any widget. A label wrongly focused would come out
    // as "?" and fail against every expected name.
    const std::string name = focus == r.item.get()     ? "item"
                             : focus == r.b.get()      ? "b"
                             : focus == r.hidden.get() ? "hidden"
                             : focus == r.screen.get() ? "screen"
                                                       : "?";
    EXPECT_EQ(name, c.focus) << c.what;
    EXPECT_EQ(r.b->log, c.bLog) << c.what;
    EXPECT_EQ(r.hidden->log, c.hiddenLog) << c.what;
    // Empty even in the case that presses (15,15), inside the label's 10..30 square: the item
    // keeps the touch and does not pass it down.
    EXPECT_EQ(r.label->log, Log{}) << c.what;
    EXPECT_EQ(r.events->codes(), c.events) << c.what;
  }
}

// The fixture's own references keep the removed widgets alive, so their logs can still be read
// after they have left the tree.
TEST(ScreenTest, AFocusThatLeftTheTreeGetsNothingMore) {
  Routing r;
  r.screen->touchDown(130, 10);
  r.screen->removeAll();  // the screen rebuilds under the finger
  r.screen->touchUp(130, 10);
  r.screen->keyPressed(4);
  EXPECT_EQ(r.b->log, Log{"down(130,10)"});
  // The release at (130,10) lies within B's old bounds and follows a press, so it would have fired
  // 9 had it been delivered.
  EXPECT_TRUE(r.events->seen.empty());
  // With the old focus gone, the screen itself is the focus, as after a touch on the background.
  EXPECT_EQ(r.screen->getFocus(), r.screen.get());

  // Deeper: an item's child list rebuilt while its row holds the press.
  Routing deep;
  kivo_ui_Composite__ref list = new kivo_ui_Composite();
  RecordingWidget__ref row = new RecordingWidget(0, 0, true);
  deep.screen->addChild(list.get());
  // The row sits two levels below the screen. Removing it leaves the list attached, so looking
  // just at the screen's direct children would not reveal that the row is gone.
  list->addChild(row.get());
  list->setBounds(0, 150, 200, 50);
  row->setBounds(0, 150, 200, 50);
  deep.screen->touchDown(10, 160);
  list->removeAll();
  deep.screen->touchUp(10, 160);
  EXPECT_EQ(row->log, Log{"down(10,160)"});
}

// Focus set by call instead of by touch: keys follow it at once, with no press needed first.
TEST(ScreenTest, SetFocus) {
  Routing r;
  r.screen->setFocus(r.b.get());
  r.screen->keyPressed(6);
  EXPECT_EQ(r.b->log, Log{"key6"});
  // Null does not leave the focus empty; it falls back to the screen, and B's log stays at its one
  // earlier key.
  r.screen->setFocus(nullptr);
  EXPECT_EQ(r.screen->getFocus(), r.screen.get());
  r.screen->keyPressed(6);
  EXPECT_EQ(r.b->log.size(), 1u);
  // A widget given the focus before it joins the tree receives keys once it has joined.
  RecordingWidget__ref later = new RecordingWidget(0, 0, true);
  r.screen->setFocus(later.get());
  r.screen->addChild(later.get());
  r.screen->keyPressed(7);
  EXPECT_EQ(later->log, Log{"key7"});
}

// The release alone decides, wherever it lands and whether or not a press came before. Two
// releases therefore give two events, while a press or a move gives none.
TEST(BusyScreenTest, EveryReleaseCancelsOnce) {
  struct {
    const char* what;
    std::function<void(kivo_ui_BusyScreen*)> act;
    size_t events;
  } cases[] = {
      {"a release without a press", [](kivo_ui_BusyScreen* s) { s->touchUp(3, 4); }, 1},
      {"a tap", [](kivo_ui_BusyScreen* s) { s->touchDown(3, 4); s->touchUp(300, 400); }, 1},
      {"back released", [](kivo_ui_BusyScreen* s) { s->keyPressed(2); s->keyReleased(2); }, 1},
      {"enter released", [](kivo_ui_BusyScreen* s) { s->keyReleased(0x1000D); }, 1},
      {"two key releases", [](kivo_ui_BusyScreen* s) { s->keyReleased(5); s->keyReleased(0x10041); }, 2},
      {"a key press alone", [](kivo_ui_BusyScreen* s) { s->keyPressed(2); }, 0},
      {"a move alone", [](kivo_ui_BusyScreen* s) { s->touchDown(3, 4); s->touchMove(50, 60); }, 0},
  };
  for (const auto& c : cases) {
    kivo_ui_BusyScreen__ref busy = new kivo_ui_BusyScreen(new FakeFont());
    Events__ref ev = new Events();
    busy->addListener(ev.get());
    c.act(busy.get());
    // Checked before the loop below, which has nothing to test in the cases that expect no event.
    EXPECT_EQ(ev->seen.size(), c.events) << c.what;
    for (auto& e : ev->seen) {
      EXPECT_EQ(e.first, kivo_ui_BusyScreen::EVENT_CANCEL) << c.what;
      EXPECT_EQ(e.second, busy.get()) << c.what;
    }
  }
}

// Unlike the text widget's first draw, setMessage lays out immediately, so the geometry can be
// inspected without running a frame.
TEST(BusyScreenTest, LaysAnEqualMessageOutOnce) {
  FakeFont__ref font = new FakeFont();
  kivo_ui_BusyScreen__ref busy = new kivo_ui_BusyScreen(font.get());
  busy->setMessage(S("Loading"));
  // Stops the test here if no geometry was made, since the lines below read through this pointer.
  ASSERT_NE(font->last, nullptr);
  EXPECT_EQ(font->last->text, u"Loading");
  // The anchor travels with the text as its flags, so the lines of a message are centred against
  // each other.
  EXPECT_EQ(font->last->flags, kivo_TextGeometry::ANCHOR_HCENTER);
  busy->setMessage(S("Loading"));  // another object, equal text
  EXPECT_EQ(font->last->layouts, 1);
  busy->setMessage(S("Saving"));  // at once, in the same geometry
  EXPECT_EQ(font->last->text, u"Saving");
  EXPECT_EQ(font->last->layouts, 2);
  // Changing the message reuses the one geometry: two layouts, but a single creation.
  EXPECT_EQ(font->geometries, 1);
}
