// The about page, the age gate and the name entry on their own.

#include <gtest/gtest.h>

#include <algorithm>

#include "SocialFixture.h"
#include "social/EnterName.h"
#include "support/Expect.h"

namespace {

using kv_test::SocialFixture;

// Drives the about page, the age gate and the name entry through a running application, and checks
// which activity is current, which texts and widgets it shows, which links were recorded and what
// a dialog's listener heard. Input goes to widgets looked up by id, or to the application as keys.
// A transition is itself the current activity until its frames have run, so settle() must come
// before current() is compared; push() and back() do that themselves, tap() does not. The page
// instance and the game flags are static, so the looping tests set them anew for each row.
bool has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

class AboutTest : public SocialFixture {};

TEST_F(AboutTest, PageRecordsBuildTheirWidgets) {
  // One page and what it must show. With dropHeading the heading is taken away after loading,
  // which covers a page without one; links is how many link widgets must exist.
  struct Case {
    const char* yaml;
    bool dropHeading;
    std::vector<std::string> shown, hidden;
    int links;
  };
  const Case cases[] = {
      {"about: {class: About, paragraphs: [First, '   ', \"\\t\", Second], links: [[Site, 'https://a.test/x'], "
       "[Shop, 'http://b.test/']]}\n",
       false, {"About", "First", "Second", "Site", "Shop"}, {}, 2},
      {"about: {class: About, paragraphs: [Only]}\n", false, {"About", "Only"}, {}, 0},
      {"about: {class: About, paragraphs: [Only]}\n", true, {"Only"}, {"About"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yaml);
    loadDatums(c.yaml);
    social_About* about = social_About::instance.get();
    ASSERT_NE(about, nullptr);
    // Must happen before push(), so that the widgets are built from a page whose heading is
    // already null.
    if (c.dropHeading) about->heading = nullptr;
    push(about);
    ASSERT_EQ(current(), about);
    const std::vector<std::string> t = texts(shown(about));
    for (const std::string& s : c.shown) EXPECT_TRUE(has(t, s)) << s;
    for (const std::string& s : c.hidden) EXPECT_FALSE(has(t, s)) << s;
    // Blank paragraphs make no widget: the texts are the heading, paragraphs and labels only.
    EXPECT_EQ(t.size(), c.shown.size());
    // Link i answers to id i * 256 + 2. With two links, ids 2 and 258 are found and 514 is not, so
    // a surplus widget fails as well as a missing one.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(find(shown(about), i * 256 + 2) != nullptr, i < c.links) << i;
    back();
    EXPECT_EQ(current(), home.get());
    // Forgets this row's page, so that the null check in the next round proves that its own load
    // made a new one.
    social_About::instance = nullptr;
  }
}

TEST_F(AboutTest, ATappedLinkOpensItsOwnTargetOnly) {
  loadDatums(
      "about: {class: About, links: [[One, 'https://a.test/1'], [Two, 'https://a.test/2'], [Three, "
      "'https://a.test/3']]}\n");
  social_About* about = social_About::instance.get();
  push(about);
  // Id 258, the second of the three links.
  tap(find(shown(about), 1 * 256 + 2));
  // Comparing the whole list proves both that the right target opened and that nothing else did.
  EXPECT_EQ(kvplat_invoked_links(), std::vector<std::string>{"https://a.test/2"});
  // A target that is not a web address (a damaged or forged page) is never opened.
  (*about->linkTargets)[0] = S("file:///etc/passwd");
  // The recorded list is not cleared after the first tap, so a count still at 1 means this tap
  // added nothing.
  tap(find(shown(about), 0 * 256 + 2));
  EXPECT_EQ(kvplat_invoked_links().size(), 1u);
}

TEST_F(AboutTest, TheGateDoesNotBecomeTheAboutPage) {
  loadDatums(
      "about: {class: About, paragraphs: [Hello]}\n"
      "gate: {class: AgeGate, paragraphs: ['Old enough?'], links: [[Rules, 'https://a.test/rules']]}\n");
  ASSERT_NE(social_About::instance, nullptr);
  // Both pages come from one load, so a gate that had stored itself as the about instance would
  // show here by its class.
  EXPECT_EQ(social_About::instance->getClass(), social_About::classObject());
  EXPECT_EQ(social_About::instance->heading->toUtf8(), social_SocialActivity::ABOUT->toUtf8());
  ASSERT_NE(social_AgeGate::instance, nullptr);
  EXPECT_NE(social_AgeGate::instance->heading->toUtf8(), social_SocialActivity::ABOUT->toUtf8());
  EXPECT_EQ((*social_AgeGate::instance->linkTargets)[0]->toUtf8(), "https://a.test/rules");
}

TEST_F(AboutTest, TheCompilerRefusesALinkThatIsNotAWebAddress) {
  std::vector<std::string> errors;
  contentc::Content content = contentc::parseContent(
      {{"pack.yaml", "filler: {class: Curve, type: step, keys: [[0, 0], [1, 0]]}\n"},
       {"datums/a.yaml", "about: {class: About, links: [[Mail, 'mailto:x@a.test']]}\n"}},
      errors);
  EXPECT_FALSE(contentc::compile(content, contentc::Schema::standard(), errors));
  // Stops the test before errors[0] is read from an empty list.
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find("not an http or https address"), std::string::npos) << errors[0];
}

// A screen to open through the gate.
struct Target : kivo_Activity {};

class AgeGateTest : public SocialFixture {};

TEST_F(AgeGateTest, NavigationOverTheFlagAndTheAnswer) {
  enum Action { CONFIRM, DECLINE, BACK };
  // The flag before, the answer given, and the outcome. In the last row no gate appears, so its
  // action is never performed and the target opens directly.
  struct Case {
    bool pending;
    Action action;
    bool showsGate, endsOnTarget, flagAfter;
  };
  const Case cases[] = {
      {true, CONFIRM, true, true, false},
      {true, DECLINE, true, false, true},
      {true, BACK, true, false, true},
      {false, BACK, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pending << " " << c.action);
    // -1 sets every bit, so the pending flag is tested with all the others on; the check further
    // down reads that single bit.
    velmarch_GameShell::flags = c.pending ? -1 : 0;
    app->setCurrentActivity(home.get());
    kivo_Activity__ref target = new Target();
    velmarch_GameShell::openAgeGate(target.get());
    settle();
    social_AgeGate* gate = social_AgeGate::getInstance();
    EXPECT_EQ(current() == gate, c.showsGate);
    if (c.showsGate) {
      if (c.action == CONFIRM) tap(find(shown(gate), social_AgeGate::KIND_CONFIRM));
      if (c.action == DECLINE) tap(find(shown(gate), social_AgeGate::KIND_DECLINE));
      if (c.action == BACK) back();
      // The taps above only start the change of screen; back() has already settled, and a second
      // call then does nothing.
      settle();
    }
    EXPECT_EQ(current() == target.get(), c.endsOnTarget);
    if (!c.endsOnTarget) {
      EXPECT_EQ(current(), home.get());
    }
    // Confirming is the one answer that clears the flag; after declining or going back it stays
    // set, so the gate will ask again.
    EXPECT_EQ(velmarch_GameShell::isFlagSet(velmarch_GameShell::AGE_CHECK_PENDING), c.flagAfter);
    if (c.endsOnTarget) {
      // Back from the target goes where back from the gate would have gone.
      back();
      EXPECT_EQ(current(), home.get());
    }
  }
}

TEST_F(AgeGateTest, ADeclinedGateAsksAgainForTheNextTarget) {
  velmarch_GameShell::flags = velmarch_GameShell::AGE_CHECK_PENDING;
  kivo_Activity__ref first = new Target(), second = new Target();
  velmarch_GameShell::openAgeGate(first.get());
  settle();
  social_AgeGate* gate = social_AgeGate::getInstance();
  tap(find(shown(gate), social_AgeGate::KIND_DECLINE));
  settle();
  velmarch_GameShell::openAgeGate(second.get());
  settle();
  // The same gate object is expected for the second target, so it must have let go of the first
  // one.
  ASSERT_EQ(current(), gate);
  tap(find(shown(gate), social_AgeGate::KIND_CONFIRM));
  settle();
  EXPECT_EQ(current(), second.get());
  // Back from the second target leads home, neither to the gate nor to the target that was
  // declined.
  EXPECT_EQ(second->backActivity, home);
}

class EnterNameTest : public SocialFixture {
 protected:
  // Notes each dialog event as it arrives. The four lists grow together, so one index describes
  // one event; -1 and "<null>" stand in for a source that is no dialog and for data that is no
  // string.
  struct Heard : kivo_Base {
    void handleEvent(int32_t code, lang_Object* source, lang_Object* data) override {
      auto* dialog = dynamic_cast<kivo_Dialog*>(source);
      codes.push_back(code);
      results.push_back(dialog ? dialog->getResult() : -1);
      auto* text = dynamic_cast<lang_String*>(data);
      values.push_back(text ? text->toUtf8() : "<null>");
      // Has to be read during the event: once the screen has closed, the order of answer and
      // closing can no longer be told.
      stillCurrent.push_back(kivo_Application::instance->activity.get() == screen);
    }
    // Not owned; the fixture's pushed list keeps the screen alive until teardown.
    kivo_Activity* screen = nullptr;
    std::vector<int32_t> codes, results;
    std::vector<std::string> values;
    std::vector<bool> stillCurrent;
  };

  // Listens before the screen is pushed, so no event is missed, and starts a fresh recorder each
  // time, so counts begin at zero for every entry opened.
  social_EnterName__ref open(const char* initial, int32_t maxLength) {
    social_EnterName__ref e = new social_EnterName(S("Your name"), S("As the others see it."), initial ? S(initial) : nullptr, maxLength);
    heard = new Heard();
    heard->screen = e.get();
    e->getDialog()->addListener(heard.get());
    push(e.get());
    return e;
  }
  // Sends one key press per UTF-16 unit, with the unit combined into the CHARACTER code; control
  // characters such as \r and \b travel the same way.
  void type(const std::u16string& keys) {
    for (char16_t k : keys) app->keyPressed(kivo_Activity::CHARACTER | k);
  }

  Ref<Heard> heard;
};

TEST_F(EnterNameTest, EveryWayOutAnswersOnceBeforeTheScreenCloses) {
  enum Action { OK_BUTTON, ENTER, CANCEL_BUTTON, BACK_KEY };
  struct Case {
    Action action;
    int32_t code, result;
    const char* value;
  };
  const Case cases[] = {
      {OK_BUTTON, 0, kivo_Dialog::RESULT_ACCEPTED, "Ann"},
      {ENTER, 0, kivo_Dialog::RESULT_ACCEPTED, "Ann"},
      {CANCEL_BUTTON, 1, kivo_Dialog::RESULT_CANCELLED, "<null>"},
      {BACK_KEY, 1, kivo_Dialog::RESULT_CANCELLED, "<null>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    app->setCurrentActivity(home.get());
    social_EnterName__ref e = open("Ann", 16);
    ASSERT_EQ(current(), e.get());
    switch (c.action) {
      case OK_BUTTON:
        tap(find(shown(e.get()), social_EnterName::OK));
        tap(find(shown(e.get()), social_EnterName::OK));  // a second tap in the same frame
        break;
      case ENTER: type(u"\r"); break;
      case CANCEL_BUTTON: tap(find(shown(e.get()), social_EnterName::CANCEL)); break;
      case BACK_KEY: app->keyReleased(kivo_Activity::KEY_BACK); break;
    }
    // Checked before settle() runs any frame, so the answer must come during the input itself, and
    // the double tap on OK must still count as one.
    ASSERT_EQ(heard->codes.size(), 1u);
    EXPECT_EQ(heard->codes[0], c.code);
    EXPECT_EQ(heard->results[0], c.result);
    EXPECT_EQ(heard->values[0], c.value);
    EXPECT_TRUE(heard->stillCurrent[0]);
    EXPECT_EQ(e->getDialog()->getResult(), c.result);
    settle();
    EXPECT_EQ(current(), home.get());
  }
}

TEST_F(EnterNameTest, KeySequencesMakeTheNameSent) {
  struct Case {
    const char* initial;
    int32_t maxLength;
    std::u16string keys;
    const char* sent;
  };
  // In row two *, < and > are dropped, leaving Ann. In row five \b turns Old into Ol and x makes
  // Olx. In the last row 16 characters already exceed the maximum of 4, so the ! is refused but
  // nothing is cut.
  const Case cases[] = {
      {nullptr, 16, u"Ann Lee", "Ann Lee"},
      {nullptr, 16, u"A*n<n>", "Ann"},                 // characters the editor refuses
      {nullptr, 4, u"Abcdef", "Abcd"},                 // the maximum length
      {nullptr, 16, u"\b\bZ", "Z"},                    // backspace at the start
      {"Old", 16, u"\bx", "Olx"},                      // the caret starts at the end
      {"Too long already", 4, u"!", "Too long already"},  // the initial text is kept whole
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    app->setCurrentActivity(home.get());
    open(c.initial, c.maxLength);
    type(c.keys);
    EXPECT_TRUE(heard->codes.empty()) << "typing answers nothing";
    type(u"\r");
    ASSERT_EQ(heard->values.size(), 1u);
    EXPECT_EQ(heard->values[0], c.sent);
    settle();
  }
}

TEST_F(EnterNameTest, TheKeyboardShowsOnEveryEntryAndHidesOnEveryExit) {
  // One object is pushed twice, since the test is about reopening; its second and third arguments,
  // the message and the initial text, are null here.
  social_EnterName__ref e = new social_EnterName(S("Name"), nullptr, nullptr, 8);
  for (int round = 1; round <= 2; ++round) {
    push(e.get());
    EXPECT_EQ(kvplat_keyboard_show_count(), round);
    // The counts add up over the rounds: in round 2 there have been two shows but one hide until
    // back() makes it two.
    EXPECT_EQ(kvplat_keyboard_hide_count(), round - 1);
    EXPECT_TRUE(kvplat_keyboard_visible());
    app->keyPressed(kivo_Activity::CHARACTER | u'x');
    // In round 2 text kept from round 1 would read "xx".
    EXPECT_EQ(e->getEditor()->getText()->toUtf8(), "x") << "a closed entry opens again as new";
    back();
    EXPECT_EQ(kvplat_keyboard_hide_count(), round);
    EXPECT_FALSE(kvplat_keyboard_visible());
  }
}

}  // namespace
