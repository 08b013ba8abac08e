/*
 * Checks the list's growth, clearing and bounds, reading the backing array's length directly
 * because it differs from size().
 */
#include <gtest/gtest.h>

#include "framework/util/ObjectList.h"
#include "support/Expect.h"

namespace {

TEST(ObjectListTest, GrowthRule) {
  kivo_util_ObjectList__ref list = new kivo_util_ObjectList();
  EXPECT_EQ(list->elements->length, 16);
  for (int i = 0; i < 15; ++i) list->add(lang_Integer::valueOf(i).get());
  EXPECT_EQ(list->elements->length, 16) << "the first 15 adds keep the storage";
  // The 16th add grows the storage while one slot is still free, from 16 to 34 (2 * 16 + 2).
  list->add(lang_Integer::valueOf(15).get());
  EXPECT_EQ(list->elements->length, 34);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(kv_cast<lang_Integer>(list->get(i))->intValue(), i);
}

TEST(ObjectListTest, ClearReleasesAndKeepsCapacity) {
  kivo_util_ObjectList__ref list = new kivo_util_ObjectList();
  list->clear();
  EXPECT_EQ(list->size(), 0);
  lang_Object__ref o = new lang_Object();
  for (int i = 0; i < 20; ++i) list->add(o.get());
  // 20 stored references plus the local o; clear() must drop those 20 although it keeps the array.
  EXPECT_EQ(o->referenceCount(), 21);
  const int32_t length = list->elements->length;
  list->clear();
  EXPECT_EQ(list->size(), 0);
  EXPECT_EQ(list->elements->length, length);
  EXPECT_EQ(o->referenceCount(), 1);
  list->add(nullptr);  // null is an element like any other
  EXPECT_EQ(list->size(), 1);
  EXPECT_EQ(list->get(0), nullptr);
}

TEST(ObjectListTest, OutOfRangeGetThrows) {
  kivo_util_ObjectList__ref list = new kivo_util_ObjectList();
  list->add(S("x").get());
  // With one element, index 1 lies inside the 16 slots but past the size, so the size must set the
  // bound.
  for (int32_t i : {-1, 1, 16, INT32_MIN}) {
    KV_EXPECT_THROW(list->get(i), lang_IndexOutOfBoundsException);
  }
}

}  // namespace
