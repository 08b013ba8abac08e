/*
 * Checks what kivo_Base gives a class that overrides nothing: equality and hash by identity, plus
 * the static helpers that turn the bars of a text into line feeds.
 */
#include <gtest/gtest.h>

#include "framework/core/Base.h"
#include "support/Expect.h"

namespace {

// Adds a field but overrides neither equals nor hashCode, so the calls below reach the inherited
// versions.
struct Same : kivo_Base {
  explicit Same(int v) : value(v) {}
  int value;
};

TEST(BaseTest, EqualsIsIdentity) {
  Ref<Same> a = new Same(1);
  Ref<Same> b = new Same(1);  // equal content, other object
  EXPECT_FALSE(a->equals(nullptr));
  EXPECT_TRUE(a->equals(a.get()));
  EXPECT_FALSE(a->equals(b.get()));
  EXPECT_EQ(a->hashCode(), a->identityHash());
}

TEST(BaseTest, LocalizeTurnsBarsIntoLineFeeds) {
  struct Case {
    const char* key;
    const char* text;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"two|lines|here", "two\nlines\nhere"},
      {"|", "\n"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kivo_Base::localize(S(c.key).get())->toUtf8(), c.text) << c.key;
  }
  lang_String__ref plain = S("plain");
  EXPECT_EQ(kivo_Base::localize(plain.get()).get(), plain.get()) << "no bar: the same text";
}

TEST(BaseTest, LocalizeTextReplacesInPlace) {
  // The null entry shows that a gap in the array is passed over and stays null.
  ArrayRef<lang_String__ref> keys = Array<lang_String__ref>::of({S("a|b"), S("c"), nullptr});
  ArrayRef<lang_String__ref> out = kivo_Base::localizeText(keys);
  EXPECT_EQ(out.get(), keys.get());
  EXPECT_EQ((*keys)[0]->toUtf8(), "a\nb");
  EXPECT_EQ((*keys)[1]->toUtf8(), "c");
  EXPECT_EQ((*keys)[2], nullptr);
}

}  // namespace
