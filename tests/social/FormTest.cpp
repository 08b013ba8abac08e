// Form fields on their own, and the profile screen against the stand-in web service.

#include <gtest/gtest.h>

#include <algorithm>

#include "SocialFixture.h"
#include "social/EnterName.h"
#include "social/FacebookMenu.h"
#include "social/Gallery.h"
#include "social/TextField.h"

namespace {

using kv_test::SocialFixture;

struct Recorder : kivo_Base {
  void handleEvent(int32_t code, lang_Object*, lang_Object* data) override {
    heard.push_back(std::to_string(code) + ":" + (data ? data->toString()->toUtf8() : "null"));
  }
  std::vector<std::string> heard;
};


class TextFieldTest : public SocialFixture {
 protected:
  // A field "Name" showing "Ann", built into a fresh container, heard by `recorder`.
  social_TextField__ref make(bool editable, const char* value, const char* editText) {
    social_TextField__ref f = new social_TextField();
    f->setKind(1);
    f->setEditable(editable);
    f->setLabel(S("Name"));
    f->setValue(value ? S(value) : nullptr);
    f->setMaxLength(20);
    f->setEditText(editText ? S(editText) : nullptr);
    f->addListener(recorder.get());
    container = new kivo_ui_Composite();
    container->setBounds(0, 0, WIDTH, 200);
    f->attach(home.get(), container.get());
    container->layout();
    return f;
  }
  kivo_ui_Widget* row() { return container->childAt(0); }
  // The current name entry (kept, so that the test lets its widgets go).
  social_EnterName* editor() {
    auto* e = dynamic_cast<social_EnterName*>(current());
    if (e) pushed.push_back(e);
    return e;
  }

  Ref<Recorder> recorder = new Recorder();
  kivo_ui_Composite__ref container;
};

TEST_F(TextFieldTest, TapsAndEditorAnswersFireOnlyWhatTheyShould) {
  enum Action { TAP, CONFIRM_SAME, CONFIRM_CHANGED, CANCEL };
  struct Case {
    const char* what;
    bool editable;
    const char* editText;
    Action action;
    std::vector<std::string> heard;
    bool editorOpened;
  };
  const Case cases[] = {
      {"a read-only tap", false, "Ann", TAP, {"1:Ann"}, false},
      {"an editable tap", true, "Ann", TAP, {"1:Ann"}, true},
      {"confirm unchanged", true, "Ann", CONFIRM_SAME, {"1:Ann"}, true},
      {"confirm changed", true, "Ann", CONFIRM_CHANGED, {"1:Ann", "2:Bob"}, true},
      {"cancel", true, "Ann", CANCEL, {"1:Ann"}, true},
      // Without an edit text the editor opens empty; confirming that is a change.
      {"confirm with no edit text", true, nullptr, CONFIRM_SAME, {"1:Ann", "2:"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app->setCurrentActivity(home.get());
    recorder->heard.clear();
    social_TextField__ref f = make(c.editable, "Ann", c.editText);
    tap(row());
    settle();
    EXPECT_EQ(editor() != nullptr, c.editorOpened);
    if (editor()) {
      EXPECT_EQ(editor()->title->toUtf8(), "Name");
      EXPECT_EQ(editor()->maxLength, 20);
      if (c.action == CONFIRM_CHANGED) editor()->getEditor()->setText(S("Bob"));
      tap(find(shown(editor()), c.action == CANCEL ? social_EnterName::CANCEL : social_EnterName::OK));
      settle();
      EXPECT_EQ(current(), home.get()) << "the editor returns to the owner";
    }
    EXPECT_EQ(recorder->heard, c.heard);
    // The field never changes its own value.
    EXPECT_EQ(f->getValue()->toUtf8(), "Ann");
    EXPECT_EQ(f->valueWidget->getText()->toUtf8(), "Ann");
  }
}

TEST_F(TextFieldTest, OnlyTheLatestEditorsAnswerCounts) {
  social_TextField__ref f = make(true, "Ann", "Ann");
  tap(row());
  settle();
  editor();
  kivo_Dialog__ref first = f->editorDialog;
  tap(row());
  settle();
  editor();
  ASSERT_NE(f->editorDialog, first);
  first->setResult(kivo_Dialog::RESULT_ACCEPTED, S("Old"));
  first->fireEvent(social_EnterName::EVENT_ACCEPTED, S("Old").get());
  EXPECT_EQ(recorder->heard, (std::vector<std::string>{"1:Ann", "1:Ann"}));
  // Back cancels the latest, which lets the field go.
  back();
  EXPECT_EQ(f->editorDialog, nullptr);
  EXPECT_EQ(recorder->heard.size(), 2u);
}

TEST_F(TextFieldTest, EveryClosedEditorIsLetGo) {
  // Each edit opens a new entry; however it closes, nothing but this test may hold it after.
  enum Way { CONFIRM, CANCEL, BACK };
  social_TextField__ref f = make(true, "Ann", "Ann");
  for (Way way : {CONFIRM, CANCEL, BACK, CONFIRM}) {
    SCOPED_TRACE(way);
    tap(row());
    settle();
    social_EnterName__ref e = dynamic_cast<social_EnterName*>(current());
    ASSERT_NE(e, nullptr);
    if (way == BACK) {
      back();
    } else {
      tap(find(shown(e.get()), way == CANCEL ? social_EnterName::CANCEL : social_EnterName::OK));
      settle();
    }
    ASSERT_EQ(current(), home.get());
    EXPECT_EQ(shown(e.get()), nullptr);
    EXPECT_EQ(e->referenceCount(), 1);
  }
}

TEST_F(TextFieldTest, ValuesBeforeAndAfterTheRowIsBuilt) {
  // Stored before the build, shown by it.
  social_TextField__ref f = new social_TextField();
  f->setLabel(S("Name"));
  f->setValue(S("Early"));
  EXPECT_EQ(f->valueWidget, nullptr);
  kivo_ui_Composite__ref box = new kivo_ui_Composite();
  f->attach(home.get(), box.get());
  EXPECT_EQ(texts(box.get()), (std::vector<std::string>{"Name", "Early"}));
  // An equal text leaves the widget's text as it is; another replaces it.
  lang_String__ref before = f->valueWidget->getText();
  f->setValue(S("Early"));
  EXPECT_EQ(f->valueWidget->getText().get(), before.get());
  f->setValue(S("Later"));
  EXPECT_EQ(f->valueWidget->getText()->toUtf8(), "Later");
  // Null shows the placeholder rather than nothing.
  f->setValue(nullptr);
  EXPECT_EQ(f->valueWidget->getText()->toUtf8(), social_TextField::PLACEHOLDER->toUtf8());

  // Built without a value: the placeholder, which the tap then carries.
  social_TextField__ref empty = make(false, nullptr, nullptr);
  EXPECT_EQ(texts(container.get())[1], social_TextField::PLACEHOLDER->toUtf8());
  tap(row());
  EXPECT_EQ(recorder->heard, (std::vector<std::string>{"1:" + social_TextField::PLACEHOLDER->toUtf8()}));
}

class ProfileTest : public SocialFixture {
 protected:
  void SetUp() override {
    SocialFixture::SetUp();
    if (HasFatalFailure()) return;
    startService();
  }
  social_Profile* profile() { return social_Profile::getInstance(); }
  std::string waiting() {
    std::string t = busyText(profile());
    return t.substr(0, t.find('|')).substr(0, t.find('\n'));
  }
  std::string shownName() { return profile()->nameField->valueWidget->getText()->toUtf8(); }
  std::string shownDetail() { return profile()->detailField->valueWidget->getText()->toUtf8(); }
  // Taps the name row, enters the text in the editor and confirms it; back at the profile.
  void rename(const char* name) {
    tap(profile()->nameField->valueWidget->getParent());
    settle();
    auto* editor = dynamic_cast<social_EnterName*>(current());
    ASSERT_NE(editor, nullptr);
    pushed.push_back(editor);
    EXPECT_EQ(editor->getEditor()->getText()->toUtf8(), shownName()) << "the editor opens on the shown name";
    editor->getEditor()->setText(S(name));
    tap(find(shown(editor), social_EnterName::OK));
    settle();
    ASSERT_EQ(current(), profile());
  }
  bool waitOutcome() { return until([&] { return !busyBlocks(profile()); }); }
};

TEST_F(ProfileTest, SignedInShowsTheStoredValuesAtOnce) {
  signIn();
  push(profile());
  EXPECT_EQ(waiting(), "");
  EXPECT_EQ(shownName(), service()->getPlayerName()->toUtf8());
  EXPECT_EQ(shownDetail(), "Novice");
  EXPECT_TRUE(requests().empty());
  back();
  EXPECT_EQ(current(), home.get());
}

TEST_F(ProfileTest, SignedOutItConnectsFirstOrSaysThereIsNoNetwork) {
  // Offline: the message only, the placeholders stay, and a tap leaves.
  kvplat::netAvailableOverride(0);
  push(profile());
  EXPECT_EQ(waiting(), "No connection to the server.");
  EXPECT_FALSE(busyBlocks(profile()));
  EXPECT_EQ(shownName(), social_TextField::PLACEHOLDER->toUtf8());
  profile()->busyScreen->touchUp(10, 10);
  settle();
  EXPECT_EQ(current(), home.get());
  EXPECT_TRUE(requests().empty());
  EXPECT_FALSE(service()->hasListeners()) << "not listening once left";

  // Online: connecting, then the values the sign-in brought.
  kvplat::netAvailableOverride(1);
  push(profile());
  EXPECT_EQ(waiting(), "Connecting...");
  EXPECT_TRUE(busyBlocks(profile()));
  ASSERT_TRUE(waitOutcome());
  EXPECT_EQ(waiting(), "");
  EXPECT_EQ(requests(), std::vector<std::string>{"GET /ws/login"});
  EXPECT_EQ(shownName(), service()->getPlayerName()->toUtf8());
  EXPECT_EQ(shownDetail(), "Novice");
}

TEST_F(ProfileTest, ANewNameIsSentOnceWhenTheProfileIsBackAndShownWhenAccepted) {
  signIn();
  push(profile());
  const std::string stored = shownName();
  // The same name sends nothing.
  rename(stored.c_str());
  EXPECT_EQ(waiting(), "");
  EXPECT_EQ(profile()->pendingName, nullptr);
  // A new one is pending while the editor answers, and sent by the profile's next entry.
  rename("Zed");
  EXPECT_EQ(profile()->pendingName, nullptr) << "sent and cleared";
  EXPECT_EQ(waiting(), "Saving your name...");
  EXPECT_EQ(shownName(), stored) << "the field waits for the service";
  ASSERT_TRUE(waitOutcome());
  EXPECT_EQ(requests(), std::vector<std::string>{"POST /ws/profile"});
  EXPECT_EQ(waiting(), "");
  EXPECT_EQ(shownName(), "Zed");
  EXPECT_EQ(service()->getPlayerName()->toUtf8(), "Zed");
}

TEST_F(ProfileTest, ARefusedNameRevertsAndItsMessageOnlyHides) {
  signIn();
  push(profile());
  const std::string stored = shownName();
  server->ok(R"({"cmd": "script", "path": "/ws/profile", "status": 403, "body": "{}"})");
  rename("Bad Name");
  ASSERT_TRUE(waitOutcome());
  EXPECT_EQ(requests(), std::vector<std::string>{"POST /ws/profile"});
  EXPECT_EQ(waiting(), "That name was not accepted.");
  EXPECT_EQ(shownName(), stored);
  // Signed in: the tap hides the message and the profile stays.
  profile()->busyScreen->touchUp(10, 10);
  settle();
  EXPECT_EQ(current(), profile());
  EXPECT_EQ(waiting(), "");
}

TEST_F(ProfileTest, TheGalleryAndTheFacebookMenuAreFoundHere) {
  signIn();
  // Without a gallery in the data there is no gallery entry.
  push(profile());
  EXPECT_EQ(find(shown(profile()), social_Profile::GALLERY), nullptr);
  tap(find(shown(profile()), social_Profile::FACEBOOK));
  settle();
  EXPECT_EQ(current(), social_FacebookMenu::instance.get());
  back();
  back();
  social_Profile::instance = nullptr;
  social_Gallery::instance = new social_Gallery();
  social_Gallery* g = social_Gallery::instance.get();
  g->keys = g->links = g->captions = Array<lang_String__ref>::make(1);
  g->imageIds = Array<int32_t>::make(1);
  g->images = Array<kivo_Image__ref>::make(1);
  push(profile());
  tap(find(shown(profile()), social_Profile::GALLERY));
  settle();
  EXPECT_EQ(current(), social_Gallery::instance.get());
}

TEST_F(ProfileTest, ANamelessPlayerShowsThePlaceholder) {
  signIn();
  service()->playerName = nullptr;
  push(profile());
  EXPECT_EQ(shownName(), social_TextField::PLACEHOLDER->toUtf8());
}

// The profile is drawn on what the other social screens show (the still picture), not on the
// menus' moving background.
TEST_F(ProfileTest, ItDrawsTheStillBackgroundOfTheOtherSocialScreens) {
  signIn();
  for (velmarch_MenuActivity* screen : std::initializer_list<velmarch_MenuActivity*>{
           social_About::getInstance(), social_GlobalLeaderboard::getInstance(), profile()}) {
    SCOPED_TRACE(screen->getClass()->name());
    push(screen);
    EXPECT_FALSE(screen->useEffectBackground);
    EXPECT_NE(screen->backgroundPicture, nullptr);
    app->setCurrentActivity(home.get());
  }
}

}  // namespace
