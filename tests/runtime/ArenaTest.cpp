#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "runtime/Arena.h"
#include "support/Expect.h"

namespace {

struct Counted : lang_Object {
  // Objects die on two threads at once in one test.
  static inline std::atomic<int> live{0};
  explicit Counted(int v) : value(v) { ++live; }
  ~Counted() override { --live; }
  int value;
  Ref<lang_Object> next;
};

struct Refuses : lang_Object {
  Refuses() { throw std::runtime_error("no"); }
};

class ArenaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Counted::live = 0;
    chunksBefore = kv_Arena::liveChunks();
  }
  // Every object gone and every chunk back with it.
  void TearDown() override {
    EXPECT_EQ(Counted::live, 0);
    EXPECT_EQ(kv_Arena::liveChunks(), chunksBefore);
  }
  int64_t chunksBefore = 0;
};

// Objects die on their last release in any order, before or after their arena; a chunk stays
// until its last object is gone.
TEST_F(ArenaTest, ObjectsAndChunksLiveAsLongAsTheirHandles) {
  std::vector<Ref<Counted>> made;
  Ref<Counted> kept;
  Ref<lang_String> text;
  {
    kv_Arena arena;
    // Enough objects for several chunks, chained across them.
    for (int i = 0; i < 2000; ++i) {
      made.push_back(kv_Arena::make<Counted>(&arena, i));
      if (i > 0) made[i - 1]->next = made[i];
    }
    text = lang_String::fromLatin1("kept text", &arena);
    kept = made[1234];
    if (kv_Arena::pooling()) {
      EXPECT_GT(kv_Arena::liveChunks(), chunksBefore + 2);
    }
  }
  EXPECT_EQ(Counted::live, 2000);
  for (size_t i = 0; i < made.size(); i += 2) made[i] = nullptr;  // half, every other one
  made.clear();
  // The chain from 1234 on is kept through its handle.
  EXPECT_EQ(Counted::live, 2000 - 1234);
  EXPECT_EQ(kept->value, 1234);
  EXPECT_TRUE(kept->next);
  kept = nullptr;
  EXPECT_EQ(Counted::live, 0);
  if (kv_Arena::pooling()) {  // the string's: one chunk, or two if its units ended one
    EXPECT_GE(kv_Arena::liveChunks(), chunksBefore + 1);
    EXPECT_LE(kv_Arena::liveChunks(), chunksBefore + 2);
  }
  EXPECT_TRUE(text->equalsAscii("kept text"));
  EXPECT_EQ(text->value->length, text->count);
  text = nullptr;
}

// Values made on one thread and let go on another, as replies read on a worker are.
TEST_F(ArenaTest, ObjectsMayDieOnAnotherThread) {
  std::vector<Ref<Counted>> made;
  std::thread worker([&made] {
    kv_Arena arena;
    for (int i = 0; i < 1500; ++i) made.push_back(kv_Arena::make<Counted>(&arena, i));
  });
  worker.join();
  std::thread other([&made] {
    for (size_t i = 0; i < made.size(); i += 2) made[i] = nullptr;
  });
  for (size_t i = 1; i < made.size(); i += 2) made[i] = nullptr;
  other.join();
}

// More chunks than the reserve keeps, made and let go twice: the second round takes the kept
// ones back (fresh from the heap past them), and every chunk is accounted for after each round.
TEST_F(ArenaTest, ChunksAreReusedBeyondTheReserve) {
  for (int round = 0; round < 2; ++round) {
    std::vector<Ref<Counted>> made;
    {
      kv_Arena arena;
      // About 1,500 chunks of 16 KB.
      for (int i = 0; i < 600000; ++i) made.push_back(kv_Arena::make<Counted>(&arena, i));
    }
    EXPECT_EQ(Counted::live, 600000);
    for (int i = 0; i < 600000; i += 99991) EXPECT_EQ(made[static_cast<size_t>(i)]->value, i);
    made.clear();
    EXPECT_EQ(Counted::live, 0);
    EXPECT_EQ(kv_Arena::liveChunks(), chunksBefore);
  }
}

// What the arena does not hold comes from the heap and behaves the same; a constructor that
// throws gives its memory back.
TEST_F(ArenaTest, LargeObjectsAndFailedConstructions) {
  kv_Arena arena;
  ArrayRef<int32_t> big = Array<int32_t>::make(100000, &arena);
  ArrayRef<int32_t> small = Array<int32_t>::make(8, &arena);
  ArrayRef<int32_t> none = Array<int32_t>::make(0, &arena);
  EXPECT_EQ(big->length, 100000);
  EXPECT_EQ(big->data[99999], 0);
  EXPECT_EQ(small->data[7], 0);
  EXPECT_EQ(none->length, 0);
  EXPECT_THROW(kv_Arena::make<Refuses>(&arena), std::runtime_error);
  EXPECT_EQ(lang_String::fromUtf16(u"\u00e9t\u00e9", &arena)->toUtf8(), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(lang_String::fromLatin1("", &arena)->count, 0);
}

}  // namespace
