#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "framework/util/ObjectMap.h"
#include "support/Expect.h"

namespace {

// A key whose hash is chosen by the test, to force collisions and check the slot order.
struct Key : lang_Object {
  explicit Key(int32_t h) : h(h) {}
  int32_t hashCode() override { return h; }
  int32_t h;
};

TEST(ObjectMapTest, SizesAndGrowth) {
  struct Case {
    int32_t capacity;
    int32_t tableSize, step, threshold;
  };
  const Case cases[] = {
      {16, 31, 15, 9},
      {0, 31, 15, 9},
      {200, 61, 30, 18},   // 60 made odd
      {1000, 301, 150, 90},
  };
  for (const Case& c : cases) {
    kivo_util_ObjectMap__ref m = new kivo_util_ObjectMap(c.capacity);
    EXPECT_EQ(m->tableSize, c.tableSize) << c.capacity;
    EXPECT_EQ(m->step, c.step) << c.capacity;
    EXPECT_EQ(m->threshold, c.threshold) << c.capacity;
  }
  kivo_util_ObjectMap__ref m = new kivo_util_ObjectMap(16);
  for (int i = 0; i < 9; ++i) m->put(lang_String::valueOf(i).get(), lang_Integer::valueOf(i).get());
  EXPECT_EQ(m->tableSize, 31);
  m->put(S("tenth").get(), nullptr);
  EXPECT_EQ(m->tableSize, 63);
  EXPECT_EQ(m->threshold, 18);
  EXPECT_EQ(m->step, 31);
  EXPECT_EQ(m->size(), 10);
}

TEST(ObjectMapTest, PutReplacesEqualKeys) {
  kivo_util_ObjectMap__ref m = new kivo_util_ObjectMap();
  EXPECT_EQ(m->put(S("k").get(), S("one").get()), nullptr);
  // A different string object with the same text is the same key.
  lang_Object__ref old = m->put(S("k").get(), S("two").get());
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(kv_cast<lang_String>(old)->toUtf8(), "one");
  EXPECT_EQ(m->size(), 1);
  EXPECT_EQ(kv_cast<lang_String>(m->get(S("k").get()))->toUtf8(), "two");
  EXPECT_EQ(m->get(S("absent").get()), nullptr);
  EXPECT_EQ(m->get(nullptr), nullptr);
  KV_EXPECT_THROW(m->put(nullptr, S("v").get()), lang_IllegalArgumentException);
}

TEST(ObjectMapTest, ManyKeysSurviveGrowth) {
  kivo_util_ObjectMap__ref m = new kivo_util_ObjectMap();
  for (int i = 0; i < 1000; ++i) m->put(lang_String::valueOf(i * 7919).get(), lang_Integer::valueOf(i).get());
  EXPECT_EQ(m->size(), 1000);
  EXPECT_GE(m->threshold, 1000);
  EXPECT_EQ(m->tableSize % 2, 1);
  for (int i = 0; i < 1000; ++i) {
    auto v = kv_cast<lang_Integer>(m->get(lang_String::valueOf(i * 7919).get()));
    ASSERT_NE(v, nullptr) << i;
    EXPECT_EQ(v->intValue(), i);
  }
}

TEST(ObjectMapTest, CollisionsProbeAndKeysComeInSlotOrder) {
  kivo_util_ObjectMap__ref m = new kivo_util_ObjectMap();  // 31 slots, step 15
  // Hashes 5, 36 and 67 all start at slot 5; they land at 5, 20 and 4 (5 + 30 - 31).
  Ref<Key> a = new Key(5), b = new Key(36), c = new Key(67), d = new Key(-1);  // -1 & 0x7FFFFFFF
  m->put(c.get(), S("c").get());
  m->put(a.get(), S("a").get());
  m->put(b.get(), S("b").get());
  m->put(d.get(), S("d").get());
  EXPECT_EQ(kv_cast<lang_String>(m->get(b.get()))->toUtf8(), "b");
  ArrayRef<lang_Object__ref> keys = m->keys();
  ASSERT_EQ(keys->length, 4);
  // c took slot 5 first, a slot 20, b slot 4; d: 0x7FFFFFFF % 31 = 1.
  EXPECT_EQ((*keys)[0].get(), d.get());
  EXPECT_EQ((*keys)[1].get(), b.get());
  EXPECT_EQ((*keys)[2].get(), c.get());
  EXPECT_EQ((*keys)[3].get(), a.get());
}

TEST(ObjectMapTest, GrowthMovesEntriesInTheOldSlotOrder) {
  kivo_util_ObjectMap__ref m = new kivo_util_ObjectMap();
  // In 31 slots a (68) sits at 6 and b (5) at 5; in 63 both start at 5, and b, first in the old
  // slot order, keeps it while a goes on to 36, though a was put first.
  Ref<Key> a = new Key(68), b = new Key(5);
  m->put(a.get(), S("a").get());
  m->put(b.get(), S("b").get());
  std::vector<Ref<Key>> fillers;
  for (int32_t h = 100; h < 108; ++h) {
    fillers.push_back(new Key(h));  // 37..44 once grown
    m->put(fillers.back().get(), nullptr);
  }
  ASSERT_EQ(m->tableSize, 63);
  ArrayRef<lang_Object__ref> keys = m->keys();
  ASSERT_EQ(keys->length, 10);
  EXPECT_EQ((*keys)[0].get(), b.get());
  EXPECT_EQ((*keys)[1].get(), a.get());
  for (int i = 0; i < 8; ++i) EXPECT_EQ((*keys)[2 + i].get(), fillers[static_cast<size_t>(i)].get());
  EXPECT_EQ(kv_cast<lang_String>(m->get(a.get()))->toUtf8(), "a");
  EXPECT_TRUE(m->containsKey(fillers[7].get()));
}

TEST(ObjectMapTest, ClearEmptiesAndReleases) {
  kivo_util_ObjectMap__ref m = new kivo_util_ObjectMap();
  lang_Object__ref v = new lang_Object();
  for (int i = 0; i < 50; ++i) m->put(lang_String::valueOf(i).get(), v.get());
  m->clear();
  EXPECT_EQ(m->size(), 0);
  EXPECT_EQ(v->referenceCount(), 1);
  EXPECT_EQ(m->keys()->length, 0);
  EXPECT_EQ(m->get(S("3").get()), nullptr);
  m->put(S("3").get(), v.get());
  EXPECT_EQ(m->get(S("3").get()).get(), v.get());
}

}  // namespace
