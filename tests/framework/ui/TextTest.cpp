// The text widget's layout over frames and its anchors, the image widget's release, and the text
// editor's keys and caret.

#include <gtest/gtest.h>

#include "UiFakes.h"
#include "UiGLFixture.h"
#include "framework/core/Platform.h"
#include "framework/ui/ImageWidget.h"
#include "framework/ui/TextEditorWidget.h"
#include "framework/ui/TextWidget.h"
#include "support/Expect.h"

using namespace kv_test;

namespace {

// Drives the text, image and editor widgets through a fake font whose characters are a fixed
// width, so sizes and positions can be worked out by hand. A dirty text widget draws nothing and
// posts its layout; kivo_Platform::runPosted then plays the frame step, and the next draw shows
// the text. Measuring or setting bounds lays it out straight away instead. The font keeps its
// latest geometry in last, through which the tests count layouts and read what was drawn. Tests
// that draw or post use this fixture, which empties the posted queue before the base class tears
// down.
class TextTest : public UiGLFixture {
 protected:
  void TearDown() override {
    kivo_Platform::runPosted();  // nothing posted outlives the test
    UiGLFixture::TearDown();
  }
};

}  // namespace

// The log gains an entry per text drawn, so its size tells a blank frame from a shown one, while
// layouts counts how often the text was set in the geometry.
TEST_F(TextTest, ANewTextShowsOneFrameLaterAndIsLaidOutOnlyWhenChanged) {
  Log log;
  FakeFont__ref font = new FakeFont(10, 20, &log);
  kivo_ui_TextWidget__ref label = new kivo_ui_TextWidget(S("Hi"), font);
  // Frame 1: blank, handed to the frame step.
  label->draw();
  EXPECT_TRUE(log.empty());
  // The blank frame does not even create a geometry; that too waits for the posted step.
  EXPECT_EQ(font->geometries, 0);
  kivo_Platform::runPosted();
  ASSERT_NE(font->last, nullptr);
  EXPECT_EQ(font->last->layouts, 1);
  EXPECT_EQ(font->last->text, u"Hi");
  // Frame 2: drawn.
  label->draw();
  // The bounds were never set, so the text lands at the origin with no anchor bits.
  EXPECT_EQ(log, Log{"text(0,0,0)"});

  // An equal text (another object) and a new colour: no layout, no blank frame.
  label->setText(S("Hi"));
  label->setColor(0xFF00FF00);
  EXPECT_FALSE(label->isDirty());
  label->draw();
  EXPECT_EQ(log.size(), 2u);
  // The cast is needed because the geometry keeps the colour as a signed 32-bit value, which is
  // negative once the top alpha bit is set.
  EXPECT_EQ(font->last->color, static_cast<int32_t>(0xFF00FF00));
  kivo_Platform::runPosted();
  EXPECT_EQ(font->last->layouts, 1);

  // A new text: blank again for one frame, in the same geometry.
  label->setText(S("Bye"));
  label->draw();
  // Still 2: the old text is not drawn in place of the new one while the layout is pending.
  EXPECT_EQ(log.size(), 2u);
  kivo_Platform::runPosted();
  label->draw();
  EXPECT_EQ(log.size(), 3u);
  EXPECT_EQ(font->last->text, u"Bye");
  EXPECT_EQ(font->geometries, 1);

  // Another font: a new geometry. The same font: nothing.
  FakeFont__ref other = new FakeFont(8, 16, &log);
  label->setFont(font);
  EXPECT_FALSE(label->isDirty());
  label->setFont(other);
  EXPECT_TRUE(label->isDirty());
  label->setBounds(0, 0, 100, 20);  // a layout pass lays it out at once
  // A geometry comes from its font, so the one made by the first font cannot be kept and the new
  // font has to create its own.
  EXPECT_EQ(other->geometries, 1);
  EXPECT_EQ(other->last->text, u"Bye");
}

// The hint of 80 holds 8 characters of 10. "one two" takes 7 and "three" no longer fits, so it
// moves to a second line: 70 wide and 2 x 20 = 40 high, whatever the height hint of 999.
TEST_F(TextTest, MeasureLaysOutForTheHintOnlyWhenDirty) {
  FakeFont__ref font = new FakeFont(10, 20);
  kivo_ui_TextWidget__ref label = new kivo_ui_TextWidget(S("one two three"), font);
  label->wrap = true;
  kivo_Rectangle__ref size = new kivo_Rectangle();
  label->measure(size.get(), 80, 999);
  EXPECT_EQ(font->last->text, u"one two\nthree");
  EXPECT_EQ(size->x, 70);
  EXPECT_EQ(size->y, 40);
  label->setBounds(0, 0, 300, 40);  // clean: not wrapped again for the new width
  EXPECT_EQ(font->last->layouts, 1);

  // Without a font there is nothing to lay out or draw, and nothing is posted.
  kivo_ui_TextWidget__ref bare = new kivo_ui_TextWidget(S("x"), nullptr);
  bare->measure(size.get(), 80, 20);
  // The size object still held 70 from the label above, so a zero here shows that measuring
  // without a font writes the size.
  EXPECT_EQ(size->x, 0);
  bare->draw();
  // Just the test's own reference is left; a posted step would have to hold the widget until it
  // ran.
  EXPECT_EQ(bare->referenceCount(), 1);
}

// The bounds run from x 100 to 300 and y 50 to 90, so the middles are 200 and 70. Bit 16 centres
// across, 2 is right, 32 centres down and 8 is bottom. Where both bits of one axis are set the
// centre wins: 18 gives x 200 with bits 16, and 40 gives y 70 with bits 32.
TEST_F(TextTest, AnchorsPlaceTheTextInTheBounds) {
  struct {
    int32_t anchor, x, y, bits;
  } cases[] = {
      {0, 100, 50, 0},     {16, 200, 50, 16},   {2, 300, 50, 2},     {18, 200, 50, 16},
      {32, 100, 70, 32},   {8, 100, 90, 8},     {40, 100, 70, 32},   {48, 200, 70, 48},
      {10, 300, 90, 10},
  };
  for (const auto& c : cases) {
    FakeFont__ref font = new FakeFont();
    kivo_ui_TextWidget__ref label = new kivo_ui_TextWidget(S("A"), font);
    label->setAnchor(c.anchor);
    // Setting the bounds also lays the text out, so the single draw below already shows it.
    label->setBounds(100, 50, 200, 40);
    label->draw();
    EXPECT_EQ(font->last->lastX, c.x) << c.anchor;
    EXPECT_EQ(font->last->lastY, c.y) << c.anchor;
    EXPECT_EQ(font->last->lastAnchor, c.bits) << c.anchor;
    // Not the reduced bits checked above: the geometry gets the anchor as it was set, so 18 stays
    // 18 here.
    EXPECT_EQ(font->last->flags, c.anchor) << c.anchor;  // the lines' alignment goes with the text
  }
  // Under a translation the widget adds it.
  FakeFont__ref font = new FakeFont();
  kivo_ui_TextWidget__ref label = new kivo_ui_TextWidget(S("A"), font);
  label->setAnchor(48);
  label->setBounds(100, 50, 200, 40);
  g2d->translate(5, -7);
  label->draw();
  // Undone by hand, as the translation adds up in a graphics object that outlives this block.
  g2d->translate(-5, 7);
  // Anchor 48 puts the text at (200,70); the translation by (5,-7) makes that (205,63).
  EXPECT_EQ(font->last->lastX, 205);
  EXPECT_EQ(font->last->lastY, 63);
}

// The event code is 0 although the id is 4, so a listener has to tell image widgets apart by the
// source. No press is needed and the release point is not tested against the bounds.
TEST_F(TextTest, AnImageWidgetFiresZeroOnEveryRelease) {
  kivo_ui_ImageWidget__ref icon = new kivo_ui_ImageWidget(solid(64, 32, 0xFFFFFF));
  icon->setId(4);
  icon->setBounds(0, 0, 101, 51);
  Events__ref ev = new Events();
  icon->addListener(ev.get());
  icon->touchUp(500, 500);  // the press began elsewhere, the release is outside
  icon->touchDown(1, 1);
  icon->touchUp(1, 1);
  EXPECT_EQ(ev->codes(), (std::vector<int32_t>{0, 0}));
  kivo_Rectangle__ref size = new kivo_Rectangle();
  icon->measure(size.get(), 1, 1);
  // The image's own 64 x 32, not the hint of 1 x 1 nor the 101 x 51 bounds.
  EXPECT_EQ(size->x, 64);
  EXPECT_EQ(size->y, 32);
}

// Runs each key list on a new editor and checks text, caret, width and events together. Setting a
// text puts the caret at its end, which is why cases that work in the middle begin with LEFT.
TEST(TextEditorTest, KeySequences) {
  constexpr int32_t C = kivo_ui_TextEditorWidget::KEY_CHAR;
  // Backspace, delete and enter are character codes carrying the KEY_CHAR flag. A bare 8 is a
  // different key and is ignored, as the last case shows.
  constexpr int32_t BS = C | 8, DEL = C | 127, ENTER = C | 13;
  // Plain key codes without the flag, so they cannot collide with typed characters.
  constexpr int32_t UP = 3, DOWN = 4, LEFT = 5, RIGHT = 6, SUBMIT = 7;
  struct Case {
    const char* what;
    std::u16string start;
    int32_t maxLength;
    std::vector<int32_t> keys;
    std::u16string text;
    int32_t caret;
    std::vector<int32_t> events;
  } cases[] = {
      {"typing", u"", 10, {C | 'a', C | 'B', C | '7'}, u"aB7", 3, {}},
      {"typing at the maximum length", u"abc", 3, {C | 'd'}, u"abc", 3, {}},
      {"typing up to the maximum length", u"ab", 3, {C | 'c', C | 'd'}, u"abc", 3, {}},
      {"an accented letter and other characters dropped", u"a", 10, {C | 0xE9, C | '!', C | '/'}, u"a", 1, {}},
      {"the extra characters allowed", u"a", 10, {C | ' ', C | '-', C | '_', C | '.'}, u"a -_.", 5, {}},
      {"control characters ignored", u"a", 10, {C | 9, C | 10, C | 27}, u"a", 1, {}},
      {"inserting at the caret", u"ac", 10, {LEFT, C | 'b'}, u"abc", 2, {}},
      {"backspace at the start", u"abc", 10, {LEFT, LEFT, LEFT, BS}, u"abc", 0, {}},
      {"backspace in the middle", u"abc", 10, {LEFT, BS}, u"ac", 1, {}},
      {"backspace at the end", u"abc", 10, {BS}, u"ab", 2, {}},
      {"backspace on empty text", u"", 10, {BS}, u"", 0, {}},
      {"delete at the end", u"abc", 10, {DEL}, u"abc", 3, {}},
      {"delete in the middle", u"abc", 10, {LEFT, LEFT, DEL}, u"ac", 1, {}},
      {"arrows stop at both ends", u"ab", 10, {RIGHT, LEFT, LEFT, LEFT}, u"ab", 0, {}},
      {"up: to the start of the line", u"ab\ncd", 10, {LEFT, UP}, u"ab\ncd", 3, {}},
      {"up twice stays", u"ab\ncd", 10, {UP, UP}, u"ab\ncd", 3, {}},
      {"down: to the end of the line", u"ab\ncd", 10, {LEFT, LEFT, LEFT, LEFT, LEFT, DOWN}, u"ab\ncd", 2, {}},
      {"left over the line feed, then up", u"ab\ncd", 10, {UP, LEFT, UP}, u"ab\ncd", 0, {}},
      {"enter fires 0, nothing changes", u"ab", 10, {LEFT, ENTER}, u"ab", 1, {0}},
      {"code 7 fires 0 too", u"ab", 10, {SUBMIT, SUBMIT}, u"ab", 2, {0, 0}},
      {"other codes ignored", u"ab", 10, {1, 2, 8, 0x20000}, u"ab", 2, {}},
  };
  for (const auto& c : cases) {
    FakeFont__ref font = new FakeFont(10, 20);
    kivo_ui_TextEditorWidget__ref editor = new kivo_ui_TextEditorWidget();
    editor->setFont(font);
    editor->setMaxLength(c.maxLength);
    editor->setText(lang_String::fromUtf16(c.start));
    Events__ref ev = new Events();
    editor->addListener(ev.get());
    for (int32_t k : c.keys) editor->keyPressed(k);
    EXPECT_EQ(editor->getText()->view(), c.text) << c.what;
    EXPECT_EQ(editor->getCaret(), c.caret) << c.what;
    // Measured from the start of the whole text, line feeds included, not from the start of the
    // line: caret 3 in "ab\ncd" gives 30 although it stands at the head of the second line.
    EXPECT_EQ(editor->getCaretX(), 10 * c.caret) << c.what;
    EXPECT_EQ(editor->getLength(), static_cast<int32_t>(c.text.size())) << c.what;
    EXPECT_EQ(ev->codes(), c.events) << c.what;
    // The editor lays out within the key press and does not wait for a posted step, so no blank
    // frame follows typing.
    EXPECT_FALSE(editor->isDirty()) << c.what;
    // The geometry holds the text after every key.
    ASSERT_NE(font->last, nullptr) << c.what;
    EXPECT_EQ(font->last->text, c.text) << c.what;
  }
}

TEST(TextEditorTest, ArrowsMoveTheCaretWithoutLayingOutAgain) {
  FakeFont__ref font = new FakeFont(10, 20);
  kivo_ui_TextEditorWidget__ref editor = new kivo_ui_TextEditorWidget();
  editor->setFont(font);
  editor->setText(S("abcd"));
  kivo_Rectangle__ref size = new kivo_Rectangle();
  editor->measure(size.get(), 500, 500);
  EXPECT_EQ(size->x, 40);
  EXPECT_EQ(size->y, 20);
  EXPECT_EQ(font->last->layouts, 1);
  editor->keyPressed(kivo_ui_TextEditorWidget::KEY_LEFT);
  editor->keyPressed(kivo_ui_TextEditorWidget::KEY_LEFT);
  // Two steps left from the end of four characters leave two before the caret, 2 x 10 = 20.
  EXPECT_EQ(editor->getCaretX(), 20);
  EXPECT_EQ(font->last->layouts, 1);
  // A longer text given whole stays whole.
  editor->setMaxLength(2);
  editor->setText(S("abcdef"));
  editor->keyPressed(kivo_ui_TextEditorWidget::KEY_CHAR | 'g');
  EXPECT_EQ(editor->getText()->view(), u"abcdef");
  EXPECT_TRUE(editor->isTouchable());
}

// The caret starts hidden and flips whenever the count of draws reaches a multiple of 16: shown in
// frames 16 to 31 and 48 to 63, hidden in 32 to 47 and again at 64.
TEST_F(TextTest, TheCaretBlinksEverySixteenFrames) {
  FakeFont__ref font = new FakeFont(10, 20);
  kivo_ui_TextEditorWidget__ref editor = new kivo_ui_TextEditorWidget();
  editor->setFont(font);
  editor->setBounds(0, 0, 60, 20);
  std::string shown;
  for (int frame = 1; frame <= 64; ++frame) {
    // Frame 20 lies inside a shown run, so a restart on typing would change the length of that
    // run.
    if (frame == 20) editor->keyPressed(kivo_ui_TextEditorWidget::KEY_CHAR | 'x');  // typing does not restart it
    editor->draw();
    shown += editor->isCaretShown() ? '#' : '.';
  }
  // The first run is 15 long, not 16, because the state is read after the draw and the first draw
  // already counts as 1.
  EXPECT_EQ(shown, std::string(15, '.') + std::string(16, '#') + std::string(16, '.') + std::string(16, '#') + ".");
}
