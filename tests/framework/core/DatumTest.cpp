/*
 * Builds datum tables in memory or as asset files and checks how they are read back.
 * DatumTableWriter makes the bytes, and the reader or kivo_DatumManager::load turns them into Node
 * objects through the factory of TestApplication. A table that loads completely becomes the static
 * kivo_Datum::table, which the fixture clears after each test. Nodes hold counted references to
 * each other, so the tests cut the next links by hand before they let a table go.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/Application.h"
#include "framework/core/AssetDir.h"
#include "framework/core/DatumManager.h"
#include "support/Expect.h"
#include "tools/compiler/StreamWriter.h"

namespace {

constexpr int32_t NODE = 900;
constexpr int32_t BOOLEANS_PER_NODE = 20;
constexpr int32_t NOTHING = 901;  // a factory that makes nothing for this id

// A test datum: a short, a reference and twenty packed booleans. It notes what its reference
// held while it read, to show that forward targets exist but have not read yet.
struct Node : kivo_Datum {
  void read(kivo_Resource* r) override {
    value = r->readShort();
    next = r->readReference();
    // Reads through next at once, so the target must exist by now. A value of -1 found here means
    // that the target was created but its own read has not run.
    seenValue = static_cast<Node*>(next.get())->value;
    for (int i = 0; i < BOOLEANS_PER_NODE; ++i) bits.push_back(r->readBoolean());
  }
  // The two start values differ, so a seenValue of -2 (this node never read) cannot be mistaken
  // for -1 (it read, its target had not).
  int32_t value = -1;
  int32_t seenValue = -2;
  kivo_Datum__ref next;
  std::vector<bool> bits;
};
KV_REF(Node);

struct TestApplication : kivo_Application {
  kivo_Datum__ref createDatum(int32_t classId) override {
    if (classId == NODE) return new Node();
    if (classId == NOTHING) return nullptr;
    // Other ids go to the base factory, which throws lang_IllegalArgumentException for one it does
    // not know, such as the 4 used in the load test.
    return kivo_Application::createDatum(classId);
  }
};

// Two nodes pointing at each other; forty booleans, so the block is two words.
std::vector<uint8_t> twoNodes(int32_t first, int32_t second, int32_t classOfSecond = NODE) {
  contentc::DatumTableWriter t({NODE, classOfSecond});
  // Bits 31 and 32 lie on either side of the word boundary. Neither is a multiple of 3, so they
  // are set explicitly to show that reading carries on correctly from the first word into the
  // second.
  for (int i = 0; i < 2 * BOOLEANS_PER_NODE; ++i) t.writeBoolean(i % 3 == 0 || i == 31 || i == 32);
  t.fields().writeShort(first);
  // References are table indexes: node 0 points forward to 1, and node 1 points back to 0.
  t.writeReference(1);
  t.fields().writeShort(second);
  t.writeReference(0);
  return t.finish().bytes();
}

class DatumTest : public AssetDirTest {
 protected:
  void SetUp() override {
    AssetDirTest::SetUp();
    app = new TestApplication();
  }
  void TearDown() override {
    // Must come before the table is dropped. Afterwards the nodes of a cycle would keep each other
    // alive with no way left to reach them.
    cutCycles();
    kivo_Datum::table = nullptr;
    app = nullptr;
    AssetDirTest::TearDown();
  }
  // Nodes of a table refer to each other; cut the cycles so the objects go.
  static void cutCycles() {
    if (!kivo_Datum::table) return;
    for (kivo_Datum__ref& d : *kivo_Datum::table) {
      // The cast yields null for an empty slot, such as the one in the table that the load test
      // sets by hand, so that slot is skipped.
      if (Node* n = dynamic_cast<Node*>(d.get())) n->next = nullptr;
    }
  }
  kivo_Application__ref app;
};

TEST_F(DatumTest, TableCreatesAllObjectsBeforeAnyReads) {
  kivo_Resource__ref r = readerOver(twoNodes(11, 22));
  kivo_DatumManager__ref manager = new kivo_DatumManager();
  ArrayRef<kivo_Datum__ref> list = r->readDatumTable(manager.get());
  ASSERT_EQ(list->length, 2);
  EXPECT_EQ(manager->objects, list);
  Node* a = static_cast<Node*>((*list)[0].get());
  Node* b = static_cast<Node*>((*list)[1].get());
  EXPECT_EQ(a->value, 11);
  EXPECT_EQ(a->next, (*list)[1]);
  EXPECT_EQ(a->seenValue, -1);  // the forward target existed but had not read
  EXPECT_EQ(b->next, (*list)[0]);
  // Node 1 reads second, so it already finds the finished value of node 0.
  EXPECT_EQ(b->seenValue, 11);
  for (int i = 0; i < 2 * BOOLEANS_PER_NODE; ++i) {
    bool bit = (i < BOOLEANS_PER_NODE ? a : b)->bits[static_cast<size_t>(i % BOOLEANS_PER_NODE)];
    EXPECT_EQ(bit, i % 3 == 0 || i == 31 || i == 32) << i;
  }
  EXPECT_EQ(r->remaining(), 0);
  EXPECT_EQ(r->objects, nullptr);
  EXPECT_EQ(r->booleanBits, nullptr);
  a->next = nullptr;  // the two refer to each other
}

TEST_F(DatumTest, BadTablesThrowAndClearTheReadersTableState) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // One node whose reference is 5, while index 0 is the only one in its table.
  contentc::DatumTableWriter farRef({NODE});
  farRef.fields().writeShort(1);
  farRef.fields().writeShort(5);
  // One boolean written makes one word of 32 bits. Node 0 takes 20 of them, which leaves 12 for
  // node 1, so its thirteenth read fails.
  contentc::DatumTableWriter fewBits({NODE, NODE});  // 32 bits for 40 booleans
  fewBits.writeBoolean(true);
  fewBits.fields().writeShort(1);
  fewBits.writeReference(0);
  fewBits.fields().writeShort(1);
  fewBits.writeReference(0);
  const Case cases[] = {
      {"negative count", {0xFF, 0xFF}},
      {"count beyond the file", {0x7F, 0xFF, 0, 1}},
      {"reference outside the table", farRef.finish().bytes()},
      {"booleans beyond the block", fewBits.finish().bytes()},
      {"negative word count", {0, 1, 0x03, 0x84, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kivo_Resource__ref r = readerOver(c.bytes);
    kivo_DatumManager__ref manager = new kivo_DatumManager();
    KV_EXPECT_THROW(r->readDatumTable(manager.get()), lang_IndexOutOfBoundsException);
    EXPECT_EQ(r->objects, nullptr);
    EXPECT_EQ(r->booleanBits, nullptr);
    EXPECT_LE(r->position, r->limit);
    // A failed read may still have left a list in the manager, with links already set. In the
    // short boolean block both nodes refer to node 0, so node 0 even holds itself.
    if (manager->objects) {
      for (kivo_Datum__ref& d : *manager->objects) static_cast<Node*>(d.get())->next = nullptr;
    }
  }
  const std::vector<uint8_t> file = twoNodes(1, 2);
  // Tries each proper prefix, from no bytes up to one byte short. The full length is left out
  // because that table is valid.
  for (size_t cut = 0; cut < file.size(); ++cut) {
    SCOPED_TRACE(cut);
    kivo_Resource__ref r = readerOver(std::vector<uint8_t>(file.begin(), file.begin() + static_cast<long>(cut)));
    kivo_DatumManager__ref manager = new kivo_DatumManager();
    KV_EXPECT_THROW(r->readDatumTable(manager.get()), lang_IndexOutOfBoundsException);
    if (manager->objects) {
      for (kivo_Datum__ref& d : *manager->objects) static_cast<Node*>(d.get())->next = nullptr;
    }
  }
}

TEST_F(DatumTest, LoadReplacesTheTableOnlyWhenTheWholeTableIsRead) {
  KV_EXPECT_THROW(kivo_Datum::get(0), lang_IllegalStateException);
  putAsset("first", twoNodes(1, 2));
  putAsset("second", twoNodes(3, 4));
  putAsset("unknown class", twoNodes(5, 6, 4));
  std::vector<uint8_t> cut = twoNodes(7, 8);
  cut.pop_back();
  putAsset("cut", cut);

  kivo_DatumManager::load(S("first").get());
  // This counted reference keeps node 0 of the first table alive after the next load, and through
  // its next link node 1 as well.
  Node__ref kept = kv_cast<Node>(kivo_Datum::get(0));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->value, 1);
  KV_EXPECT_THROW(kivo_Datum::get(2), lang_IndexOutOfBoundsException);
  KV_EXPECT_THROW(kivo_Datum::get(-1), lang_IndexOutOfBoundsException);

  kivo_DatumManager::load(S("second").get());
  EXPECT_EQ(kv_cast<Node>(kivo_Datum::get(0))->value, 3);
  EXPECT_EQ(kept->value, 1);  // still alive while held
  EXPECT_EQ(kv_cast<Node>(kept->next)->value, 2);

  KV_EXPECT_THROW(kivo_DatumManager::load(S("unknown class").get()), lang_IllegalArgumentException);
  KV_EXPECT_THROW(kivo_DatumManager::load(S("cut").get()), lang_IndexOutOfBoundsException);
  KV_EXPECT_THROW(kivo_DatumManager::load(S("missing").get()), lang_IllegalStateException);
  KV_EXPECT_THROW(kivo_DatumManager::load(nullptr), lang_IllegalStateException);
  EXPECT_EQ(kv_cast<Node>(kivo_Datum::get(1))->value, 4);  // the second table stays
  // Every failure names the file it came from.
  for (const char* name : {"unknown class", "cut", "missing"}) {
    try {
      kivo_DatumManager::load(S(name).get());
      ADD_FAILURE() << name << " loaded";
    } catch (lang_RuntimeException* e) {
      // The exception arrives as a raw pointer to a counted object, so guard holds it while its
      // message is read.
      lang_RuntimeException__ref guard(e);
      EXPECT_NE(e->getMessage()->toUtf8().find(dir_.string() + "/" + name), std::string::npos) << e->getMessage()->toUtf8();
    }
  }

  // The assignment below drops the second table, so its cycles are cut while they can still be
  // reached.
  cutCycles();
  kivo_Datum::table = Array<kivo_Datum__ref>::make(1);
  EXPECT_EQ(kivo_Datum::get(0), nullptr);
  // The first table is long gone from kivo_Datum::table, so cutCycles cannot reach this pair and
  // its cycle is cut here.
  kept->next = nullptr;
}

TEST_F(DatumTest, AFactoryThatMakesNothingFailsTheTable) {
  kivo_Resource__ref r = readerOver(twoNodes(1, 2, NOTHING));
  kivo_DatumManager__ref manager = new kivo_DatumManager();
  KV_EXPECT_THROW(r->readDatumTable(manager.get()), lang_IllegalStateException);
  EXPECT_EQ(manager->objects, nullptr);
}

TEST_F(DatumTest, WithoutTheApplicationsFactoryItsClassesAreUnknown) {
  // Letting go of the application takes its factory out of use, so NODE is refused as an unknown
  // class.
  app = nullptr;
  kivo_Resource__ref r = readerOver(twoNodes(1, 2));
  kivo_DatumManager__ref manager = new kivo_DatumManager();
  KV_EXPECT_THROW(r->readDatumTable(manager.get()), lang_IllegalArgumentException);
  EXPECT_EQ(manager->objects, nullptr);
}

}  // namespace
