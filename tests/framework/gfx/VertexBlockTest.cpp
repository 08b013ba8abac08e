/*
 * Checks how a manager hands out ranges of shared vertex buffers, takes them back and guards
 * writes to them. A block gets its range from allocate and then knows its buffer, its offset and a
 * handle that the manager can turn back into both. The recorder counts glGenBuffers calls, which
 * shows whether a request opened a new 65536-byte page or reused one.
 */
#include <GLES/gl.h>

#include "GfxFixture.h"
#include "framework/gfx/VertexBlock.h"
#include "support/Expect.h"
#include "support/GLRecorder.h"

namespace {

class VertexBlockTest : public kv_test::GfxFixture {
 protected:
  void SetUp() override {
    GfxFixture::SetUp();
    manager = new kivo_util_VertexBlockManager(kivo_VertexFormat::P2X_T2X.get());
    rec.clear();  // only the manager's own buffers count
  }
  void TearDown() override {
    // One test installs a dispose callback, which is global and would otherwise stay active in
    // later tests.
    kv_set_dispose_callback(nullptr);
    GfxFixture::TearDown();
  }
  kivo_util_VertexBlock__ref block(int32_t size) {
    // A null owner means that no object's lifetime is tied to the block.
    kivo_util_VertexBlock__ref b = manager->createBlock(nullptr);
    b->allocate(size);
    return b;
  }
  kivo_util_VertexBlockManager__ref manager;
  kv_test::GLRecorder rec;
};

TEST_F(VertexBlockTest, BlocksShareAPageUntilItIsFull) {
  kivo_util_VertexBlock__ref a = block(256);
  EXPECT_EQ(rec.count("glGenBuffers"), 1u);
  EXPECT_EQ(a->getOffset(), 0);
  ASSERT_TRUE(a->getBuffer());
  EXPECT_EQ(a->getBuffer()->getFormat(), kivo_VertexFormat::P2X_T2X.get());
  EXPECT_EQ(a->getBuffer()->getUsage(), kivo_Buffer::DYNAMIC_DRAW);
  kivo_util_VertexBlock__ref b = block(200);
  EXPECT_EQ(b->getOffset(), 256);
  // The 200 bytes asked for are rounded up to 256.
  EXPECT_EQ(b->getSize(), 256);
  EXPECT_EQ(b->getBuffer(), a->getBuffer());
  EXPECT_EQ(rec.count("glGenBuffers"), 1u);
  // A whole page cannot fit beside a and b, so it forces a second buffer.
  kivo_util_VertexBlock__ref whole = block(65536);
  EXPECT_EQ(whole->getOffset(), 0);
  EXPECT_NE(whole->getBuffer(), a->getBuffer());
  EXPECT_EQ(rec.count("glGenBuffers"), 2u);
}

TEST_F(VertexBlockTest, PagesGrowTheBufferTableAndHandlesNameTheirPage) {
  std::vector<kivo_util_VertexBlock__ref> pages;
  for (int i = 0; i < 5; ++i) pages.push_back(block(65536));
  EXPECT_EQ(manager->getPageCount(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(manager->getBuffer(pages[i]->getHandle()), pages[i]->getBuffer()) << i;
    for (int j = 0; j < i; ++j) EXPECT_NE(pages[i]->getBuffer(), pages[j]->getBuffer());
  }
  // The low 16 bits are the offset and the next 8 the page: page 3, offset 4608. The top byte must
  // affect neither. A page 256 would carry into that byte and read as page 0.
  const int32_t handle = (8 << 24) | (3 * 65536 + 4608);
  EXPECT_EQ(kivo_util_VertexBlockManager::getOffset(handle), 4608);
  EXPECT_EQ(manager->getBuffer(handle), pages[3]->getBuffer());
  // A page beyond what a handle can name is refused instead of aliasing page 0.
  KV_EXPECT_THROW(manager->createPage(256), lang_IllegalStateException);
}

TEST_F(VertexBlockTest, FreeGivesTheRangeBackOnceAndEmptyBlocksDoNothing) {
  kivo_util_VertexBlock__ref empty = manager->createBlock(nullptr);
  empty->free();
  empty->dispose();
  EXPECT_EQ(empty->getHandle(), 0);
  kivo_util_VertexBlock__ref a = block(256);
  a->free();
  // If the second free returned the range again, b and c below could both be given offset 0.
  a->free();
  EXPECT_FALSE(a->getBuffer());
  kivo_util_VertexBlock__ref b = block(256);
  kivo_util_VertexBlock__ref c = block(256);
  EXPECT_EQ(b->getOffset(), 0);
  EXPECT_EQ(c->getOffset(), 256);
  b->free();
  c->free();
  // Merged back into a whole page: reused without a new buffer.
  kivo_util_VertexBlock__ref d = block(65536);
  // Had the ranges of b and c stayed separate, no free piece would be 65536 long and a second
  // buffer would appear.
  EXPECT_EQ(d->getOffset(), 0);
  EXPECT_EQ(rec.count("glGenBuffers"), 1u);
}

TEST_F(VertexBlockTest, ReleasedOwnerReturnsItsRangeWhenTheDisposeQueueIsFlushed) {
  kv_set_dispose_callback(&kivo_Platform::disposeCallback);
  kivo_util_VertexBlock__ref keep = block(256);
  // keep holds offset 0, so the owned block gets 256.
  int32_t released;
  {
    lang_Object__ref owner = new lang_Object();
    kivo_util_VertexBlock__ref b = manager->createBlock(owner.get());
    EXPECT_EQ(owner->nativePeer(), b.get());
    b->allocate(256);
    released = b->getOffset();
  }
  // The owner is gone, but its range waits in the queue until the flush, so this block goes behind
  // it.
  EXPECT_EQ(block(256)->getOffset(), 512);  // not back yet
  kivo_Platform::flushDisposeQueue();
  EXPECT_EQ(block(256)->getOffset(), released);
  EXPECT_EQ(rec.count("glGenBuffers"), 1u);
}

TEST_F(VertexBlockTest, WritesStayInsideTheRange) {
  kivo_util_VertexBlock__ref b = block(256);
  kivo_util_VertexBlock__ref next = block(256);
  auto src = Array<int32_t>::make(64);
  KV_EXPECT_NO_THROW(b->put(0, src.get(), 0, 64));
  // Offsets and the range are in bytes, while the count is in ints: 252 + 4 just reaches 256.
  KV_EXPECT_NO_THROW(b->put(252, src.get(), 0, 1));
  // 4 + 256 = 260 would run into next, which shares the same buffer, so GL itself would not
  // object.
  KV_EXPECT_THROW(b->put(4, src.get(), 0, 64), lang_IndexOutOfBoundsException);
  KV_EXPECT_THROW(b->put(-4, src.get(), 0, 1), lang_IndexOutOfBoundsException);
  b->free();
  // A freed block has no range left, so even one int is refused.
  KV_EXPECT_THROW(b->put(0, src.get(), 0, 1), lang_IndexOutOfBoundsException);
}

}  // namespace
