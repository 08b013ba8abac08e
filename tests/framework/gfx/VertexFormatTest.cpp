/*
 * Checks how a vertex format lays out its bindings: each one starts where the one before it ends,
 * and the stride is the sum of their sizes, without padding for alignment. Formats of a single
 * binding share one static offset array. Bindings are compared by value and formats by identity.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/gfx/VertexFormat.h"

namespace {

ArrayRef<kivo_VertexBinding__ref> bindings(std::initializer_list<kivo_VertexBinding__ref> list) {
  return Array<kivo_VertexBinding__ref>::of(list);
}

TEST(VertexFormatTest, StrideAndOffsetsArePackedInBindingOrder) {
  struct Case {
    const char* name;
    std::vector<kivo_VertexBinding__ref> list;
    int32_t stride;
    std::vector<int32_t> offsets;
  };
  // X types take four bytes per component, so P3X N3X C4X T2X is 12 + 12 + 16 + 8 = 48, while C4UB
  // takes one byte each. In the last row the second argument picks the type and the third the
  // component count: 3 + 6 + 2 + 8 = 19, which leaves the short data at the odd offset 3.
  const std::vector<Case> cases = {
      {"empty", {}, 0, {}},
      {"P2X", {kivo_VertexBinding::P2X}, 8, {0}},
      {"P2X T2X", {kivo_VertexBinding::P2X, kivo_VertexBinding::T2X}, 16, {0, 8}},
      {"C4UB P2X", {kivo_VertexBinding::C4UB, kivo_VertexBinding::P2X}, 12, {0, 4}},
      {"P3X N3X C4X T2X",
       {kivo_VertexBinding::P3X, kivo_VertexBinding::N3X, kivo_VertexBinding::C4X, kivo_VertexBinding::T2X},
       48,
       {0, 12, 24, 40}},
      // Types no built-in binding uses count their natural sizes.
      {"byte short ushort float",
       {new kivo_VertexBinding(0, 0, 3), new kivo_VertexBinding(1, 2, 3), new kivo_VertexBinding(2, 3, 1),
        new kivo_VertexBinding(3, 5, 2)},
       19,
       {0, 3, 9, 11}},
  };
  for (const Case& c : cases) {
    // The constructor takes a runtime array, so the table's vector is copied over element by
    // element.
    auto a = Array<kivo_VertexBinding__ref>::make(static_cast<int32_t>(c.list.size()));
    for (size_t i = 0; i < c.list.size(); ++i) (*a)[static_cast<int32_t>(i)] = c.list[i];
    kivo_VertexFormat__ref f = new kivo_VertexFormat(a);
    EXPECT_EQ(f->getStride(), c.stride) << c.name;
    ASSERT_EQ(f->getOffsets()->length, static_cast<int32_t>(c.offsets.size())) << c.name;
    for (size_t i = 0; i < c.offsets.size(); ++i) {
      EXPECT_EQ((*f->getOffsets())[static_cast<int32_t>(i)], c.offsets[i]) << c.name << " " << i;
    }
  }
}

TEST(VertexFormatTest, BuiltInFormatsAndSharedZeroOffset) {
  EXPECT_EQ(kivo_VertexFormat::P2X->getStride(), 8);
  EXPECT_EQ(kivo_VertexFormat::P2X->getOffsets(), kivo_VertexFormat::ZERO_OFFSET);
  EXPECT_EQ(kivo_VertexFormat::P2X_T2X->getStride(), 16);
  ASSERT_EQ(kivo_VertexFormat::P2X_T2X->getOffsets()->length, 2);
  EXPECT_EQ((*kivo_VertexFormat::P2X_T2X->getOffsets())[1], 8);
  kivo_VertexFormat__ref single = new kivo_VertexFormat(bindings({kivo_VertexBinding::T2X}));
  // T2X also starts at 0 when it stands alone. Since the array is shared, writing to it would move
  // the data of each such format, hence the check below.
  EXPECT_EQ(single->getOffsets(), kivo_VertexFormat::ZERO_OFFSET);
  EXPECT_EQ((*kivo_VertexFormat::ZERO_OFFSET)[0], 0);
}

TEST(VertexFormatTest, BindingsCompareByValueFormatsByIdentity) {
  kivo_VertexBinding__ref p2x = new kivo_VertexBinding(0, 4, 2);
  EXPECT_TRUE(kivo_VertexBinding::P2X->equals(p2x.get()));
  EXPECT_FALSE(kivo_VertexBinding::P2X->equals(kivo_VertexBinding::T2X.get()));
  EXPECT_FALSE(kivo_VertexBinding::P2X->equals(nullptr));
  // An object of another class is unequal, not an error.
  EXPECT_FALSE(kivo_VertexBinding::P2X->equals(kivo_VertexFormat::P2X.get()));
  kivo_VertexFormat__ref a = new kivo_VertexFormat(bindings({kivo_VertexBinding::P2X}));
  kivo_VertexFormat__ref b = new kivo_VertexFormat(bindings({p2x}));
  // Their bindings are equal, yet a and b are separate objects and so different formats.
  EXPECT_FALSE(a->equals(b.get()));
  EXPECT_TRUE(a->equals(a.get()));
}

}  // namespace
