#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "framework/util/BuddyAllocator.h"
#include "support/Expect.h"

namespace {

class RecordingAllocator : public kivo_util_BuddyAllocator {
 public:
  using kivo_util_BuddyAllocator::kivo_util_BuddyAllocator;
  void createPage(int32_t pageIndex) override { pages.push_back(pageIndex); }
  std::vector<int32_t> pages;
};

int32_t handle(int32_t order, int32_t offset) { return (order << 24) | offset; }

std::vector<int32_t> freeList(const kivo_util_BuddyAllocator& a) {
  return std::vector<int32_t>(a.freeBlocks->data, a.freeBlocks->data + a.freeCount);
}

TEST(BuddyAllocatorTest, OrderOf) {
  const std::pair<int32_t, int32_t> cases[] = {{1, 0},   {2, 1},     {3, 2},       {256, 8},     {257, 9},
                                               {65536, 16}, {0, 32}, {-7, 32}, {0x40000001, 31}, {INT32_MAX, 31}};
  for (auto [size, order] : cases) EXPECT_EQ(kivo_util_BuddyAllocator::orderOf(size), order) << size;
}

TEST(BuddyAllocatorTest, SplitsAndMergesInTheListOrder) {
  Ref<RecordingAllocator> a = new RecordingAllocator(256, 65536);
  EXPECT_EQ(a->minOrder, 8);
  EXPECT_EQ(a->maxOrder, 16);
  EXPECT_TRUE(a->pages.empty());

  int32_t first = a->allocate(1);
  EXPECT_EQ(first, handle(8, 0));
  EXPECT_EQ(a->pages, std::vector<int32_t>{0});
  // The upper halves are pushed largest first.
  EXPECT_EQ(freeList(*a), (std::vector<int32_t>{handle(15, 32768), handle(14, 16384), handle(13, 8192), handle(12, 4096),
                                                handle(11, 2048), handle(10, 1024), handle(9, 512), handle(8, 256)}));
  int32_t second = a->allocate(256);
  EXPECT_EQ(second, handle(8, 256));
  int32_t third = a->allocate(300);
  EXPECT_EQ(third, handle(9, 512));
  EXPECT_EQ(a->pages.size(), 1u);
  // Every order of freeing the three merges the page back into one entry: each block merges
  // with its buddy whether it is the lower or the upper half.
  std::vector<int32_t> blocks = {first, second, third};
  std::sort(blocks.begin(), blocks.end());
  do {
    for (int32_t h : blocks) a->free(h);
    EXPECT_EQ(freeList(*a), std::vector<int32_t>{handle(16, 0)});
    EXPECT_EQ(a->allocate(1), first);
    EXPECT_EQ(a->allocate(256), second);
    EXPECT_EQ(a->allocate(300), third);
  } while (std::next_permutation(blocks.begin(), blocks.end()));
  for (int32_t h : blocks) a->free(h);
  EXPECT_EQ(freeList(*a), std::vector<int32_t>{handle(16, 0)});

  // No free page-order block: a new page, handed out whole.
  int32_t p0 = a->allocate(65536);
  int32_t p1 = a->allocate(65536);
  EXPECT_EQ(p0, handle(16, 0));
  EXPECT_EQ(p1, handle(16, 65536));
  EXPECT_EQ(a->pages, (std::vector<int32_t>{0, 1}));
  a->free(p1);
  a->free(p0);
  // Whole pages never merge with each other, and are reused without a new page.
  EXPECT_EQ(freeList(*a).size(), 2u);
  EXPECT_EQ(a->allocate(1) >> 24, 8);
  EXPECT_EQ(a->pages.size(), 2u);
}

TEST(BuddyAllocatorTest, SmallestOrderWinsThenLowestListIndex) {
  Ref<RecordingAllocator> a = new RecordingAllocator(256, 65536);
  struct Step {
    int32_t size;  // 0: free the block allocated at step `freeStep`
    int32_t expected;
    int freeStep;
  };
  const Step steps[] = {
      {256, handle(8, 0), 0},       {256, handle(8, 256), 0},     {512, handle(9, 512), 0},
      {1024, handle(10, 1024), 0},  {2048, handle(11, 2048), 0},  {2048, handle(11, 4096), 0},  // splits 12 at 4096
      {512, handle(9, 6144), 0},    // splits 11 at 6144: 10 at 7168 and 9 at 6656 go free
      {0, 0, 3},                    // 10 at 1024 free, below 10 at 7168 and 9 at 6656
      {512, handle(9, 6656), 0},    // the smaller order wins over the lower address
      {1024, handle(10, 7168), 0},  // same order: the lower list index wins over the lower address
  };
  std::vector<int32_t> got;
  for (const Step& s : steps) {
    if (s.size == 0) {
      a->free(got[static_cast<size_t>(s.freeStep)]);
      got.push_back(0);
      continue;
    }
    got.push_back(a->allocate(s.size));
    EXPECT_EQ(got.back(), s.expected) << "step " << got.size() - 1;
  }
  EXPECT_EQ(a->pages.size(), 1u);
}

TEST(BuddyAllocatorTest, FreeListGrowsKeepingItsEntries) {
  Ref<RecordingAllocator> a = new RecordingAllocator(256, 65536);
  std::vector<int32_t> pages;
  for (int i = 0; i < 33; ++i) pages.push_back(a->allocate(65536));
  for (int i = 0; i < 32; ++i) a->free(pages[static_cast<size_t>(i)]);
  EXPECT_EQ(a->freeBlocks->length, 32);
  a->free(pages[32]);
  EXPECT_EQ(a->freeBlocks->length, 64);
  std::vector<int32_t> all = freeList(*a);
  std::sort(all.begin(), all.end());
  ASSERT_EQ(all.size(), 33u);
  for (int i = 0; i < 33; ++i) EXPECT_EQ(all[static_cast<size_t>(i)], handle(16, i * 65536));
}

// Checks the invariants over a seeded random sequence: blocks aligned and inside one page, no
// overlaps between free and allocated blocks, no two free buddies below page order.
TEST(BuddyAllocatorTest, RandomAllocateFreeKeepsTheInvariants) {
  Ref<RecordingAllocator> a = new RecordingAllocator(4, 1024);
  std::mt19937 rng(12345);
  std::vector<int32_t> live;
  auto check = [&]() {
    std::map<int32_t, int32_t> spans;  // offset -> size
    auto add = [&](int32_t h) {
      int32_t k = h >> 24, off = h & 0xFFFFFF, size = 1 << k;
      ASSERT_GE(k, a->minOrder);
      ASSERT_LE(k, a->maxOrder);
      ASSERT_EQ(off % size, 0);
      ASSERT_LT(off + size - 1, a->pageCount * 1024);
      ASSERT_TRUE(spans.emplace(off, size).second);
    };
    for (int32_t h : live) add(h);
    std::vector<int32_t> freeHandles = freeList(*a);
    for (int32_t h : freeHandles) add(h);
    int32_t end = 0;
    for (auto [off, size] : spans) {
      ASSERT_GE(off, end) << "overlap at " << off;
      end = off + size;
    }
    for (int32_t h : freeHandles) {
      int32_t k = h >> 24;
      if (k < a->maxOrder) {
        int32_t buddy = (k << 24) | ((h & 0xFFFFFF) ^ (1 << k));
        ASSERT_EQ(std::count(freeHandles.begin(), freeHandles.end(), buddy), 0);
      }
    }
  };
  for (int step = 0; step < 4000; ++step) {
    if (live.empty() || rng() % 100 < 55) {
      int32_t size = 1 + static_cast<int32_t>(rng() % (rng() % 4 == 0 ? 1024 : 64));
      int32_t h = a->allocate(size);
      ASSERT_GE(1 << (h >> 24), size);
      live.push_back(h);
    } else {
      size_t i = rng() % live.size();
      a->free(live[i]);
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (step % 50 == 0) check();
  }
  check();
  for (int32_t h : live) a->free(h);
  live.clear();
  // Everything freed: one page-order entry per page.
  std::vector<int32_t> all = freeList(*a);
  ASSERT_EQ(static_cast<int32_t>(all.size()), a->pageCount);
  for (int32_t h : all) EXPECT_EQ(h >> 24, 10);
}

TEST(BuddyAllocatorTest, RequestsOutsideTheDomainThrow) {
  Ref<RecordingAllocator> a = new RecordingAllocator(256, 65536);
  for (int32_t size : {0, -1, 65537, INT32_MAX}) {
    SCOPED_TRACE(size);
    KV_EXPECT_THROW(a->allocate(size), lang_IllegalArgumentException);
  }
  EXPECT_TRUE(a->pages.empty());
  // 256 pages of 65536 units fill the 24 offset bits; the 257th is refused.
  for (int i = 0; i < 256; ++i) a->allocate(65536);
  KV_EXPECT_THROW(a->allocate(65536), lang_IllegalStateException);
  EXPECT_EQ(a->pageCount, 256);
  KV_EXPECT_THROW(RecordingAllocator(0, 16), lang_IllegalArgumentException);
  KV_EXPECT_THROW(RecordingAllocator(32, 16), lang_IllegalArgumentException);
  KV_EXPECT_THROW(RecordingAllocator(1, 1 << 25), lang_IllegalArgumentException);
}

}  // namespace
