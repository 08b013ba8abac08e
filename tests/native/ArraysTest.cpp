/*
 * Checks the native array copies on primitive and reference arrays, above all when source and
 * destination are the same array. Arguments run source, source index, destination, destination
 * index, count. For references the tests also follow the reference counts, since each slot owns
 * one count.
 */
#include "native/Arrays.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/Expect.h"

namespace {

// Copies the elements into a vector for comparison. The array must not be null.
template <class T>
std::vector<T> values(const ArrayRef<T>& a) {
  return {a->begin(), a->end()};
}

TEST(ArrayCopies, PrimitiveCopiesMoveOverlappingRanges) {
  ArrayRef<int8_t> b = Array<int8_t>::of({1, 2, 3, 4, 5});
  // Source and destination overlap by three elements. A plain forward loop would read slots it had
  // just overwritten and give 1,1,1,1,1.
  native_array_copy_bytes(b.get(), 0, b.get(), 1, 4);
  EXPECT_EQ(values(b), (std::vector<int8_t>{1, 1, 2, 3, 4}));
  // The opposite direction: 2,3,4 move to the front, and the last two slots keep 3 and 4.
  native_array_copy_bytes(b.get(), 2, b.get(), 0, 3);
  EXPECT_EQ(values(b), (std::vector<int8_t>{2, 3, 4, 3, 4}));

  ArrayRef<int16_t> s = Array<int16_t>::of({-1, 2, 3});
  ArrayRef<int16_t> s2 = Array<int16_t>::make(4);
  native_array_copy_shorts(s.get(), 0, s2.get(), 1, 3);
  EXPECT_EQ(values(s2), (std::vector<int16_t>{0, -1, 2, 3}));

  ArrayRef<uint16_t> c = Array<uint16_t>::of({0xFFFF, 'a', 'b'});
  native_array_copy_chars(c.get(), 1, c.get(), 0, 2);
  EXPECT_EQ(values(c), (std::vector<uint16_t>{'a', 'b', 'b'}));

  ArrayRef<int32_t> i = Array<int32_t>::of({INT32_MIN, 7, 8, 9});
  native_array_copy_ints(i.get(), 0, i.get(), 2, 2);
  EXPECT_EQ(values(i), (std::vector<int32_t>{INT32_MIN, 7, INT32_MIN, 7}));
  // A count of 0 changes nothing.
  native_array_copy_ints(i.get(), 0, i.get(), 1, 0);
  EXPECT_EQ(values(i), (std::vector<int32_t>{INT32_MIN, 7, INT32_MIN, 7}));
}

TEST(ArrayCopies, RefCopiesShiftAndBalanceCounts) {
  lang_String__ref a = S("a"), b = S("b"), c = S("c"), d = S("d");
  ArrayRef<lang_String__ref> arr = Array<lang_String__ref>::of({a, b, c, d});
  // a, b, c, d become a, a, b, c: one slot more holds a, and d loses its slot.
  native_array_copy_refs(arr.get(), 0, arr.get(), 1, 3);
  EXPECT_EQ((*arr)[0], a);
  EXPECT_EQ((*arr)[1], a);
  EXPECT_EQ((*arr)[2], b);
  EXPECT_EQ((*arr)[3], c);
  EXPECT_EQ(a->referenceCount(), 3);  // ours and two slots
  EXPECT_EQ(d->referenceCount(), 1);  // overwritten slot released it

  native_array_copy_refs(arr.get(), 1, arr.get(), 0, 3);  // towards lower indices
  EXPECT_EQ((*arr)[0], a);
  EXPECT_EQ((*arr)[1], b);
  EXPECT_EQ((*arr)[2], c);
  EXPECT_EQ((*arr)[3], c);

  ArrayRef<lang_String__ref> other = Array<lang_String__ref>::make(2);
  native_array_copy_refs(arr.get(), 2, other.get(), 0, 2);
  // The local variable, two slots in arr and two in other make five.
  EXPECT_EQ(c->referenceCount(), 5);
  arr = nullptr;
  other = nullptr;
  // With both arrays gone, only the local variables still hold the strings. A higher count would
  // mean a leaked reference, a lower one a release too many.
  for (auto* s : {&a, &b, &c, &d}) EXPECT_EQ((*s)->referenceCount(), 1);
}

}  // namespace
