/*
 * Checks that the content compiler and the program's reader agree on the binary format. The
 * fixture compiles a few small sources, writes the files and the manifest to a temporary asset
 * folder, and the tests load those files with the program's own classes and compare them with the
 * manifest. The later tests do the same with the content the build made, found through
 * KV_ASSET_DIR. The loaded objects live in the static kivo_Datum::table, so a test has to drop the
 * table when it is done, before its application goes.
 */
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <set>
#include <string>
#include <vector>

#include "ProbeSchema.h"
#include "framework/assets/Assets.h"
#include "framework/core/Application.h"
#include "framework/core/AssetDir.h"
#include "framework/core/DatumManager.h"
#include "framework/core/LC.h"
#include "framework/core/Platform.h"
#include "framework/math/Curve.h"
#include "framework/text/FontManager.h"
#include "framework/util/AssetLiterals.h"
#include "game/app/Main.h"
#include "support/Expect.h"
#include "support/LoadedAssets.h"
#include "tools/compiler/Compiler.h"

namespace {

// A test class with one field of every encoding, read in its schema's order.
struct Probe : kivo_Datum {
  // The calls must follow the order and encodings of probeSchema(). A read of the wrong width
  // would shift the fields after it, which shows up as wrong values or as bytes left over at the
  // end.
  void read(kivo_Resource* r) override {
    b = r->readByte();
    ub = r->readUnsignedByte();
    s = r->readShort();
    us = r->readUnsignedShort();
    i = r->readInt();
    scale = r->readInt();
    flag = r->readBooleanByte();
    bit = r->readBoolean();
    title = r->readUTF();
    bytes = r->readByteArray();
    shorts = r->readShortArray();
    ints = r->readIntArray();
    names = r->readStringArray();
    curve = r->readReference();
    // A reference list is stored as a short count followed by that many references.
    others = Array<kivo_Datum__ref>::make(r->readShort());
    for (kivo_Datum__ref& o : *others) o = r->readReference();
  }
  // The whole numbers are kept in 32 bits whatever their stored width, so an unsigned 255 or 65535
  // stays positive and compares directly with the manifest.
  int32_t b = 0, ub = 0, s = 0, us = 0, i = 0, scale = 0;
  bool flag = false, bit = false;
  lang_String__ref title;
  ArrayRef<int8_t> bytes;
  ArrayRef<int16_t> shorts;
  ArrayRef<int32_t> ints;
  ArrayRef<lang_String__ref> names;
  kivo_Datum__ref curve;
  ArrayRef<kivo_Datum__ref> others;
};

// The game's factory, and the probe class of these tests.
struct TestApplication : velmarch_Main {
  // Other ids go on to the game's factory, so curves and fillers are made by the same code as in
  // the program.
  kivo_Datum__ref createDatum(int32_t classId) override {
    if (classId == PROBE_CLASS_ID) return new Probe();
    return velmarch_Main::createDatum(classId);
  }
};

// The values sit at the limits of their encodings, such as -128 for a byte and 65535 for an
// unsigned short. The names include an embedded NUL and a character that needs two UTF-16 units.
// `low` lists itself among its `others`, `high` leaves most fields to their defaults, and Defend
// has no French text so that the fallback to the key is tested.
const char* const SOURCES[][2] = {
    {"pack.yaml", "filler: {class: Curve, type: step, keys: [[0, 0], [1, 0]]}\n"},
    {"datums/curves.yaml",
     "fade: {class: Curve, index: 4, type: cosine, keys: [[0, 0.0, 1.0], [8, 1.0, 0.5], [20, 0.25, -2.0]]}\n"
     "flat: {class: Curve, type: step, keys: [[0, 3.5], [1, 3.5]]}\n"},
    {"datums/probes.yaml",
     "low: {class: Probe, b: -128, ub: 255, s: -32768, us: 65535, i: -2147483648, scale: -1.5, flag: true, "
     "bit: true, title: Attack, bytes: [-1, 0, 127], shorts: [-32768, 32767], ints: [2147483647], "
     "names: ['', \"nul\\0x\", \"\\u00e9t\\u00e9 \\U0001F600\"], curve: fade, others: [high, flat, low]}\n"
     "high: {class: Probe, index: 7, b: 127, s: 32767, i: 2147483647, title: Defend, curve: flat}\n"},
    {"text/keys.yaml", "[Play]\n"},
    {"text/fr.yaml", "{Attack: Attaque, Play: Jouer}\n"},
};

class RoundTripTest : public AssetDirTest {
 protected:
  void SetUp() override {
    // The base class goes first, as the compiled files are written to its dir_ below.
    AssetDirTest::SetUp();
    std::vector<contentc::SourceFile> files;
    for (const auto& f : SOURCES) files.push_back({f[0], f[1]});
    std::vector<std::string> errors;
    contentc::Content content = contentc::parseContent(files, errors);
    std::optional<contentc::Output> output = contentc::compile(content, probeSchema(), errors);
    for (const std::string& e : errors) ADD_FAILURE() << e;
    ASSERT_TRUE(output);
    ASSERT_TRUE(contentc::writeOutput(*output, dir_.string(), (dir_ / "manifest.json").string(), "", errors));
    manifest = YAML::LoadFile((dir_ / "manifest.json").string());
    // The application must exist before a test loads the table, because its createDatum() is what
    // makes the Probe objects.
    app = new TestApplication();
  }
  void TearDown() override {
    // Probes refer to each other; cut the cycles so the objects go.
    if (kivo_Datum::table) {
      // `low` holds a reference to itself, so its count would not reach zero when the table is
      // dropped. Clearing `others` has to come before that, while the objects can still be
      // reached.
      for (kivo_Datum__ref& d : *kivo_Datum::table) {
        if (Probe* p = dynamic_cast<Probe*>(d.get())) p->others = nullptr;
      }
    }
    kivo_Datum::table = nullptr;
    kivo_LC::shutdown();
    kivo_Platform::currentLanguage = nullptr;
    app = nullptr;
    AssetDirTest::TearDown();
  }

  // What the compiler says it wrote, read back from its JSON file; the tests take their expected
  // values from here.
  YAML::Node manifest;
  kivo_Application__ref app;
};

// Widens the elements to 64 bits so that bytes, shorts and ints compare with the manifest in one
// type. A null array counts as an empty one.
template <class T>
std::vector<int64_t> numbers(const ArrayRef<T>& a) {
  return a ? std::vector<int64_t>(a->begin(), a->end()) : std::vector<int64_t>{};
}

std::vector<std::string> texts(const ArrayRef<lang_String__ref>& a) {
  std::vector<std::string> out;
  for (const lang_String__ref& s : *a) out.push_back(s->toUtf8());
  return out;
}

// Finds the object by identity, not by equal content, and gives -1 when the table does not hold
// it. The manifest writes references as indices, so this turns a loaded reference back into the
// same form.
int64_t indexOf(const kivo_Datum__ref& d) {
  for (int32_t k = 0; k < kivo_Datum::table->length; ++k) {
    if ((*kivo_Datum::table)[k] == d) return k;
  }
  return -1;
}

// Every object of the loaded table holds the manifest's values, class by class.
void expectTableMatches(const YAML::Node& objects) {
  // The lengths must agree first, since the loop looks objects up by the manifest's index. A
  // failed ASSERT leaves this helper only; the calling test goes on.
  ASSERT_EQ(static_cast<int32_t>(objects.size()), kivo_Datum::table->length);
  for (const YAML::Node& o : objects) {
    const int32_t index = o["index"].as<int32_t>();
    const YAML::Node f = o["fields"];
    const std::string cls = o["class"].as<std::string>();
    // Adds the object's name to the failures below, which otherwise would not tell which of the
    // objects was wrong.
    SCOPED_TRACE(o["name"].as<std::string>());
    kivo_Datum__ref d = kivo_Datum::get(index);
    if (cls == "Curve") {
      kivo_Curve__ref c = kv_cast<kivo_Curve>(d);
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(numbers(c->keyTimes), f["keyTimes"].as<std::vector<int64_t>>());
      EXPECT_EQ(numbers(c->keyValues), f["keyValues"].as<std::vector<int64_t>>());
      EXPECT_EQ(c->channels, f["channels"].as<int32_t>());
      EXPECT_EQ(c->type, f["type"].as<int32_t>());
      // The duration comes from the manifest's `expected` part and not from `fields`, where the
      // stored values are.
      EXPECT_EQ(c->duration, o["expected"]["duration"].as<int32_t>());
    } else if (cls == "Probe") {
      Probe* p = dynamic_cast<Probe*>(d.get());
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->b, f["b"].as<int32_t>());
      EXPECT_EQ(p->ub, f["ub"].as<int32_t>());
      EXPECT_EQ(p->s, f["s"].as<int32_t>());
      EXPECT_EQ(p->us, f["us"].as<int32_t>());
      EXPECT_EQ(p->i, f["i"].as<int32_t>());
      EXPECT_EQ(p->scale, f["scale"].as<int32_t>());
      EXPECT_EQ(p->flag, f["flag"].as<bool>());
      EXPECT_EQ(p->bit, f["bit"].as<bool>());
      EXPECT_EQ(p->title->toUtf8(), f["title"].as<std::string>());
      EXPECT_EQ(numbers(p->bytes), f["bytes"].as<std::vector<int64_t>>());
      EXPECT_EQ(numbers(p->shorts), f["shorts"].as<std::vector<int64_t>>());
      EXPECT_EQ(numbers(p->ints), f["ints"].as<std::vector<int64_t>>());
      EXPECT_EQ(texts(p->names), f["names"].as<std::vector<std::string>>());
      EXPECT_EQ(indexOf(p->curve), f["curve"].as<int64_t>());
      std::vector<int64_t> others;
      for (const kivo_Datum__ref& other : *p->others) others.push_back(indexOf(other));
      EXPECT_EQ(others, f["others"].as<std::vector<int64_t>>());
    } else {
      // A class without a field comparison here yet: at least the right class at its index.
      ASSERT_NE(d, nullptr);
      std::string made = d->getClass()->name();
      // The program's class names carry a prefix, so the manifest's name is compared with the end:
      // in kivo_Curve, Curve starts at 10 - 5 = 5. The size check comes first because the unsigned
      // subtraction would wrap around for a shorter name.
      EXPECT_TRUE(made.size() >= cls.size() && made.compare(made.size() - cls.size(), cls.size(), cls) == 0)
          << made << " for " << cls;
    }
  }
}

// Reads the table twice: once by hand, to see that the reader stops exactly at the end, and once
// through load(), which fills the static table that the comparison uses.
TEST_F(RoundTripTest, TheProgramsReaderHoldsWhatTheManifestSays) {
  kivo_Resource__ref reader = kivo_Resource::load(S("resources").get());
  ASSERT_NE(reader, nullptr);
  kivo_DatumManager__ref manager = new kivo_DatumManager();
  ArrayRef<kivo_Datum__ref> direct = reader->readDatumTable(manager.get());
  EXPECT_EQ(reader->remaining(), 0);  // nothing left over, nothing missing
  // These objects are a separate copy outside the static table, so TearDown() does not reach them
  // and their cycles are cut here.
  for (kivo_Datum__ref& d : *direct) {
    if (Probe* p = dynamic_cast<Probe*>(d.get())) p->others = nullptr;
  }

  kivo_DatumManager::load(S("resources").get());
  const YAML::Node objects = manifest["objects"];
  // The highest pin is 7, so the table runs from 0 to 7.
  ASSERT_EQ(objects.size(), 8u);  // pins at 4 and 7, fillers in the gaps
  expectTableMatches(objects);
  // The values the sources spell out, as the program holds them.
  int32_t lowIndex = -1;
  // `low` has no pinned index, so its place is taken from the manifest.
  for (const YAML::Node& o : objects) {
    if (o["name"].as<std::string>() == "low") lowIndex = o["index"].as<int32_t>();
  }
  Probe* low = dynamic_cast<Probe*>(kivo_Datum::get(lowIndex).get());
  ASSERT_NE(low, nullptr);
  // Fixed-point numbers have 16 fraction bits: -1.5 * 65536 = -98304.
  EXPECT_EQ(low->scale, -98304);
  // The length 5 is given because a view built from the pointer alone would end at the NUL, after
  // three characters.
  EXPECT_EQ((*low->names)[1]->view(), std::u16string_view(u"nul\0x", 5));
  EXPECT_EQ((*low->names)[2]->view(), std::u16string_view(u"\u00e9t\u00e9 \U0001F600"));
  EXPECT_EQ(low->curve, kivo_Datum::get(4));
}

TEST_F(RoundTripTest, TheTextTablesTranslateEveryLocalisedField) {
  // The language has to be set before init(), which picks the text table by it.
  kivo_Platform::currentLanguage = S("fr");
  kivo_LC::init();
  ASSERT_TRUE(kivo_LC::currentLanguage->equalsAscii("fr"));
  const YAML::Node text = manifest["text"];
  std::vector<std::string> keys = text["keys"].as<std::vector<std::string>>();
  std::vector<std::string> fr = text["languages"]["fr"].as<std::vector<std::string>>();
  // The texts from keys.yaml come first, then the localised titles in the order of their records.
  // The position in this list pairs a key with its translation, so both tables must have the same
  // length.
  EXPECT_EQ(keys, (std::vector<std::string>{"Play", "Attack", "Defend"}));
  ASSERT_EQ(keys.size(), fr.size());
  for (const char* table : {"text.keys", "text.fr"}) {
    kivo_Resource__ref r = kivo_Resource::load(S(table).get());
    ASSERT_NE(r, nullptr) << table;
    EXPECT_EQ(r->readStringArray()->length, static_cast<int32_t>(keys.size())) << table;
    EXPECT_EQ(r->remaining(), 0) << table;
  }
  for (size_t k = 0; k < keys.size(); ++k) {
    // An empty entry in the French list means no translation, and the key itself is shown: Attack
    // becomes Attaque, Defend stays Defend.
    std::string shown = fr[k].empty() ? keys[k] : fr[k];
    EXPECT_EQ(kivo_LC::get(S(keys[k].c_str()).get())->toUtf8(), shown) << keys[k];
  }
}

// The content the build compiled from content/ loads through the program's reader as its
// manifest says, and the reader ends exactly at the end of every file.
TEST(ShippedContentTest, LoadsAsItsManifestSays) {
  setenv("KV_ASSET_DIR", KV_BINARY_DIR "/app/native/assets/", 1);
  kivo_Application__ref app = new TestApplication();
  // The sound data make their sounds from the effect list.
  kivo_util_Assets::init();
  YAML::Node manifest = YAML::LoadFile(KV_BINARY_DIR "/content/content.manifest.json");
  for (const auto& file : manifest["files"]) {
    kivo_Resource__ref r = kivo_Resource::load(S(file.first.as<std::string>().c_str()).get());
    ASSERT_NE(r, nullptr) << file.first.as<std::string>();
    // The reader's limit is the size of the loaded file, so this catches a file that differs in
    // length from the one the manifest describes.
    EXPECT_EQ(r->limit, file.second["bytes"].as<int32_t>());
  }
  kivo_Resource__ref reader = kivo_Resource::load(S(manifest["resource_table"].as<std::string>().c_str()).get());
  ASSERT_NE(reader, nullptr);
  kivo_DatumManager__ref manager = new kivo_DatumManager();
  reader->readDatumTable(manager.get());
  EXPECT_EQ(reader->remaining(), 0);
  kivo_Resource__ref keys = kivo_Resource::load(kivo_LC::KEY_TABLE.get());
  ASSERT_NE(keys, nullptr);
  EXPECT_EQ(texts(keys->readStringArray()), manifest["text"]["keys"].as<std::vector<std::string>>());
  EXPECT_EQ(keys->remaining(), 0);
  kivo_DatumManager::load(S(manifest["resource_table"].as<std::string>().c_str()).get());
  expectTableMatches(manifest["objects"]);
  // The table goes first, while the application and the assets its objects may use still exist;
  // then the assets are released and the folder setting is removed.
  kivo_Datum::table = nullptr;
  kv_test::releaseLoadedAssets();
  unsetenv("KV_ASSET_DIR");
}

// Every class the game's factory makes is read from the shipped pack at least once (the fonts'
// from the font table, the others from the resource table), so every reader runs on real data.
TEST(ShippedContentTest, HoldsEveryClassTheFactoryMakes) {
  setenv("KV_ASSET_DIR", KV_BINARY_DIR "/app/native/assets/", 1);
  kivo_Application__ref app = new velmarch_Main();
  std::set<int32_t> made;
  // Tries a range of ids wider than the set in use to learn which ones the factory knows. An id it
  // does not know shows as a null result or as an exception.
  for (int32_t id = -1; id <= 64; ++id) {
    try {
      if (app->createDatum(id)) made.insert(id);
    } catch (lang_Throwable* e) {
      // The exception is thrown as a plain pointer; putting it in a reference takes hold of the
      // object so that it is released again.
      lang_Throwable__ref refused(e);
    }
  }
  // Keeps the test from passing on an almost empty set if the factory began to refuse most ids.
  EXPECT_GE(made.size(), 20u);
  std::set<int32_t> shipped;
  const std::string fontTable(kivo_literals::FONT_TABLE.begin(), kivo_literals::FONT_TABLE.end());
  for (const std::string& table : {std::string("resources"), fontTable}) {
    kivo_Resource__ref r = kivo_Resource::load(S(table.c_str()).get());
    ASSERT_NE(r, nullptr) << table;
    // A table begins with a short count and then one class id per object, so the ids can be
    // collected without creating the objects.
    for (int32_t n = r->readShort(), i = 0; i < n; ++i) shipped.insert(r->readShort());
  }
  // The two loops together demand equal sets: no class without a shipped object, and no shipped
  // class the factory cannot make.
  for (int32_t id : made) EXPECT_TRUE(shipped.count(id)) << "no object of class " << id << " is shipped";
  for (int32_t id : shipped) EXPECT_TRUE(made.count(id)) << "class " << id << " is shipped but not made";
  unsetenv("KV_ASSET_DIR");
}

}  // namespace
