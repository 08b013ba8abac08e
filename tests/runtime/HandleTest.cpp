/*
 * Exercises the reference counts kept inside objects, the three ways an array can hold its
 * storage, the callback that receives a native peer, and the identity and class queries of plain
 * objects. The handle scenarios are a table of functions run in turn, sharing one live-instance
 * counter. The fixture zeroes that counter before a test and expects zero after it, so a leak
 * leaves it positive and a double destruction negative.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/Expect.h"

namespace {

// Counts live instances, so each scenario can check that exactly the expected objects are gone.
struct Tracked : lang_Object {
  static inline int live = 0;
  Tracked() { ++live; }
  ~Tracked() override { --live; }
  Ref<Tracked> next;  // for chains and cycles broken by hand
};
using Tracked__ref = Ref<Tracked>;

// Counted in live as well, since its construction and destruction run through Tracked.
struct Derived : Tracked {};

class HandleTest : public ::testing::Test {
 protected:
  void SetUp() override { Tracked::live = 0; }
  void TearDown() override { EXPECT_EQ(Tracked::live, 0) << "objects leaked or freed twice"; }
};

TEST_F(HandleTest, LifetimeScenarios) {
  struct Case {
    const char* name;
    // A plain function pointer, so the scenario lambdas cannot capture; they report through
    // Tracked::live and the expectations.
    void (*run)();
  };
  const Case cases[] = {
      {"new object has count 0, first handle takes it",
       [] {
         auto* t = new Tracked();
         EXPECT_EQ(t->referenceCount(), 0);
         Tracked__ref r(t);
         EXPECT_EQ(t->referenceCount(), 1);
       }},
      {"copy adds, destruction releases",
       [] {
         Tracked__ref a = new Tracked();
         {
           Tracked__ref b = a;
           EXPECT_EQ(a->referenceCount(), 2);
         }
         EXPECT_EQ(a->referenceCount(), 1);
       }},
      {"move transfers without touching the count",
       [] {
         Tracked__ref a = new Tracked();
         Tracked* p = a.get();
         Tracked__ref b = std::move(a);
         EXPECT_EQ(a, nullptr);
         EXPECT_EQ(b.get(), p);
         EXPECT_EQ(p->referenceCount(), 1);
         Tracked__ref c;
         c = std::move(b);
         EXPECT_EQ(p->referenceCount(), 1);
       }},
      {"self-assignment keeps the object",
       [] {
         Tracked__ref a = new Tracked();
         Tracked__ref& alias = a;
         // Copy, move and raw-pointer assignment of the same object. Releasing before retaining
         // would take the count from 1 to 0 and destroy the object while it is being assigned.
         a = alias;
         EXPECT_EQ(a->referenceCount(), 1);
         a = std::move(alias);
         EXPECT_EQ(a->referenceCount(), 1);
         a = a.get();
         EXPECT_EQ(Tracked::live, 1);
       }},
      {"assignment releases the old object",
       [] {
         Tracked__ref a = new Tracked();
         a = new Tracked();
         EXPECT_EQ(Tracked::live, 1);
         a = nullptr;
         EXPECT_EQ(Tracked::live, 0);
       }},
      {"assigning from a field of the object being released",
       [] {
         Tracked__ref a = new Tracked();
         a->next = new Tracked();
         // The second node's only reference is the head's next field. The assignment must secure
         // the node before releasing the head, whose destructor drops that field and would
         // otherwise take the node with it.
         a = a->next;  // the old head dies while its field is the source
         EXPECT_EQ(Tracked::live, 1);
       }},
      {"upcast and checked downcast",
       [] {
         Ref<Derived> d = new Derived();
         Tracked__ref t = d;
         Ref<lang_Object> o = std::move(t);
         // The move from t to o added nothing, so only d and o hold the object.
         EXPECT_EQ(d->referenceCount(), 2);
         EXPECT_EQ(kv_cast<Derived>(o), d);
         EXPECT_EQ(kv_cast<lang_String>(o), nullptr);
       }},
      {"array of handles releases its elements",
       [] {
         ArrayRef<Tracked__ref> arr = Array<Tracked__ref>::make(3);
         for (auto& e : *arr) EXPECT_EQ(e, nullptr);
         arr->at(0) = new Tracked();
         // Slots 0 and 2 now share one object, so the array must release it twice; slot 1 stays
         // null and must be skipped.
         arr->at(2) = arr->at(0);
         EXPECT_EQ(Tracked::live, 1);
         EXPECT_EQ(arr->at(0)->referenceCount(), 2);
       }},
      {"released null does nothing",
       [] {
         Tracked__ref a;
         a.reset();
         a = nullptr;
       }},
      {"detach hands over the reference",
       [] {
         Tracked__ref a = new Tracked();
         Tracked* raw = a.detach();
         EXPECT_EQ(raw->referenceCount(), 1);
         Tracked__ref back;
         // Detaching left the count at 1 with no handle owning it. This reset adds a reference,
         // making 2, and the release by hand gives up the detached one. Without that release the
         // object would leak.
         back.reset(raw);
         raw->release();
         EXPECT_EQ(back->referenceCount(), 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.run();
    // Checked inside the loop so that a leak is reported under the name of the scenario that
    // caused it.
    EXPECT_EQ(Tracked::live, 0);
  }
}

TEST_F(HandleTest, ArrayStorageModes) {
  {
    // Owned storage is zero-filled.
    ArrayRef<int32_t> a = Array<int32_t>::make(5);
    EXPECT_EQ(a->length, 5);
    for (int32_t v : *a) EXPECT_EQ(v, 0);
    EXPECT_EQ(a->storage, Array<int32_t>::Storage::Owned);
  }
  {
    // A length below 1 has no storage; a negative one is an empty array.
    EXPECT_EQ(Array<float>::make(0)->data, nullptr);
    ArrayRef<float> neg = Array<float>::make(-3);
    EXPECT_EQ(neg->length, 0);
    EXPECT_EQ(neg->data, nullptr);
  }
  {
    // Adopted storage is freed with free (LeakSanitizer and ASan's alloc/dealloc check prove it).
    auto* block = static_cast<signed char*>(std::malloc(4));
    std::memcpy(block, "abcd", 4);
    ArrayRef<signed char> a = Array<signed char>::adopt(block, 4);
    // The same address shows that adopting takes over the block instead of copying it, so the test
    // must not free it.
    EXPECT_EQ(a->data, block);
    EXPECT_EQ(a->at(3), 'd');
    // An empty file is read into a zero-length block that must still be freed.
    ArrayRef<signed char> empty = Array<signed char>::adopt(static_cast<signed char*>(std::malloc(1)), 0);
    EXPECT_EQ(empty->length, 0);
  }
  {
    // Borrowed storage outlives the array and is never freed.
    static int32_t touches[8] = {1, 2, 3};
    {
      // The inner scope ends the array before the checks below, which read the caller's memory to
      // see that the write went through.
      ArrayRef<int32_t> a = Array<int32_t>::borrow(touches, 8);
      a->at(7) = 42;
    }
    EXPECT_EQ(touches[7], 42);
    EXPECT_EQ(touches[0], 1);
  }
  {
    ArrayRef<int16_t> a = Array<int16_t>::of({1, -2, 3});
    EXPECT_EQ(a->at(1), -2);
    KV_EXPECT_THROW(a->at(3), lang_IndexOutOfBoundsException);
    KV_EXPECT_THROW(a->at(-1), lang_IndexOutOfBoundsException);
  }
}

TEST_F(HandleTest, LastReleaseHandsPeerToDisposeCallback) {
  // Static so that the captureless callback can reach it; it outlives a run of the test, hence the
  // clear.
  static std::vector<lang_Object*> disposed;
  disposed.clear();
  kv_set_dispose_callback([](lang_Object* peer) {
    disposed.push_back(peer);
    // The callback is handed the owner's reference and must give it up, or the peer would leak.
    peer->release();
  });
  {
    Tracked__ref owner = new Tracked();
    Tracked__ref peer = new Tracked();
    owner->setNativePeer(peer.get());
    EXPECT_EQ(peer->referenceCount(), 2);
    owner->setNativePeer(peer.get());  // replacing keeps one reference
    EXPECT_EQ(peer->referenceCount(), 2);
    Tracked* p = peer.get();
    // The owner's reference alone now keeps the peer alive, so nothing has been disposed yet.
    peer = nullptr;
    EXPECT_TRUE(disposed.empty());
    owner = nullptr;
    ASSERT_EQ(disposed.size(), 1u);
    // The peer is already destroyed here: p may be compared as an address but not dereferenced.
    EXPECT_EQ(disposed[0], p);
  }
  {
    // No peer: the callback is not called.
    Tracked__ref plain = new Tracked();
  }
  EXPECT_EQ(disposed.size(), 1u);
  kv_set_dispose_callback(nullptr);  // back to the default, which releases the peer
  {
    Tracked__ref owner = new Tracked();
    // The new peer starts at count 0, so the owner holds its only reference; TearDown fails if the
    // default callback does not release it.
    owner->setNativePeer(new Tracked());
  }
}

TEST(ObjectTest, IdentityDefaultsAndClasses) {
  Ref<lang_Object> a = new lang_Object();
  Ref<lang_Object> b = new lang_Object();
  EXPECT_TRUE(a->equals(a.get()));
  EXPECT_FALSE(a->equals(b.get()));
  EXPECT_FALSE(a->equals(nullptr));
  EXPECT_EQ(a->hashCode(), a->identityHash());
  EXPECT_TRUE(a->toString()->toUtf8().starts_with("lang_Object@"));

  Ref<lang_Object> e = new lang_NumberFormatException();
  EXPECT_STREQ(e->getClass()->name(), "lang_NumberFormatException");
  // The subclass test covers indirect bases too, while a class on another branch is refused.
  EXPECT_TRUE(e->getClass()->isSubclassOf(lang_RuntimeException::classObject()));
  EXPECT_TRUE(e->getClass()->isSubclassOf(lang_Object::classObject()));
  EXPECT_FALSE(e->getClass()->isSubclassOf(lang_IllegalStateException::classObject()));
  // Class objects survive any handle that takes them.
  { Ref<lang_Object> c = e->getClass(); }
  EXPECT_STREQ(e->getClass()->name(), "lang_NumberFormatException");
}

}  // namespace
