// Word wrap, line ends, the font table and the font manager's bundles.

#include <gtest/gtest.h>

#include "framework/core/AssetDir.h"
#include "framework/core/LC.h"
#include "framework/text/Font.h"
#include "framework/text/FontManager.h"
#include "framework/text/SystemFont.h"
#include "support/Expect.h"
#include "framework/core/DatumManager.h"
#include "tools/compiler/Compiler.h"
#include "tools/compiler/StreamWriter.h"

namespace {

// Every character is 5 pixels wide; a space adds 4.
class FixedFont : public kivo_Font {
 public:
  // A pending space costs 4 and a character 5, so the expected breaks in the tests below can be
  // worked out by hand.
  FixedFont() { spaceWidth = 4; }
  int32_t getHeight() override { return 10; }
  // Ignoring the array and the offset makes a width depend on the count alone: 4 units measure 20
  // wherever they start.
  int32_t charsWidth(Array<uint16_t>*, int32_t, int32_t length) override { return 5 * length; }
  kivo_TextGeometry__ref createGeometry() override { return nullptr; }
};

lang_String__ref str(std::u16string_view s) { return lang_String::fromUtf16(s); }

struct WrapCase {
  const char* what;
  std::u16string_view text;
  int32_t maxWidth;
  std::u16string_view expected;
};

class WrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapTest, BreaksAsTheRulesSay) {
  const WrapCase& c = GetParam();
  FixedFont font;
  // The two overloads take their arguments in opposite order: width first returns a buffer, text
  // first returns a string. Each case runs through both, so they must break lines alike.
  kivo_TextBuffer__ref out = font.wrapText(c.maxWidth, str(c.text).get());
  EXPECT_EQ(out->toString()->view(), c.expected) << c.what;
  EXPECT_EQ(font.wrapText(str(c.text).get(), c.maxWidth)->view(), c.expected) << c.what;
}

// A word joins the line only if the sum stays strictly below the limit. With "it’s ok" at 30, the
// first word is 20, the space 4 and "ok" 10, which makes 34 and forces a break. Four wide
// characters at 12 split after two, since a third would reach 15. A run of blanks counts as one
// space, is kept at the start of a line and is dropped at the end of the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrapTest,
    ::testing::Values(WrapCase{"4 + 10 + 10 is not below 24", u"ab cd", 24, u"ab\ncd"},
                      WrapCase{"fits below 25", u"ab cd", 25, u"ab cd"},
                      WrapCase{"double space and tab collapse", u"ab \t cd", 25, u"ab cd"},
                      WrapCase{"line feed restarts; spaces after it lead", u"ab\n cd", 100, u"ab\n cd"},
                      WrapCase{"a long word stands alone", u"abcdefgh ij", 20, u"abcdefgh\nij"},
                      WrapCase{"first word of a line never breaks", u"abcdefgh", 10, u"abcdefgh"},
                      WrapCase{"wide characters break anywhere", u"\u4E00\u4E8C\u4E09\u56DB", 12, u"\u4E00\u4E8C\n\u4E09\u56DB"},
                      WrapCase{"word characters stay in the word", u"it\u2019s ok", 30, u"it\u2019s\nok"},
                      WrapCase{"leading and trailing spaces", u"  ab  ", 100, u" ab"},
                      WrapCase{"empty", u"", 10, u""}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The last two arguments are an offset and a count. Offset 4 with count 3 ends exactly at the
// length 7 and is accepted; 5 with 3 would end at 8 and throws, as does a negative offset.
TEST(FontTest, WrapRangeIsChecked) {
  FixedFont font;
  lang_String__ref s = str(u"abc def");
  EXPECT_EQ(font.wrapTextRange(100, s.get(), 4, 3)->toString()->view(), u"def");
  KV_EXPECT_THROW(font.wrapTextRange(100, s.get(), 5, 3), lang_IndexOutOfBoundsException);
  KV_EXPECT_THROW(font.wrapTextRange(100, s.get(), -1, 2), lang_IndexOutOfBoundsException);
}

// The line feeds sit at indexes 2 and 5. The result is the first feed at or after the start, or
// the end if there is none before it. The end is exclusive, so 3..5 yields 5 without reaching the
// feed there, and a start beyond the end, as in 5..3, yields the end.
TEST(FontTest, FindLineEnd) {
  kivo_TextBuffer__ref b = new kivo_TextBuffer(str(u"ab\ncd\n").get());
  Array<uint16_t>* chars = b->chars();
  struct {
    int32_t start, end, expected;
  } cases[] = {{0, 6, 2}, {2, 6, 2}, {3, 6, 5}, {3, 5, 5}, {4, 4, 4}, {5, 3, 3}};
  for (const auto& c : cases) {
    EXPECT_EQ(kivo_Font::findLineEnd(chars, c.start, c.end), c.expected) << c.start << ".." << c.end;
  }
}

// Ranges are an offset and a count here too: 2 and 3 measure three characters, 15 pixels. Offset 4
// with count 3 passes the end of six characters and must throw instead of measuring stale storage.
TEST(FontTest, WidthsGoThroughTheScratchBuffer) {
  FixedFont font;
  EXPECT_EQ(font.stringWidth(str(u"abcd").get()), 20);
  EXPECT_EQ(font.substringWidth(str(u"abcd").get(), 1, 2), 10);
  kivo_TextBuffer__ref b = new kivo_TextBuffer(str(u"abcdef").get());
  EXPECT_EQ(font.textBufferRangeWidth(b.get(), 2, 3), 15);
  KV_EXPECT_THROW(font.textBufferRangeWidth(b.get(), 4, 3), lang_IndexOutOfBoundsException);
  KV_EXPECT_THROW(font.substringWidth(str(u"ab").get(), 1, 2), lang_IndexOutOfBoundsException);
}

// A font table of system fonts: count, class ids, the unused short, then four bytes each.
std::vector<uint8_t> systemFontTable(const std::vector<int>& ids) {
  contentc::StreamWriter w;
  w.writeShort(static_cast<int64_t>(ids.size()));
  for (int id : ids) w.writeShort(id);
  w.writeShort(0);
  // The last byte is the font's own index, which lets a test tell apart fonts of the same class.
  // The -2 checks that the bytes are read back as signed.
  for (size_t i = 0; i < ids.size(); ++i) {
    for (int v : {1, -2, 3, static_cast<int>(i)}) w.writeByte(v);
  }
  return w.bytes();
}

class FontTableTest : public AssetDirTest {
 protected:
  // The font table and the current bundle are static, so they would leak into the next test.
  // ByIndexBeforeAnyTableThrows, for one, depends on finding no table.
  void TearDown() override {
    kivo_Font::fonts = nullptr;
    kivo_FontManager::current = nullptr;
    AssetDirTest::TearDown();
  }
};

TEST_F(FontTableTest, LoadsSystemFontsThatMeasureNothing) {
  putAsset("fonts", systemFontTable({6, 6}));
  kivo_Font::loadAll(str(u"fonts").get());
  ASSERT_EQ(kivo_Font::fonts->length, 2);
  // The bare pointer stays usable because the static font table goes on holding the font after the
  // temporary reference is gone.
  auto* f = dynamic_cast<kivo_SystemFont*>(kivo_Font::byIndex(1).get());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->value1, 1);
  EXPECT_EQ(f->value2, -2);
  EXPECT_EQ(f->value4, 1);
  EXPECT_EQ(f->getHeight(), 0);
  EXPECT_EQ(f->stringWidth(str(u"wide text\nwith lines").get()), 0);
  EXPECT_EQ(f->createGeometry(), nullptr);
  KV_EXPECT_THROW(kivo_Font::byIndex(2), lang_IndexOutOfBoundsException);
}

// Each refused table starts with a good font, so loading fails only after one entry has been read.
// The old table must survive that, which means a new one may be published only once it is
// complete. A missing asset is no error and also leaves the table as it was.
TEST_F(FontTableTest, RefusesWhatIsNoFontAndKeepsTheTable) {
  putAsset("fonts", systemFontTable({6}));
  kivo_Font::loadAll(str(u"fonts").get());
  // Holding a reference keeps the old array alive, so its address cannot be reused and equal
  // pointers do mean the same table.
  ArrayRef<kivo_Font__ref> before = kivo_Font::fonts;
  for (int id : {7, 3, 99}) {
    putAsset("fonts", systemFontTable({6, id}));
    KV_EXPECT_THROW(kivo_Font::loadAll(str(u"fonts").get()), lang_IllegalStateException);
    EXPECT_EQ(kivo_Font::fonts.get(), before.get()) << id;
  }
  kivo_Font::loadAll(str(u"missing").get());
  EXPECT_EQ(kivo_Font::fonts.get(), before.get());
}

TEST_F(FontTableTest, ByIndexBeforeAnyTableThrows) {
  KV_EXPECT_THROW(kivo_Font::byIndex(0), lang_IndexOutOfBoundsException);
}

// A font manager record: bundles of (languages, (index, id) pairs).
std::vector<uint8_t> managerRecord(const std::vector<std::pair<std::vector<std::string>, std::vector<std::pair<int, int>>>>& bundles) {
  contentc::StreamWriter w;
  w.writeShort(static_cast<int64_t>(bundles.size()));
  // The languages come before the entries, and each entry is the font's index followed by the id
  // it is looked up by. Swapping the two would still parse but map the wrong way round.
  for (const auto& [languages, entries] : bundles) {
    w.writeStringArray(languages);
    w.writeShort(static_cast<int64_t>(entries.size()));
    for (auto [index, id] : entries) {
      w.writeShort(index);
      w.writeShort(id);
    }
  }
  return w.bytes();
}

// A bundle without languages matches any language, so "de" falls to the second one. Id 1 occurs
// twice in the first bundle, and the earlier entry, font 0, wins. Id 2 under "de" gives null: the
// lookup stays in the chosen bundle and does not search the others.
TEST_F(FontTableTest, ManagerChoosesTheFirstBundleOfTheLanguage) {
  putAsset("fonts", systemFontTable({6, 6, 6}));
  kivo_Font::loadAll(str(u"fonts").get());
  // The current language is static and the fixture's TearDown does not reset it, so the test puts
  // it back itself.
  lang_String__ref saved = kivo_LC::currentLanguage;
  struct {
    const char16_t* language;
    int32_t id;
    int32_t expectedIndex;  // -1: null
  } cases[] = {{u"fr", 1, 0}, {u"fr", 2, 2}, {u"de", 1, 1}, {u"de", 2, -1}, {u"fr", 9, -1}};
  for (const auto& c : cases) {
    // The language has to be set before read, because read is what picks the current bundle. That
    // is also why each case reads a fresh manager.
    kivo_LC::currentLanguage = str(c.language);
    kivo_FontManager__ref m = new kivo_FontManager();
    m->read(readerOver(managerRecord({{{"fr", "it"}, {{0, 1}, {2, 2}, {1, 1}}}, {{}, {{1, 1}}}})).get());
    ASSERT_EQ(m->bundles->length, 2);
    kivo_Font__ref f = kivo_FontManager::getFont(c.id);
    if (c.expectedIndex < 0) {
      EXPECT_EQ(f, nullptr);
    } else {
      EXPECT_EQ(f.get(), (*kivo_Font::fonts)[c.expectedIndex].get());
    }
  }
  kivo_LC::currentLanguage = saved;
}

// With no bundle chosen, getFont answers null instead of throwing. Reading a record whose only
// bundle is for "fr" under "de" is no error either and leaves the current bundle null.
TEST_F(FontTableTest, ManagerWithoutAMatchKeepsTheCurrentBundle) {
  EXPECT_EQ(kivo_FontManager::getFont(1), nullptr);
  lang_String__ref saved = kivo_LC::currentLanguage;
  kivo_LC::currentLanguage = str(u"de");
  kivo_FontManager__ref m = new kivo_FontManager();
  m->read(readerOver(managerRecord({{{"fr"}, {{0, 1}}}})).get());
  EXPECT_EQ(kivo_FontManager::current, nullptr);
  kivo_LC::currentLanguage = saved;
}

// read accepts index 5 although the table has one font; the index is checked only when getFont
// uses it. The bundle names no language, so it is chosen whatever the current one is.
TEST_F(FontTableTest, BundleIndexOutsideTheTableThrows) {
  putAsset("fonts", systemFontTable({6}));
  kivo_Font::loadAll(str(u"fonts").get());
  kivo_FontManager__ref m = new kivo_FontManager();
  m->read(readerOver(managerRecord({{{}, {{5, 1}}}})).get());
  KV_EXPECT_THROW(kivo_FontManager::getFont(1), lang_IndexOutOfBoundsException);
}

// Parsing and compiling add to the same error list, and a failed compile returns an empty
// optional. The datum text is placed in a pack of two in-memory files.
std::optional<contentc::Output> compileDatums(const std::string& datums, std::vector<std::string>& errors) {
  contentc::Content content = contentc::parseContent({{"pack.yaml", "resource_table: resources\n"}, {"datums/a.yaml", datums}}, errors);
  return contentc::compile(content, contentc::Schema::standard(), errors);
}

// In the source a font entry maps id to index, so "4: 1" means id 4 is font 1. The second bundle
// is expected to be current, which requires that the current language is not "fr" when the datums
// load.
TEST_F(FontTableTest, CompiledManagerReadsBackThroughTheFactory) {
  std::vector<std::string> errors;
  auto out = compileDatums(
      "m: {class: FontManager, bundles: [{languages: [fr], fonts: {3: 1}}, {fonts: {3: 0, 4: 1}}]}\n", errors);
  ASSERT_TRUE(out) << (errors.empty() ? "" : errors.front());
  putAsset("resources", out->assets.front().second);
  putAsset("fonts", systemFontTable({6, 6}));
  kivo_Font::loadAll(str(u"fonts").get());
  kivo_DatumManager::load(str(u"resources").get());
  auto* m = dynamic_cast<kivo_FontManager*>(kivo_Datum::get(0).get());
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->bundles->length, 2);
  EXPECT_EQ((*m->bundles)[0]->languages->length, 1);
  EXPECT_EQ(kivo_FontManager::current.get(), (*m->bundles)[1].get());
  EXPECT_EQ(kivo_FontManager::getFont(4).get(), (*kivo_Font::fonts)[1].get());
  // The datum table is static as well and is cleared here by hand. This comes last because m is a
  // bare pointer to a datum from it.
  kivo_Datum::table = nullptr;
}

// A bundle without languages matches everything, so one placed before another makes the later one
// unreachable and the compiler refuses it. The messages are matched as fragments of the first
// error only.
TEST(FontManagerSchemaTest, RefusesBundlesNeverChosen) {
  struct {
    const char* source;
    const char* message;
  } cases[] = {
      {"m: {class: FontManager, bundles: [{fonts: {1: 0}}, {languages: [fr], fonts: {1: 0}}]}\n", "never chosen"},
      {"m: {class: FontManager, bundles: []}\n", "at least one bundle"},
      {"m: {class: FontManager, bundles: [{fonts: {1: -1}}]}\n", "font index"},
      {"m: {class: FontManager, bundles: [{fonts: {1: 0}}], extra: 1}\n", "unknown field"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> errors;
    EXPECT_FALSE(compileDatums(c.source, errors)) << c.source;
    // This has to stop the test, since front() on an empty vector is undefined.
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().find(c.message), std::string::npos) << errors.front();
  }
}

}  // namespace
