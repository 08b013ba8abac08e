/*
 * Checks array comparison, searching and index tests, then single-bit reads from an int array. The
 * cases concentrate on range ends, null arguments and which bad ranges throw instead of returning
 * a plain answer.
 */
#include <gtest/gtest.h>

#include "framework/util/ArrayUtils.h"
#include "framework/util/BitSet.h"
#include "support/Expect.h"

namespace {

TEST(ArrayUtilsTest, ByteArrayEquality) {
  ArrayRef<int8_t> a = Array<int8_t>::of({1, 2, 3});
  struct Case {
    ArrayRef<int8_t> b;
    bool equal;
  };
  const Case cases[] = {
      {a, true}, {Array<int8_t>::of({1, 2, 3}), true}, {Array<int8_t>::of({1, 2, 4}), false},
      {Array<int8_t>::of({1, 2}), false}, {nullptr, false},
  };
  // Both argument orders are tried, so null is covered on either side.
  for (const Case& c : cases) {
    EXPECT_EQ(kivo_util_ArrayUtils::equals(a.get(), c.b.get()), c.equal);
    EXPECT_EQ(kivo_util_ArrayUtils::equals(c.b.get(), a.get()), c.equal);
  }
  EXPECT_TRUE(kivo_util_ArrayUtils::equals(Array<int8_t>::make(0).get(), Array<int8_t>::make(0).get()));
  EXPECT_TRUE(kivo_util_ArrayUtils::equals(nullptr, nullptr));
}

TEST(ArrayUtilsTest, IndexOfBySameOrEqual) {
  // Slots 1 and 4 stay null, which makes the array x, null, y, x, null.
  ArrayRef<lang_String__ref> a = Array<lang_String__ref>::make(5);
  (*a)[0] = S("x");
  (*a)[2] = S("y");
  (*a)[3] = S("x");
  lang_String__ref x = S("x");
  EXPECT_EQ(kivo_util_ArrayUtils::indexOf(x.get(), a.get(), 0, 5), 0);  // equal, not the same object
  // The last two arguments are a start and a count: (1, 4) covers slots 1 to 4 and finds x at 3,
  // while (1, 2) stops at slot 2.
  EXPECT_EQ(kivo_util_ArrayUtils::indexOf(x.get(), a.get(), 1, 4), 3);
  EXPECT_EQ(kivo_util_ArrayUtils::indexOf(x.get(), a.get(), 1, 2), -1);
  EXPECT_EQ(kivo_util_ArrayUtils::indexOf(nullptr, a.get(), 0, 5), 1);  // null finds the first null
  EXPECT_EQ(kivo_util_ArrayUtils::indexOf((*a)[2].get(), a.get(), 0, 5), 2);
  EXPECT_EQ(kivo_util_ArrayUtils::indexOf(x.get(), a.get(), 0, 0), -1);
  // With a count of zero or less, even a start past the end gives -1 and no exception.
  EXPECT_EQ(kivo_util_ArrayUtils::indexOf(x.get(), a.get(), 9, -1), -1);
  EXPECT_EQ(kivo_util_ArrayUtils::indexOf<lang_String>(x.get(), nullptr, 0, 3), -1);
  // Slot 3 holds x, yet this throws: 3 + 3 passes the length 5, and the range is checked before
  // the search.
  KV_EXPECT_THROW(kivo_util_ArrayUtils::indexOf(x.get(), a.get(), 3, 3), lang_IndexOutOfBoundsException);

  EXPECT_TRUE(kivo_util_ArrayUtils::isValidIndex(a, 4));
  EXPECT_FALSE(kivo_util_ArrayUtils::isValidIndex(a, 5));
  EXPECT_FALSE(kivo_util_ArrayUtils::isValidIndex(a, -1));
  EXPECT_FALSE(kivo_util_ArrayUtils::isValidIndex(ArrayRef<int32_t>(), 0));
}

TEST(BitSetTest, LeastSignificantBitFirstAndChecked) {
  // The first word has bits 0, 2 and 31 set. Index 32 is bit 0 of the second word, and 64 is the
  // first index past both.
  ArrayRef<int32_t> bits = Array<int32_t>::of({static_cast<int32_t>(0x80000005), 1});
  const std::pair<int32_t, int32_t> cases[] = {{0, 1}, {1, 0}, {2, 1}, {31, 1}, {32, 1}, {33, 0}, {63, 0}};
  for (auto [i, bit] : cases) EXPECT_EQ(kivo_util_BitSet::get(bits.get(), i), bit) << i;
  for (int32_t i : {-1, 64, INT32_MAX, INT32_MIN}) {
    SCOPED_TRACE(i);
    KV_EXPECT_THROW(kivo_util_BitSet::get(bits.get(), i), lang_IndexOutOfBoundsException);
  }
  KV_EXPECT_THROW(kivo_util_BitSet::get(nullptr, 0), lang_IndexOutOfBoundsException);
}

}  // namespace
