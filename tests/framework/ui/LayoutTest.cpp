// Sizing and placing children: the shared measuring and placing, and the fill, overlay, absolute
// and stack layouts.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>

#include "UiFakes.h"
#include "framework/ui/AbsoluteLayout.h"
#include "framework/ui/FillLayout.h"
#include "framework/ui/OverlayLayout.h"
#include "framework/ui/StackLayout.h"

using namespace kv_test;

namespace {

using LD = kivo_ui_LayoutData;
using Bounds = std::array<int32_t, 4>;
constexpr int32_t MAX = std::numeric_limits<int32_t>::max();
// Marks a child that must not be measured. It is the smallest int so that it can't be mistaken for
// a real offer, since offers may be negative, such as -200 below.
constexpr int32_t NO = std::numeric_limits<int32_t>::min();

// The order is x, y, width, height everywhere in these tests, and std::array supplies the
// comparison that EXPECT_EQ needs.
Bounds bounds(const kivo_ui_Widget* w) { return {w->getX(), w->getY(), w->getWidth(), w->getHeight()}; }

// A composite of `n` recording children, each with its own layout data made by `setup`.
struct Tree {
  kivo_ui_Composite__ref root = new kivo_ui_Composite();
  // Kept under their concrete type, in child order, so that a test can read a child's hints or
  // change its prefW after the tree is built.
  std::vector<RecordingWidget__ref> kids;

  // Children get FILL both ways, so a child's bounds show the cell it was given less its margins,
  // not its preferred size. `setup` may then change the data of child i.
  Tree(int n, int32_t prefW, int32_t prefH, const std::function<void(int, LD*)>& setup = nullptr) {
    for (int i = 0; i < n; ++i) {
      RecordingWidget__ref w = new RecordingWidget(prefW, prefH);
      kivo_ui_LayoutData__ref d = LD::create(LD::FILL, LD::FILL);
      if (setup) setup(i, d.get());
      w->setLayoutData(d.get());
      root->addChild(w.get());
      kids.push_back(w);
    }
  }
  std::vector<Bounds> all() const {
    std::vector<Bounds> out;
    for (auto& k : kids) out.push_back(bounds(k.get()));
    return out;
  }
};

}  // namespace

// A fixed size is capped at the available one but not raised to zero, so -5 stays -5. A percentage
// is worked out without 32-bit overflow and also capped: 300 percent of MAX gives MAX. PREFERRED
// and unknown modes give 0.
TEST(LayoutTest, ResolveSize) {
  struct {
    int32_t mode, value, available, expected;
  } cases[] = {
      {LD::FIXED, 200, 150, 150},    {LD::FIXED, 100, 150, 100},        {LD::FIXED, -5, 100, -5},
      {LD::PERCENT, 50, 150, 75},    {LD::PERCENT, 33, 100, 33},        {LD::PERCENT, 50, -30, -15},
      {LD::PERCENT, 100, MAX, MAX},  {LD::PERCENT, 50, MAX, MAX / 2},   {LD::PERCENT, 300, MAX, MAX},
      {LD::PREFERRED, 5, 100, 0},    {7, 5, 100, 0},                    {-1, 5, 100, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kivo_ui_Layout::resolveSize(c.mode, c.value, c.available), c.expected)
        << c.mode << " " << c.value << " of " << c.available;
  }
}

// The hint is the cell less margins and paddings, even where one side is already given: a width
// fixed at 150 still sees {150, 40}. Centring rounds down, so 75 in 150 starts at 37. A child
// larger than its cell keeps its size and starts at the cell's left or top edge.
TEST(LayoutTest, MeasureAndPlaceChild) {
  struct Case {
    const char* what;
    int32_t prefW, prefH;
    std::function<void(LD*)> setup;
    Bounds cell;
    Bounds expected;
    // An empty list means that measure was never called on the child.
    std::vector<std::pair<int32_t, int32_t>> hints;  // what the child was measured with
  } cases[] = {
      {"default data: preferred size, centred", 20, 10, [](LD*) {}, {0, 0, 100, 40}, {40, 15, 20, 10}, {{100, 40}}},
      {"fixed 200 in 150 takes 150", 50, 30, [](LD* d) { d->setWidth(200, LD::FIXED); }, {0, 0, 150, 40},
       {0, 5, 150, 30}, {{150, 40}}},
      {"percent 50 of 150", 50, 30, [](LD* d) { d->setWidth(50, LD::PERCENT); }, {0, 0, 150, 40}, {37, 5, 75, 30},
       {{150, 40}}},
      {"fixed 0 is measured", 60, 30, [](LD* d) { d->setWidth(0, LD::FIXED); }, {0, 0, 150, 40}, {45, 5, 60, 30},
       {{150, 40}}},
      {"both given: not measured", 60, 30,
       [](LD* d) {
         // With a size above 0 on both axes there is nothing left to ask the child, so it is
         // centred directly: (100 - 40) / 2 = 30 and (40 - 20) / 2 = 10.
         d->setWidth(40, LD::FIXED);
         d->setHeight(20, LD::FIXED);
       },
       {0, 0, 100, 40}, {30, 10, 40, 20}, {}},
      {"margins 10, fill", 5, 5,
       [](LD* d) {
         // FILL takes the cell less the margins, 100 - 20 by 40 - 20. The child is still measured,
         // although its 5 x 5 plays no part in the result.
         d->horizontalAlignment = d->verticalAlignment = LD::FILL;
         d->setMargin(10);
       },
       {0, 0, 100, 40}, {10, 10, 80, 20}, {{80, 20}}},
      {"paddings count in the measured size", 20, 10, [](LD* d) { d->setPadding(5); }, {0, 0, 100, 40},
       {35, 10, 30, 20}, {{90, 30}}},
      {"right and bottom", 20, 10,
       [](LD* d) {
         // The far edges line up: x = 100 - 20 = 80 and y = 40 - 10 = 30.
         d->horizontalAlignment = LD::RIGHT;
         d->verticalAlignment = LD::BOTTOM;
       },
       {0, 0, 100, 40}, {80, 30, 20, 10}, {{100, 40}}},
      {"wider than the cell: at its left, full width", 300, 10, [](LD*) {}, {5, 0, 100, 40}, {5, 15, 300, 10},
       {{100, 40}}},
      {"taller than the cell at the bottom: at its top, full height", 10, 60,
       [](LD* d) { d->verticalAlignment = LD::BOTTOM; }, {0, 0, 100, 40}, {45, 0, 10, 60}, {{100, 40}}},
      {"TOP across: untouched", 20, 10, [](LD* d) { d->horizontalAlignment = LD::TOP; }, {0, 0, 100, 40},
       {1, 2, 3, 4}, {{100, 40}}},
      {"LEFT down: untouched", 20, 10, [](LD* d) { d->verticalAlignment = LD::LEFT; }, {0, 0, 100, 40},
       {1, 2, 3, 4}, {{100, 40}}},
  };
  for (const auto& c : cases) {
    // A new widget for each case, so that its hints come from this one placing.
    RecordingWidget__ref w = new RecordingWidget(c.prefW, c.prefH);
    kivo_ui_LayoutData__ref d = new LD();
    c.setup(d.get());
    w->setLayoutData(d.get());
    // Bounds that no placing here produces. They show that an alignment belonging to the other
    // axis leaves the child where it was, even though it was measured.
    w->setBounds(1, 2, 3, 4);
    kivo_ui_Layout::placeChild(w.get(), c.cell[0], c.cell[1], c.cell[2], c.cell[3]);
    EXPECT_EQ(bounds(w.get()), c.expected) << c.what;
    EXPECT_EQ(w->hints, c.hints) << c.what;
  }

  // measureChild reports the outer size: paddings and margins included.
  RecordingWidget__ref w = new RecordingWidget(20, 10);
  kivo_ui_LayoutData__ref d = new LD();
  d->setPadding(3);
  // The first argument is the margin above and below, the second the one left and right: 8 down
  // and 14 across in the sums below.
  d->setMargins(4, 7);
  w->setLayoutData(d.get());
  kivo_Rectangle__ref size = new kivo_Rectangle();
  kivo_ui_Layout::measureChild(w.get(), size.get(), 100, 50);
  // The measured width comes back in x and the height in y, here 40 and 24.
  EXPECT_EQ(size->x, 20 + 6 + 14);
  EXPECT_EQ(size->y, 10 + 6 + 8);
  EXPECT_EQ(w->hints.back(), (std::pair<int32_t, int32_t>{100 - 14 - 6, 50 - 8 - 6}));
}

TEST(FillLayoutTest, ArrangesEqualCells) {
  struct Case {
    const char* what;
    // Orientation 1 lays the cells out across; 2 and 0 both lay them out down.
    int32_t spacing, orientation, n;
    Bounds area;
    int32_t padding;
    std::vector<Bounds> expected;
  } cases[] = {
      {"across, spacing 16", 16, 1, 3, {0, 0, 300, 50}, 0, {{0, 0, 89, 50}, {105, 0, 89, 50}, {210, 0, 89, 50}}},
      {"down, remainder left empty", 0, 2, 3, {0, 0, 40, 100}, 0, {{0, 0, 40, 33}, {0, 33, 40, 33}, {0, 66, 40, 33}}},
      {"orientation 0 is down", 0, 0, 2, {0, 0, 40, 100}, 0, {{0, 0, 40, 50}, {0, 50, 40, 50}}},
      {"inside the paddings", 0, 1, 2, {10, 20, 100, 50}, 5, {{15, 25, 45, 40}, {60, 25, 45, 40}}},
      {"spacing wider than the space: negative cells", 100, 1, 3, {0, 0, 100, 10}, 0,
       {{0, 0, -33, 10}, {67, 0, -33, 10}, {134, 0, -33, 10}}},
  };
  // A cell is (length - gaps) / n, rounded toward zero, and the next one starts a cell and a gap
  // further on. For 300 with two gaps of 16 that is 268 / 3 = 89, then 89 + 16 = 105. With gaps of
  // 100 in 100 it is -100 / 3 = -33, and the step is still 67.
  for (const auto& c : cases) {
    Tree t(c.n, 5, 5);
    kivo_ui_LayoutData__ref d = new LD();
    d->setPadding(c.padding);
    t.root->setLayoutData(d.get());
    t.root->setLayout(new kivo_ui_FillLayout(c.spacing, c.orientation));
    // Setting the root's bounds runs the layout, so the paddings and the layout have to be in
    // place before it.
    t.root->setBounds(c.area[0], c.area[1], c.area[2], c.area[3]);
    EXPECT_EQ(t.all(), c.expected) << c.what;
  }
}

TEST(FillLayoutTest, MeasuresCellsAsLargeAsTheLargestChild) {
  kivo_ui_Composite__ref root = new kivo_ui_Composite();
  std::vector<RecordingWidget__ref> kids;
  for (int32_t w : {10, 40, 25}) {
    // The heights become 2, 8 and 5, so the 40 wide child is the largest on both axes.
    kids.push_back(new RecordingWidget(w, w / 5));
    root->addChild(kids.back().get());
  }
  kivo_Rectangle__ref size = new kivo_Rectangle();
  root->setLayout(new kivo_ui_FillLayout(5, 1));
  // Each child is offered an equal part of the line, 301 / 3 = 100, and the full 50 across it. The
  // result is three cells of the largest width plus two gaps of 5.
  root->measure(size.get(), 301, 50);
  EXPECT_EQ(size->x, 3 * 40 + 10);
  EXPECT_EQ(size->y, 8);
  EXPECT_EQ(kids[0]->hints.back(), (std::pair<int32_t, int32_t>{100, 50}));  // spacing not taken off
  root->setLayout(new kivo_ui_FillLayout(5, 2));
  root->measure(size.get(), 301, 50);
  EXPECT_EQ(size->x, 40);
  EXPECT_EQ(size->y, 3 * 8 + 10);
  // Now the height is the one divided: 50 / 3 = 16.
  EXPECT_EQ(kids[0]->hints.back(), (std::pair<int32_t, int32_t>{301, 16}));

  kivo_ui_Composite__ref empty = new kivo_ui_Composite();
  // Filled with nonzero values first, so the zeros below prove that measuring a composite without
  // children or a layout writes the size.
  size->set(9, 9, 9, 9);
  empty->measure(size.get(), 100, 100);
  EXPECT_EQ(size->x, 0);
  EXPECT_EQ(size->y, 0);
}

TEST(OverlayLayoutTest, EveryChildInTheInnerArea) {
  Tree t(2, 5, 5);
  kivo_ui_LayoutData__ref d = new LD();
  d->setPadding(8);
  t.root->setLayoutData(d.get());
  t.root->setLayout(new kivo_ui_OverlayLayout());
  t.root->setBounds(0, 0, 100, 50);
  // Both children get the same cell: the root's area less 8 on every side, 100 - 16 by 50 - 16.
  EXPECT_EQ(t.all(), (std::vector<Bounds>{{8, 8, 84, 34}, {8, 8, 84, 34}}));
  kivo_Rectangle__ref size = new kivo_Rectangle();
  t.root->measure(size.get(), 123, 45);
  // The overlay layout answers with the size it was offered and asks no child.
  EXPECT_EQ(size->x, 123);
  EXPECT_EQ(size->y, 45);
  EXPECT_TRUE(t.kids[0]->hints.size() == 1);  // measured by the arrange only
}

TEST(AbsoluteLayoutTest, MeasuresTheBoxAroundTheChildren) {
  Tree t(2, 5, 5);
  t.root->setLayout(new kivo_ui_AbsoluteLayout());
  t.kids[0]->setBounds(10, 10, 20, 20);
  t.kids[1]->setBounds(50, 0, 10, 10);
  kivo_Rectangle__ref size = new kivo_Rectangle();
  t.root->measure(size.get(), 1, 1);
  // The box runs from the leftmost edge, 10, to the rightmost, 60, and not from 0. Down it spans 0
  // to 30. The offered 1 x 1 has no effect.
  EXPECT_EQ(size->x, 50);
  EXPECT_EQ(size->y, 30);
}

TEST(AbsoluteLayoutTest, LayingOutAgainPlacesFromTheOwnersRectangle) {
  // Only the first child has a margin. The second shows that without one the owner's rectangle is
  // used unchanged.
  Tree t(2, 5, 5, [](int i, LD* d) { d->setMargin(i == 0 ? 5 : 0); });
  t.root->setLayout(new kivo_ui_AbsoluteLayout());
  t.kids[0]->setBounds(10, 20, 30, 40);
  t.kids[1]->setBounds(10, 20, 30, 40);
  const std::vector<Bounds> once = {{15, 25, 20, 30}, {10, 20, 30, 40}};
  for (int pass = 0; pass < 3; ++pass) {
    // Each pass must start from the rectangle the owner set. Starting from the placed one would
    // take the margin off again, giving {20, 30, 10, 20} on the second pass.
    t.root->setBounds(0, 0, 200, 200);
    EXPECT_EQ(t.all(), once) << "pass " << pass;
  }
  // The owner moves a child: the next pass places from the new rectangle.
  t.kids[0]->setBounds(0, 0, 50, 50);
  t.root->setBounds(0, 0, 200, 200);
  // The second pass checks that the margin comes off the new rectangle once: 50 - 10 = 40, not 30.
  t.root->setBounds(0, 0, 200, 200);
  EXPECT_EQ(bounds(t.kids[0].get()), (Bounds{5, 5, 40, 40}));
}

// Comparing a child's bounds with those last placed is not enough to tell whether the owner has
// set them. Here the two are equal, yet the margin of 5 must come off again.
TEST(AbsoluteLayoutTest, BoundsTheOwnerSetsAreItsRectangleEvenWhenTheyEqualThePlacedOnes) {
  Tree t(1, 5, 5, [](int, LD* d) { d->setMargin(5); });
  t.root->setLayout(new kivo_ui_AbsoluteLayout());
  t.kids[0]->setBounds(10, 20, 30, 40);
  t.root->setBounds(0, 0, 200, 200);
  EXPECT_EQ(bounds(t.kids[0].get()), (Bounds{15, 25, 20, 30}));
  // The owner sets the rectangle the layout placed last: it is the owner's now.
  t.kids[0]->setBounds(15, 25, 20, 30);
  t.root->setBounds(0, 0, 200, 200);
  EXPECT_EQ(bounds(t.kids[0].get()), (Bounds{20, 30, 10, 20}));
  t.root->setBounds(0, 0, 200, 200);
  EXPECT_EQ(bounds(t.kids[0].get()), (Bounds{20, 30, 10, 20})) << "laying out again moves nothing";
}

// A natural child is offered an equal share plus what the one before left over, or less what it
// overdrew. With 280 for three the share is 93: the first takes 50, so the second is offered 93 +
// 43 = 136; it takes 200, so the third is offered 93 - 64 = 29. Each still gets its preferred
// length.
TEST(StackLayoutTest, ComputesMainAxisLengths) {
  struct Case {
    const char* what;
    int32_t spacing, available;
    std::vector<int32_t> prefs;  // preferred widths
    // A width in PREFERRED mode with a value above 0 is a weight, and such a child is not
    // measured. Weights 1 and 2 share 100 as 33 and 66, with the remainder left over. Fixed
    // lengths come off first, uncapped, so 500 in 300 leaves an offer of -200.
    std::function<void(int, LD*)> setup;
    std::vector<int32_t> sizes;
    std::vector<int32_t> offers;  // each child's width hint; NO: not measured
  } cases[] = {
      {"natural shares pass on what is left", 10, 300, {50, 200, 200}, nullptr, {50, 200, 200}, {93, 136, 29}},
      {"weights 1 and 2", 0, 100, {5, 5}, [](int i, LD* d) { d->setWidth(i + 1, LD::PREFERRED); }, {33, 66},
       {NO, NO}},
      {"weights in the largest int", 0, MAX, {5, 5}, [](int i, LD* d) { d->setWidth(i + 1, LD::PREFERRED); },
       {MAX / 3, MAX / 3 * 2}, {NO, NO}},
      {"percent 50 of 101", 0, 101, {5}, [](int, LD* d) { d->setWidth(50, LD::PERCENT); }, {50}, {NO}},
      {"fixed is not limited", 0, 300, {5, 5}, [](int i, LD* d) { if (i == 0) d->setWidth(500, LD::FIXED); },
       {500, 5}, {NO, -200}},
      {"a weighted child takes what the natural ones leave", 0, 200, {50, 30, 5},
       [](int i, LD* d) { if (i == 2) d->setWidth(1, LD::PREFERRED); }, {50, 30, 120}, {100, 150, NO}},
      {"an unknown mode takes nothing", 0, 100, {5, 5}, [](int i, LD* d) { if (i == 0) d->setWidth(40, 9); },
       {0, 5}, {NO, 100}},
  };
  for (const auto& c : cases) {
    kivo_ui_StackLayout__ref layout = new kivo_ui_StackLayout(c.spacing, 1);
    // A stale entry where the unknown mode sits must not leak into the result.
    Tree warm(3, 77, 1, [](int, LD* d) { d->setWidth(77, LD::FIXED); });
    layout->computeWidths(warm.root.get(), 300, 10);
    Tree t(static_cast<int>(c.prefs.size()), 0, 10, c.setup);
    // Tree gives all children one preferred size, so the widths are set here, before anything has
    // measured them.
    for (size_t i = 0; i < c.prefs.size(); ++i) t.kids[i]->prefW = c.prefs[i];
    // computeWidths expects the gaps to be taken off already: 300 - 2 * 10 = 280 in the first
    // case.
    const int32_t available = c.available == MAX ? MAX : c.available - c.spacing * (static_cast<int32_t>(c.prefs.size()) - 1);
    int32_t sum = layout->computeWidths(t.root.get(), available, 10);
    // The array still has room for the three warm-up children, so only the entries of this case's
    // children are compared.
    std::vector<int32_t> got(layout->getSizes()->data, layout->getSizes()->data + c.prefs.size());
    EXPECT_EQ(got, c.sizes) << c.what;
    int32_t expectedSum = 0;
    for (int32_t s : c.sizes) expectedSum += s;
    // The returned sum covers the lengths without the gaps, 450 in the first case.
    EXPECT_EQ(sum, expectedSum) << c.what;
    for (size_t i = 0; i < c.prefs.size(); ++i) {
      if (c.offers[i] == NO) {
        EXPECT_TRUE(t.kids[i]->hints.empty()) << c.what << " child " << i;
      } else {
        // An assertion that ends the test, because the next line reads the first hint. It also
        // checks that a child is measured just once per computation.
        ASSERT_EQ(t.kids[i]->hints.size(), 1u) << c.what << " child " << i;
        EXPECT_EQ(t.kids[i]->hints[0].first, c.offers[i]) << c.what << " child " << i;
      }
    }
  }
}

TEST(StackLayoutTest, ArrangesAlongTheLineWithSpacing) {
  Tree t(3, 5, 5, [](int i, LD* d) { d->setWidth(50 + 10 * i, LD::FIXED); });
  t.root->setLayout(new kivo_ui_StackLayout(10, 1));
  t.root->setBounds(10, 5, 300, 40);
  // Each start is the previous start plus its length and the gap: 10 + 50 + 10 = 70, then 70 + 60
  // + 10 = 140. The height comes from FILL.
  EXPECT_EQ(t.all(), (std::vector<Bounds>{{10, 5, 50, 40}, {70, 5, 60, 40}, {140, 5, 70, 40}}));

  // A fixed cell longer than the stack: the next child starts after it.
  Tree over(2, 5, 5, [](int i, LD* d) { d->setWidth(i == 0 ? 500 : 20, LD::FIXED); });
  over.root->setLayout(new kivo_ui_StackLayout(10, 1));
  over.root->setBounds(0, 0, 300, 40);
  EXPECT_EQ(over.kids[1]->getX(), 510);

  // Down, measured: the largest cross size and the lengths plus the gaps.
  Tree down(2, 30, 12);
  kivo_ui_StackLayout__ref vertical = new kivo_ui_StackLayout(4, 2);
  down.root->setLayout(vertical.get());
  down.kids[1]->prefW = 45;
  kivo_Rectangle__ref size = new kivo_Rectangle();
  down.root->measure(size.get(), 100, MAX);
  EXPECT_EQ(size->x, 45);
  EXPECT_EQ(size->y, 12 + 4 + 12);
  down.root->setBounds(0, 0, 100, 100);
  // Down the line the children keep their measured 12, leaving the rest of the 100 empty, while
  // across it they fill the width.
  EXPECT_EQ(down.all(), (std::vector<Bounds>{{0, 0, 100, 12}, {0, 16, 100, 12}}));

  // The sizes array never shrinks for a smaller composite.
  Tree one(1, 5, 5);
  one.root->setLayout(vertical.get());
  t.root->setLayout(vertical.get());
  // The composite with three children goes first and grows the array. The single child then uses
  // one entry, so the array's length does not tell how many children were laid out.
  t.root->setBounds(0, 0, 10, 10);
  one.root->setBounds(0, 0, 10, 10);
  EXPECT_EQ(vertical->getSizes()->length, 3);
}

TEST(StackLayoutTest, ANestedCompositeSharingTheLayoutKeepsTheOuterLengths) {
  kivo_ui_StackLayout__ref shared = new kivo_ui_StackLayout(0, 1);
  Tree inner(3, 5, 5, [](int, LD* d) { d->setWidth(10, LD::FIXED); });
  inner.root->setLayout(shared.get());
  kivo_ui_LayoutData__ref innerData = LD::create(LD::FILL, LD::FILL);
  innerData->setWidth(100, LD::FIXED);
  inner.root->setLayoutData(innerData.get());
  Tree outer(1, 5, 5, [](int, LD* d) { d->setWidth(50, LD::FIXED); });
  outer.root->setLayout(shared.get());
  // The inner composite goes first, so its own pass runs before the outer places its second child.
  kivo_ui_Composite__ref root = new kivo_ui_Composite();
  root->setLayout(shared.get());
  root->addChild(inner.root.get());
  root->addChild(outer.kids[0].get());
  // Placing the inner composite sets its bounds, which runs the same layout object again and
  // computes lengths of 10, 10 and 10. If the outer pass then took its second length from the
  // overwritten array, that child would be 10 wide and not 50.
  root->setBounds(0, 0, 400, 20);
  EXPECT_EQ(bounds(inner.root.get()), (Bounds{0, 0, 100, 20}));
  EXPECT_EQ(bounds(outer.kids[0].get()), (Bounds{100, 0, 50, 20}));
  EXPECT_EQ(inner.all(), (std::vector<Bounds>{{0, 0, 10, 20}, {10, 0, 10, 20}, {20, 0, 10, 20}}));
}
