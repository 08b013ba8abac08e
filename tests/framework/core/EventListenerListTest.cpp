/*
 * Drives kivo_EventSource and its listener list through adds, removals and fires, many of them
 * made by a listener while the list is being walked. Probe listeners append their name and the
 * event type to the fixture's log, and the tests compare that log and the list's entries, size and
 * count. A removal can leave a hole that is closed later, and a list that becomes empty outside a
 * fire goes to the static pool for reuse. The pool outlives a test, so it is emptied before and
 * after each one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/core/EventSource.h"
#include "support/Expect.h"

namespace {

// A listener that records its calls into a shared log and runs an optional action.
struct Probe : kivo_EventListener {
  Probe(std::string name, std::vector<std::string>* log) : name(std::move(name)), log(log) {}
  void handleEvent(int32_t type, lang_Object* source, lang_Object* event) override {
    // Logged before the action runs, so the calls of a nested fire appear after the call that
    // caused them, as in a:1, a:2, b:2.
    log->push_back(name + ":" + std::to_string(type));
    lastSource = source;
    lastEvent = event;
    if (action) action();
  }
  std::string name;
  std::vector<std::string>* log;
  std::function<void()> action;
  lang_Object* lastSource = nullptr;
  lang_Object* lastEvent = nullptr;
};
KV_REF(Probe);

class EventListTest : public ::testing::Test {
 public:
  void SetUp() override { kivo_EventListenerList::pool = nullptr; }
  void TearDown() override { kivo_EventListenerList::pool = nullptr; }
  Probe__ref probe(const std::string& name) { return Probe__ref(new Probe(name, &log)); }
  // Returns a copy of the calls made by this fire, including those of fires nested in it. The log
  // is cleared first, so earlier fires do not show.
  std::vector<std::string> fire(int type = 1) {
    log.clear();
    source->fireEvent(type, nullptr);
    return log;
  }
  kivo_EventSource__ref source = new kivo_EventSource();
  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(EventListTest, GrowthAndCompaction) {
  struct Case {
    const char* name;
    int removeBefore;  // index removed before the ninth add, -1 for none
    bool duringFire;   // ninth add made by a listener during a fire
    int length;        // entries length afterwards
    int size;
  };
  // Eight listeners fill the first array, so the ninth add needs room. With all eight live the
  // length doubles to 16. With index 3 removed, the seven live ones move together and the ninth
  // takes slot 7, so the length stays 8. During a fire nothing may move under the walk, so the
  // array grows despite the hole.
  const Case cases[] = {
      {"all live: grows to 16", -1, false, 16, 9},
      {"one hole: compacts to 7 and appends", 3, false, 8, 8},
      {"full during a fire: always grows", 3, true, 16, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    source = new kivo_EventSource();
    std::vector<Probe__ref> ps;
    for (int i = 0; i < 8; ++i) {
      ps.push_back(probe("p" + std::to_string(i)));
      source->addListener(ps.back().get());
    }
    if (c.removeBefore >= 0) source->removeListener(ps[c.removeBefore].get());
    Probe__ref ninth = probe("ninth");
    if (c.duringFire) {
      Probe* self = ps[0].get();
      self->action = [this, self, &ninth] {
        source->addListener(ninth.get());
        self->action = nullptr;
      };
      // The result is not needed: the ninth listener joins during this fire and is first called by
      // the next.
      fire();
      // The fire compacts at its end; the grown array keeps its length.
      EXPECT_EQ(source->listeners->entries->length, c.length);
      // Nine slots were in use, one of them a hole, so closing it leaves 9 - 1 = 8.
      EXPECT_EQ(source->listeners->size, 8);
    } else {
      source->addListener(ninth.get());
      EXPECT_EQ(source->listeners->entries->length, c.length);
      EXPECT_EQ(source->listeners->size, c.size);
    }
    // Whichever way room was made, the order must hold: the ninth listener comes last, after the
    // seven or eight others still in the list.
    Log got = fire();
    EXPECT_EQ(got.back(), "ninth:1");
    EXPECT_EQ(static_cast<int>(got.size()), c.removeBefore >= 0 ? 8 : 9);
  }
}

TEST_F(EventListTest, Scenarios) {
  struct Case {
    const char* name;
    std::function<void(EventListTest&)> run;
  };
  const Case cases[] = {
      {"duplicate add is called twice, one remove takes the first only",
       [](EventListTest& t) {
         auto a = t.probe("a"), b = t.probe("b");
         t.source->addListener(a.get());
         t.source->addListener(b.get());
         t.source->addListener(a.get());
         EXPECT_EQ(t.fire(), (Log{"a:1", "b:1", "a:1"}));
         // Takes out the first of the two entries for a, so the one added after b is left and the
         // order becomes b, a.
         t.source->removeListener(a.get());
         EXPECT_EQ(t.fire(), (Log{"b:1", "a:1"}));
       }},
      {"self-removal: called now, not later",
       [](EventListTest& t) {
         auto a = t.probe("a"), b = t.probe("b");
         // Captures a plain pointer. The action is stored in the probe itself, so a counted
         // reference would make the probe hold itself and never be freed.
         a->action = [&t, p = a.get()] { t.source->removeListener(p); };
         t.source->addListener(a.get());
         t.source->addListener(b.get());
         // The slot of a is emptied without shifting b, so the walk still finds b in its place.
         EXPECT_EQ(t.fire(), (Log{"a:1", "b:1"}));
         EXPECT_EQ(t.fire(), (Log{"b:1"}));
       }},
      {"removing a later listener prevents its call",
       [](EventListTest& t) {
         auto a = t.probe("a"), b = t.probe("b"), c = t.probe("c");
         a->action = [&t, p = b.get()] { t.source->removeListener(p); };
         for (auto* p : {a.get(), b.get(), c.get()}) t.source->addListener(p);
         // The slot of b is empty by the time the walk gets there. It is passed over, and c is not
         // lost with it.
         EXPECT_EQ(t.fire(), (Log{"a:1", "c:1"}));
       }},
      {"a listener added during a fire is first called by the next one",
       [](EventListTest& t) {
         auto a = t.probe("a"), b = t.probe("b");
         a->action = [&t, p = b.get(), a = a.get()] {
           t.source->addListener(p);
           a->action = nullptr;
         };
         t.source->addListener(a.get());
         // b is in the list when the call of a returns, yet this fire ends without reaching it.
         EXPECT_EQ(t.fire(), (Log{"a:1"}));
         EXPECT_EQ(t.fire(), (Log{"a:1", "b:1"}));
       }},
      {"last removal outside a fire pools the list",
       [](EventListTest& t) {
         auto a = t.probe("a");
         t.source->addListener(a.get());
         // Kept for comparing addresses. The pool's reference keeps the list alive once the source
         // lets go of it.
         kivo_EventListenerList* list = t.source->listeners.get();
         t.source->removeListener(a.get());
         EXPECT_FALSE(t.source->hasListeners());
         EXPECT_EQ(kivo_EventListenerList::pool.get(), list);
         // The next source to gain a listener takes it from the pool.
         kivo_EventSource__ref other = new kivo_EventSource();
         other->addListener(a.get());
         EXPECT_EQ(other->listeners.get(), list);
         // Reuse takes the list out of the pool, so two sources cannot share it.
         EXPECT_EQ(kivo_EventListenerList::pool, nullptr);
       }},
      {"last removal during a fire keeps the list attached",
       [](EventListTest& t) {
         auto a = t.probe("a");
         a->action = [&t, p = a.get()] {
           t.source->removeListener(p);
           // Still inside the fire: the walk is using the list, so it must not be detached or
           // pooled yet, even with nobody left in it.
           EXPECT_TRUE(t.source->hasListeners());
         };
         t.source->addListener(a.get());
         t.fire();
         EXPECT_TRUE(t.source->hasListeners());
         EXPECT_EQ(kivo_EventListenerList::pool, nullptr);
         // The hole has been cleared away by the end of the fire, but the empty list stays with
         // its source and not in the pool.
         EXPECT_EQ(t.source->listeners->count, 0);
         EXPECT_EQ(t.source->listeners->size, 0);
       }},
      {"remove all during a fire: the rest are skipped, new ones wait",
       [](EventListTest& t) {
         auto a = t.probe("a"), b = t.probe("b"), c = t.probe("c");
         a->action = [&t, p = c.get(), a = a.get()] {
           t.source->removeAllListeners();
           t.source->addListener(p);
           a->action = nullptr;
         };
         t.source->addListener(a.get());
         t.source->addListener(b.get());
         EXPECT_EQ(t.fire(), (Log{"a:1"}));
         EXPECT_EQ(t.fire(), (Log{"c:1"}));
       }},
      {"nested fire with a removal skips nobody in the outer fire",
       [](EventListTest& t) {
         auto a = t.probe("a"), b = t.probe("b"), c = t.probe("c"), d = t.probe("d");
         int depth = 0;
         b->action = [&t, &depth, p = a.get()] {
           // The nested fire calls b again. This check ends that second call at once, so the
           // nesting stops after one level.
           if (depth++ > 0) return;
           t.source->removeListener(p);
           t.source->fireEvent(2, nullptr);  // compacts nothing while the outer fire walks
         };
         for (auto* p : {a.get(), b.get(), c.get(), d.get()}) t.source->addListener(p);
         // The outer fire calls a and b, the nested one b, c and d, then the outer goes on with c
         // and d. Had the nested fire closed the gap left by a, c would have moved from slot 2 to
         // slot 1, and the outer walk, going on at slot 2, would have missed it.
         EXPECT_EQ(t.fire(), (Log{"a:1", "b:1", "b:2", "c:2", "d:2", "c:1", "d:1"}));
         // With the outer fire over, the hole left by a is closed and three listeners remain.
         EXPECT_EQ(t.source->listeners->size, 3);
       }},
      {"nested fire that removes the last listener never recycles a running list",
       [](EventListTest& t) {
         auto a = t.probe("a"), b = t.probe("b");
         int depth = 0;
         a->action = [&t, &depth, a = a.get(), b = b.get()] {
           if (depth++ > 0) return;
           t.source->fireEvent(2, nullptr);
           // The nested fire has ended, but the outer one is still walking. The list must still
           // count as firing here, or removing b, the last listener, would put it in the pool
           // while in use.
           t.source->removeListener(a);
           t.source->removeListener(b);
         };
         t.source->addListener(a.get());
         t.source->addListener(b.get());
         EXPECT_EQ(t.fire(), (Log{"a:1", "a:2", "b:2"}));
         EXPECT_EQ(kivo_EventListenerList::pool, nullptr);
         // Outside a fire this sends the list to the pool, although it has been empty since the
         // fire.
         t.source->removeAllListeners();
         EXPECT_NE(kivo_EventListenerList::pool, nullptr);
       }},
      {"add that grows, then remove, in one fire: the removed one is not called",
       [](EventListTest& t) {
         std::vector<Probe__ref> ps;
         for (int i = 0; i < 8; ++i) ps.push_back(t.probe("p" + std::to_string(i)));
         auto extra = t.probe("x");
         ps[0]->action = [&t, &ps, x = extra.get()] {
           t.source->addListener(x);                  // full: grows during the fire
           t.source->removeListener(ps[5].get());     // must reach the array being walked
           ps[0]->action = nullptr;
         };
         for (auto& p : ps) t.source->addListener(p.get());
         Log got = t.fire();
         // p5 is missing because its removal reached the array being walked and not just the grown
         // one. x is missing because it was added during the fire.
         EXPECT_EQ(got, (Log{"p0:1", "p1:1", "p2:1", "p3:1", "p4:1", "p6:1", "p7:1"}));
       }},
      {"source and event are passed through, a null event as null",
       [](EventListTest& t) {
         auto a = t.probe("a");
         t.source->addListener(a.get());
         lang_Object__ref ev = new lang_Object();
         t.source->fireEvent(7, ev.get());
         EXPECT_EQ(a->lastSource, t.source.get());
         EXPECT_EQ(a->lastEvent, ev.get());
         t.source->fireEvent(7, nullptr);
         EXPECT_EQ(a->lastEvent, nullptr);
       }},
      {"fire without listeners calls nothing, removal from none does nothing",
       [](EventListTest& t) {
         auto a = t.probe("a");
         // A source without listeners has no list to walk, so the fire and both removals must cope
         // with that.
         EXPECT_EQ(t.fire(), Log{});
         t.source->removeListener(a.get());
         t.source->removeAllListeners();
         EXPECT_FALSE(t.source->hasListeners());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    source = new kivo_EventSource();
    // An earlier scenario may have left its list in the pool, which would upset the checks for an
    // empty pool.
    kivo_EventListenerList::pool = nullptr;
    c.run(*this);
  }
}

TEST_F(EventListTest, ThrowingListenerLeavesTheListUsable) {
  auto thrower = probe("t");
  thrower->action = [] { kv_throw<lang_RuntimeException>(std::string_view("boom")); };
  auto later = probe("later");
  source->addListener(thrower.get());
  source->addListener(later.get());
  KV_EXPECT_THROW(source->fireEvent(1, nullptr), lang_RuntimeException);
  EXPECT_EQ(log, (Log{"t:1"}));  // the rest are not called
  // The firing state must end even when an exception cuts the walk short. Otherwise later adds
  // would grow the array instead of compacting it, and the last removal would not pool the list.
  EXPECT_FALSE(source->listeners->isFiring());
  // Add/remove cycles with fires that keep throwing: holes are compacted, the array stays small.
  for (int i = 0; i < 200; ++i) {
    // At most three listeners are live at a time. If holes were never closed, 200 rounds on top of
    // the first two listeners would need 202 slots, far above the 8 allowed below.
    auto p = probe("p");
    source->addListener(p.get());
    KV_EXPECT_THROW(source->fireEvent(1, nullptr), lang_RuntimeException);
    source->removeListener(p.get());
  }
  EXPECT_LE(source->listeners->entries->length, 8);
  // Removing the last listeners now pools the list.
  source->removeListener(thrower.get());
  source->removeListener(later.get());
  EXPECT_FALSE(source->hasListeners());
}

}  // namespace
