// Entity pools, damage numbers and sprite effects as the play screen runs them: obtained, set
// up, started, updated, drawn while alive and freed, with nothing allocated once warmed up.

#include <climits>

#include "support/CountingNew.h"
#include "PlayFixture.h"
#include "game/play/DamageEffect.h"
#include "game/play/SpriteEffect.h"

namespace {

using kv_test::PlayFixture;

// Drives entity pools, damage numbers and sprite effects by hand through the life the play screen
// gives them. Damage numbers take their age from the play frame, which the fixture hooks to this
// variable, so a test can jump in time by assigning to it; sprite effects advance with each update
// instead. Dead effects go back to the pool they were made with and are set up again from there.
// The last test runs both kinds together and counts allocations.
int32_t playFrame = 0;

struct Listener : kivo_Base {
  void handleEvent(int32_t, lang_Object*, lang_Object*) override { ++heard; }
  int heard = 0;
};

class EffectTest : public PlayFixture {
 protected:
  void SetUp() override {
    PlayFixture::SetUp();
    velmarch_GameEffect::playFrame = [] { return playFrame; };
    playFrame = 0;
  }
  // The hook and the text buffer are static and outlive the test, so both are put back, before the
  // base fixture takes down what it set up.
  void TearDown() override {
    velmarch_GameEffect::playFrame = [] { return int32_t{0}; };
    velmarch_DamageEffect::textBuffer = nullptr;
    PlayFixture::TearDown();
  }
  // The damage curves: opacity 1.0 fading to 0 over 30 frames; a rise of one pixel a frame.
  void loadDamageCurves() {
    loadDatums(
        "fade: {class: Curve, index: 58, type: linear, keys: [[0, 1.0], [30, 0.0]]}\n"
        "rise: {class: Curve, index: 59, type: linear, keys: [[0, 0.0, 0.0], [32, 0.0, -32.0]]}\n");
  }
};

TEST_F(EffectTest, PoolsHandOutTheLastFreedFirstWithoutItsListeners) {
  velmarch_EntityPool__ref pool = new velmarch_EntityPool();
  // An empty pool gives null and makes nothing itself; the caller then creates the entity, as the
  // last test does.
  EXPECT_EQ(pool->obtain(), nullptr);
  velmarch_Entity__ref a = new velmarch_Entity(), b = new velmarch_Entity();
  Ref<Listener> ear = new Listener();
  a->addListener(ear.get());
  b->addListener(ear.get());
  pool->free(a.get());
  EXPECT_FALSE(a->hasListeners());
  pool->free(b.get());
  EXPECT_FALSE(b->hasListeners());
  a->fireEvent(1, nullptr);
  b->fireEvent(1, nullptr);
  EXPECT_EQ(ear->heard, 0);
  EXPECT_EQ(pool->obtain(), b);
  EXPECT_EQ(pool->obtain(), a);
  EXPECT_EQ(pool->obtain(), nullptr);
  pool->free(a.get());
  pool->clear();
  EXPECT_EQ(pool->obtain(), nullptr);
  // Clearing also cuts the link between pooled entities, so one still held from outside does not
  // keep the others reachable.
  EXPECT_EQ(a->next, nullptr);
}

TEST_F(EffectTest, ADamageNumberLivesForItsCurveAndAgesByThePlayFrame) {
  loadDamageCurves();
  velmarch_EntityPool__ref pool = new velmarch_EntityPool();
  velmarch_DamageEffect__ref d = new velmarch_DamageEffect(pool.get());
  d->setup(12, 32, 20);
  // The life is that of the fade, whose last key is at 30; the rise goes on to 32.
  EXPECT_EQ(d->duration, 30);
  // "-12": three 3-pixel glyphs one pixel apart, 6 high, centred on (32, 20).
  ASSERT_EQ(d->geometry->getWidth(), 11);
  ASSERT_EQ(d->geometry->getHeight(), 6);
  // Positions are 16.16 fixed point and the half size is rounded down: 32 - 11 / 2 is 27, and 20 -
  // 6 / 2 is 17.
  EXPECT_EQ(d->x, 27 << 16);
  EXPECT_EQ(d->y, 17 << 16);
  struct {
    int32_t start, age;
    bool alive;
  } rows[] = {{100, 0, true},  {100, 29, true}, {100, 30, false}, {100, 31, false},
              {INT_MAX - 4, 0, true}, {INT_MAX - 4, 10, true}, {INT_MAX - 4, 29, true}, {INT_MAX - 4, 30, false}};
  for (const auto& r : rows) {
    playFrame = r.start;
    d->start();
    // Added as unsigned numbers, because signed overflow is undefined. From INT_MAX - 4 an age of
    // 10 wraps to a negative frame, and the effect must still see 10 frames and not a huge
    // negative age.
    playFrame = static_cast<int32_t>(static_cast<uint32_t>(r.start) + static_cast<uint32_t>(r.age));
    EXPECT_EQ(d->isAlive(), r.alive) << r.start << " + " << r.age;
  }
  // A pooled number keeps its font, geometry and curves and takes its new text.
  kivo_TextGeometry__ref geometry = d->geometry;
  d->setup(7, 10, 10);
  EXPECT_EQ(d->geometry, geometry);
  EXPECT_EQ(d->geometry->getWidth(), 7);
  EXPECT_EQ(d->x, (10 - 3) << 16);
}

TEST_F(EffectTest, ADamageNumberRisesAndFadesAsItAges) {
  loadDamageCurves();
  velmarch_DamageEffect__ref d = new velmarch_DamageEffect(new velmarch_EntityPool());
  d->setup(1, 30, 30);  // "-1": 7 x 6 with its top-left at (27, 27)
  playFrame = 50;
  d->start();
  struct {
    int32_t age;
    uint32_t grey;
  } rows[] = {{0, 0xFFFFFFu}, {8, 0xBBBBBBu}, {15, 0x7F7F7Fu}};  // opacity 1.0, 22/30 (187), 0.5 (127)
  for (const auto& r : rows) {
    SCOPED_TRACE(r.age);
    g3d->clear(0xFF000000);
    playFrame = 50 + r.age;
    d->draw();
    // One pixel up for each frame of age: the top row is 27, then 19, then 12. Nothing calls
    // update here, so the picture depends on the play frame alone.
    const int32_t top = 27 - r.age;
    EXPECT_EQ(gl.pixel(27, top), r.grey);
    EXPECT_EQ(gl.pixel(33, top + 5), r.grey);
    EXPECT_EQ(gl.pixel(27, top - 1), 0u);
    EXPECT_EQ(gl.pixel(27, top + 6), 0u);
    // Two solid glyphs of 3 by 6 pixels; more would mean that something else was drawn or an
    // earlier picture was left.
    EXPECT_EQ(countLit(), 36);
  }
}

// The play screen's loop for one effect: update, then drop it when dead, else draw it.
struct EffectRun {
  std::vector<int32_t> framesDrawn;
  // Stays 0 when the effect outlives the updates it was given.
  int diedOnUpdate = 0;
};

EffectRun runToTheEnd(velmarch_SpriteEffect* e, int maxUpdates) {
  EffectRun run;
  e->start();
  for (int u = 1; u <= maxUpdates; ++u) {
    e->update();
    if (!e->isAlive()) {
      run.diedOnUpdate = u;
      e->pool->free(e);
      break;
    }
    e->draw();
    // The effect draws through the shared sprite, so the frame found there after the draw is the
    // one just shown.
    run.framesDrawn.push_back(kivo_Sprite::get(kv_test::DOT_SPRITE)->getFrame());
  }
  return run;
}

TEST_F(EffectTest, ASpriteEffectDiesOnTheUpdateThatReachesItsLastFrame) {
  velmarch_EntityPool__ref pool = new velmarch_EntityPool();
  velmarch_SpriteEffect__ref e = new velmarch_SpriteEffect(pool.get());
  e->setup(20, 30, kv_test::DOT_SPRITE, static_cast<int32_t>(0xFF00FFFF));
  EXPECT_EQ(e->shape->worldTransform, e->shape->localTransform);
  EXPECT_EQ(e->shape->additive, 1);
  EXPECT_EQ(e->shape->x, 20 << 16);
  e->start();
  e->update();
  e->draw();
  // Frame 0 (white), tinted, centred on (20, 30).
  EXPECT_EQ(gl.pixel(16, 26), 0x00FFFFu);
  EXPECT_EQ(gl.pixel(23, 33), 0x00FFFFu);
  EXPECT_EQ(countLit(), 64);

  // The effect has already run for one update. The start inside the run must rewind it, or the
  // list would not begin with frame 0.
  EffectRun run = runToTheEnd(e.get(), 10);
  EXPECT_EQ(run.framesDrawn, (std::vector<int32_t>{0, 1, 2})) << "the last frame is never drawn";
  EXPECT_EQ(run.diedOnUpdate, 4);
  EXPECT_EQ(pool->obtain(), e);

  // Set up again from the pool: the same shape, alpha and visibility kept.
  e->shape->alpha = 0;
  e->setup(5, 5, kv_test::DOT_SPRITE, -1);
  EXPECT_EQ(e->shape->alpha, 0);
  g3d->clear(0xFF000000);
  e->start();
  e->update();
  e->draw();
  EXPECT_EQ(countLit(), 0);

  velmarch_SpriteEffect__ref endless = new velmarch_SpriteEffect(pool.get());
  endless->setup(5, 5, kv_test::ENDLESS_SPRITE, -1);
  EXPECT_EQ(runToTheEnd(endless.get(), 500).diedOnUpdate, 0) << "an animation for ever never ends";
  pool->clear();
}

TEST_F(EffectTest, AWarmedUpRunOfEffectsAllocatesNothing) {
  loadDamageCurves();
  velmarch_EntityPool__ref damagePool = new velmarch_EntityPool(), spritePool = new velmarch_EntityPool();
  velmarch_DamageEffect::textBuffer = new kivo_TextBuffer();
  velmarch_GameEffect__ref live[16];
  int count = 0;
  // The sixteen places are more than this mix needs: a number every 7 frames living for 30 leaves
  // about five alive, plus a sprite or two.
  auto add = [&](velmarch_GameEffect* e) {
    if (count < 16) {
      live[count++] = e;
      e->start();
    }
  };
  // One play frame: new effects now and then, then the update, free and draw passes.
  auto frame = [&](int32_t f) {
    if (f % 7 == 0) {
      velmarch_Entity__ref pooled = damagePool->obtain();
      velmarch_DamageEffect__ref d = kv_cast<velmarch_DamageEffect>(pooled);
      if (!d) d = new velmarch_DamageEffect(damagePool.get());
      d->setup(f % 100, 20 + f % 20, 30);
      add(d.get());
    }
    if (f % 3 == 0) {
      velmarch_SpriteEffect__ref s = kv_cast<velmarch_SpriteEffect>(spritePool->obtain());
      if (!s) s = new velmarch_SpriteEffect(spritePool.get());
      s->setup(f % 64, 32, kv_test::DOT_SPRITE, -1);
      add(s.get());
    }
    // Survivors move down over the dead in the same array, in order and without a second list. The
    // slots past the last survivor are then emptied, as they still hold references to moved or
    // freed effects.
    int kept = 0;
    for (int i = 0; i < count; ++i) {
      live[i]->update();
      if (live[i]->isAlive()) {
        live[kept++] = live[i];
      } else {
        live[i]->pool->free(live[i].get());
      }
    }
    for (int i = kept; i < count; ++i) live[i] = nullptr;
    count = kept;
    for (int i = 0; i < count; ++i) live[i]->draw();
    // The frame advances after the drawing, so an effect started in this pass is drawn at age 0.
    ++playFrame;
  };
  // Two hundred frames are several lifetimes of either effect, enough for both pools to hold all
  // the loop needs. From then on each obtain must find one.
  for (int32_t f = 0; f < 200; ++f) frame(f);
  const int64_t before = kv_test::allocationCount();
  for (int32_t f = 200; f < 400; ++f) frame(f);
  EXPECT_EQ(kv_test::allocationCount() - before, 0);
  // Guards against a loop that allocates nothing because no effect is alive.
  EXPECT_GT(count, 0);
  for (velmarch_GameEffect__ref& e : live) e = nullptr;
  damagePool->clear();
  spritePool->clear();
}

}  // namespace
