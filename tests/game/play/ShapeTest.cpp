// Shapes, sprite animation, complex effects and animations: records read back through the
// program's reader, the frames each mechanism steps through, and what is drawn.

#include <climits>

#include "PlayFixture.h"
#include "framework/math/FP.h"
#include "game/play/Animation.h"
#include "game/play/ComplexEffect.h"
#include "game/play/SpriteShape.h"
#include "game/play/TextShape.h"

namespace {

using kv_test::PlayFixture;

// Exercises shapes at three levels: the transform and tint a record leaves in them, the frame
// counters behind step and apply, and the pixels draw puts on the canvas. Tests that need records
// call loadDatums and fetch datums by pinned index; the others build objects by hand. In an
// effect, step moves the frame on and applies the animations to their targets, and draw places the
// members under the parent transform. Coordinates, scales and opacities are 16.16 fixed point, so
// 65536 is 1.0; speeds count in 1/256.
class ShapeTest : public PlayFixture {};

TEST_F(ShapeTest, RecordsBecomeTheLocalTransform) {
  loadDatums(
      "turned: {class: SpriteShape, index: 0, sprite: 0, rotation: 90, scaleX: 2.0, scaleY: 0.5, x: 10.5, y: -3}\n"
      "plain: {class: SpriteShape, index: 1, sprite: 0, colour: '#102030', additive: true}\n"
      "half: {class: TextShape, index: 2, font: 0, rotation: 180, scaleX: 3}\n");
  // a and c are scaleX times cosine and sine; b and d are scaleY times minus sine and cosine. In
  // row 0, c = 1 * 2.0 = 131072, b = -1 * 0.5 = -32768 and tx = 10.5 * 65536 = 688128. A colour
  // written without alpha comes out opaque, and a record without a colour is opaque white, -1.
  struct {
    int32_t index;
    int32_t cos, sin, a, b, c, d, tx, ty, colour, additive;
  } rows[] = {
      // 90 degrees: the rotation takes the scales across.
      {0, 0, 65536, 0, -32768, 131072, 0, 688128, -196608, -1, 0},
      // 0 degrees keeps cos 1, sin 0.
      {1, 65536, 0, 65536, 0, 0, 65536, 0, 0, static_cast<int32_t>(0xFF102030), 1},
      {2, -65536, 0, -196608, 0, 0, -65536, 0, 0, -1, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.index);
    velmarch_Shape__ref s = datum<velmarch_Shape>(r.index);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->rotationCos, r.cos);
    EXPECT_EQ(s->rotationSin, r.sin);
    const kivo_Transform2D* t = s->localTransform.get();
    EXPECT_EQ((std::vector<int32_t>{t->a, t->b, t->c, t->d, t->tx, t->ty}),
              (std::vector<int32_t>{r.a, r.b, r.c, r.d, r.tx, r.ty}));
    EXPECT_EQ(s->colour, r.colour);
    EXPECT_EQ(s->additive, r.additive);
    EXPECT_TRUE(s->visible);
    EXPECT_EQ(s->alpha, 255);
  }
  EXPECT_EQ(datum<velmarch_SpriteShape>(0)->sprite, kivo_Sprite::get(0));
  EXPECT_EQ(datum<velmarch_TextShape>(2)->font, kivo_Font::byIndex(0));
  EXPECT_EQ(datum<velmarch_TextShape>(2)->geometry, nullptr) << "nothing gives a text shape its text";
}

TEST_F(ShapeTest, AlphaIsOpacityTimes255WithoutClamping) {
  // The product with 255 loses its fraction: half opacity is 127.5, cut to 127, while 2.0 gives
  // 510 and -1.0 gives -255.
  const int32_t cases[][2] = {{0x8000, 127}, {0x10000, 255}, {0, 0}, {0x20000, 510}, {-0x10000, -255}};
  velmarch_Shape__ref s = new velmarch_Shape();
  for (const auto& c : cases) {
    s->setAlpha(c[0]);
    EXPECT_EQ(s->alpha, c[1]) << c[0];
  }
}

TEST_F(ShapeTest, SpriteAnimationsRunTheirFramesForTheirLoops) {
  // The first step after setAnimation stays on the first frame, so four frames take four steps,
  // and isPlaying turns false on the step that reaches the last one. The endless animation wraps
  // from 7 to 4 instead.
  struct {
    int32_t animation;
    std::vector<int32_t> frames;  // after each step
    std::vector<bool> playing;
  } rows[] = {
      {1, {4, 5, 6, 7, 7, 7}, {true, true, true, false, false, false}},
      {2, {4, 5, 6, 7, 4, 5, 6, 7, 4}, {true, true, true, true, true, true, true, true, true}},
      {0, {0, 1, 2, 3, 3}, {true, true, true, false, false}},
  };
  // One shape runs all rows, so setAnimation must also clear the progress of the run before: the
  // last row follows an animation that had not ended.
  velmarch_SpriteShape__ref s = new velmarch_SpriteShape();
  s->setSprite(kivo_Sprite::get(kv_test::DOT_SPRITE).get());
  for (const auto& r : rows) {
    SCOPED_TRACE(r.animation);
    s->setAnimation(r.animation);
    EXPECT_EQ(s->currentFrame, s->firstFrame);
    EXPECT_TRUE(s->isPlaying());
    for (size_t i = 0; i < r.frames.size(); ++i) {
      s->step();
      EXPECT_EQ(s->currentFrame, r.frames[i]) << "step " << i + 1;
      EXPECT_EQ(s->isPlaying(), r.playing[i]) << "step " << i + 1;
    }
  }
  KV_EXPECT_THROW(s->setAnimation(3), lang_IndexOutOfBoundsException);
  velmarch_SpriteShape__ref bare = new velmarch_SpriteShape();
  KV_EXPECT_THROW(bare->setAnimation(0), lang_IllegalStateException);
  bare->step();  // no animation yet: nothing to divide by
  EXPECT_EQ(bare->currentFrame, 0);
}

TEST_F(ShapeTest, ComplexEffectsLoopThenFreezeOnTheirLastFrame) {
  loadDatums(
      "twice: {class: ComplexEffect, index: 0, loops: 2, frameCount: 10}\n"
      "always: {class: ComplexEffect, index: 1, loops: 0, frameCount: 3}\n");
  velmarch_ComplexEffect__ref twice = datum<velmarch_ComplexEffect>(0);
  // 2 loops of 10 frames give 2 * 10 - 1 = 19. Unlike a sprite animation, the first step already
  // moves to frame 1; step 10 wraps to 0, and from step 19 on the effect rests at 19 % 10 = 9.
  EXPECT_EQ(twice->limit, 19);
  std::vector<int32_t> frames;
  for (int i = 0; i < 25; ++i) {
    twice->step();
    frames.push_back(twice->currentFrame);
  }
  EXPECT_EQ(frames, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 9, 9, 9, 9}));
  velmarch_ComplexEffect__ref always = datum<velmarch_ComplexEffect>(1);
  // Zero loops means no end, held as the largest limit.
  EXPECT_EQ(always->limit, INT_MAX);
  frames.clear();
  for (int i = 0; i < 7; ++i) {
    always->step();
    frames.push_back(always->currentFrame);
  }
  EXPECT_EQ(frames, (std::vector<int32_t>{1, 2, 0, 1, 2, 0, 1}));
}

// A step curve with a key at every frame 0..d holding (frame, 7), so that a position
// animation's x is the curve time it was given.
kivo_Curve__ref ramp(int32_t d) {
  kivo_Curve__ref c = new kivo_Curve();
  c->keyTimes = Array<int32_t>::make(d + 1);
  c->keyValues = Array<int32_t>::make(2 * (d + 1));
  for (int32_t t = 0; t <= d; ++t) {
    (*c->keyTimes)[t] = t;
    (*c->keyValues)[2 * t] = t << 16;
    (*c->keyValues)[2 * t + 1] = 7 << 16;
  }
  c->channels = 2;
  c->type = kivo_Curve::STEP;
  // Nothing derives the duration from the keys here, and an animation leaves its target alone when
  // the curve has none, so it must be set by hand.
  c->duration = d;
  return c;
}

TEST_F(ShapeTest, AnimationsRunTheirCurvesAtTheirSpeedForTheirRepeats) {
  // Curve time is frame * speed / 256, rounded down: 37 * 128 / 256 = 18.5 gives 18. With repeats
  // above 0 it stops at repeats * duration - 1, so frame 45 in two repeats of 20 is held at 39,
  // and 39 % 20 = 19. Zero or negative repeats wrap without end: 7 * 384 / 256 = 10.5 gives 10,
  // and 10 % 10 = 0.
  struct {
    int32_t repeats, speed, duration, frame, time;
  } rows[] = {
      {1, 128, 20, 1, 0},  {1, 128, 20, 2, 1},   {1, 128, 20, 37, 18}, {1, 128, 20, 38, 19},
      {1, 128, 20, 39, 19}, {1, 128, 20, 400, 19}, {0, 256, 20, 25, 5},  {0, 256, 20, 20, 0},
      {2, 256, 20, 25, 5},  {2, 256, 20, 39, 19},  {2, 256, 20, 45, 19}, {1, 512, 20, 5, 10},
      {-1, 384, 10, 7, 0},  {3, 0, 20, 90, 0},
  };
  velmarch_Shape__ref target = new velmarch_Shape();
  velmarch_Animation__ref a = new velmarch_Animation();
  a->target = target;
  a->property = velmarch_Animation::POSITION;
  for (const auto& r : rows) {
    a->curve = ramp(r.duration);
    a->repeats = r.repeats;
    a->speed = r.speed;
    a->apply(r.frame);
    EXPECT_EQ(target->x, r.time << 16) << r.repeats << " repeats, speed " << r.speed << ", frame " << r.frame;
    EXPECT_EQ(target->y, 7 << 16);
    EXPECT_EQ(target->localTransform->tx, target->x);
  }
}

TEST_F(ShapeTest, EachPropertySetsItsOwnFieldsAndOthersNothing) {
  kivo_Curve__ref curve = new kivo_Curve();
  curve->keyTimes = Array<int32_t>::of({0, 10});
  // Both keys hold 90.0 and 1.5 (3 << 15), so the frame does not matter, and 90 gives a distinct
  // result as a scale, an angle in degrees or a position.
  curve->keyValues = Array<int32_t>::of({90 << 16, 3 << 15, 90 << 16, 3 << 15});
  curve->channels = 2;
  curve->type = kivo_Curve::STEP;
  curve->duration = 10;
  velmarch_Animation__ref a = new velmarch_Animation();
  a->curve = curve;
  a->repeats = 1;
  a->speed = 256;
  struct Expected {
    int32_t scaleX, scaleY, cos, sin, x, y, alpha;
  };
  const int32_t ninety = 90 << 16, oneAndHalf = 3 << 15;
  // Rotation, alpha and opacity take the first channel alone; 90.0 as an opacity is not clamped
  // and gives 90 * 255 = 22950.
  const struct {
    int32_t property;
    Expected after;
  } rows[] = {
      {velmarch_Animation::SCALE, {ninety, oneAndHalf, 65536, 0, 0, 0, 255}},
      {velmarch_Animation::ROTATION, {65536, 65536, 0, 65536, 0, 0, 255}},
      {velmarch_Animation::POSITION, {65536, 65536, 65536, 0, ninety, oneAndHalf, 255}},
      {velmarch_Animation::ALPHA, {65536, 65536, 65536, 0, 0, 0, (ninety * 255) >> 16}},
      {velmarch_Animation::OPACITY, {65536, 65536, 65536, 0, 0, 0, (ninety * 255) >> 16}},
      {5, {65536, 65536, 65536, 0, 0, 0, 255}},
      {-1, {65536, 65536, 65536, 0, 0, 0, 255}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.property);
    velmarch_Shape__ref s = new velmarch_Shape();
    a->target = s;
    a->property = r.property;
    (*velmarch_Animation::curveValues)[0] = 12345;
    a->apply(3);
    const Expected& e = r.after;
    EXPECT_EQ((std::vector<int32_t>{s->scaleX, s->scaleY, s->rotationCos, s->rotationSin, s->x, s->y, s->alpha}),
              (std::vector<int32_t>{e.scaleX, e.scaleY, e.cos, e.sin, e.x, e.y, e.alpha}));
    // curveValues is a static buffer that evaluation writes into, so the mark 12345 would be gone
    // had the curve been read.
    if (r.property > velmarch_Animation::OPACITY || r.property < 0) {
      EXPECT_EQ((*velmarch_Animation::curveValues)[0], 12345) << "the curve is not evaluated";
    }
  }
  // A curve with no duration is never divided by.
  velmarch_Shape__ref s = new velmarch_Shape();
  a->target = s;
  a->property = velmarch_Animation::POSITION;
  a->curve = new kivo_Curve();
  a->apply(5);
  EXPECT_EQ(s->x, 0);
}

TEST_F(ShapeTest, AComplexEffectAppliesItsAnimationsInOrderAtEveryStep) {
  loadDatums(
      "dot: {class: SpriteShape, index: 0, sprite: 0}\n"
      "across: {class: Curve, index: 1, type: linear, keys: [[0, 0.0, 8.0], [16, 32.0, 8.0]]}\n"
      "back: {class: Curve, index: 2, type: linear, keys: [[0, 5.0, 1.0], [10, 5.0, 1.0]]}\n"
      "move: {class: Animation, index: 3, target: dot, curve: across, property: position, speed: 2.0, repeats: 1}\n"
      "fix: {class: Animation, index: 4, target: dot, curve: back, property: position, speed: 0.3}\n"
      "fx: {class: ComplexEffect, index: 5, loops: 1, frameCount: 12, shapes: [dot], animations: [move, fix]}\n"
      "fx2: {class: ComplexEffect, index: 6, loops: 1, frameCount: 12, shapes: [dot], animations: [move]}\n");
  EXPECT_EQ(datum<velmarch_Animation>(4)->speed, 77) << "0.3 in steps of 1/256";
  // Both effects move the same dot but count their own frames, so fx2 starts at its first step
  // whatever fx did.
  velmarch_ComplexEffect__ref fx = datum<velmarch_ComplexEffect>(5), fx2 = datum<velmarch_ComplexEffect>(6);
  velmarch_SpriteShape__ref dot = datum<velmarch_SpriteShape>(0);
  fx->step();
  EXPECT_EQ(dot->x, 5 << 16) << "the later animation wins";
  // The frame advances before the animations run, so the first step gives x = 2 * 2 = 4, not 0.
  // Eight steps stay below the effect's 12 frames, so its own freeze plays no part.
  for (int32_t frame = 1; frame <= 8; ++frame) {
    fx2->step();
    // Speed 2 on a curve of 16 frames: time min(2 f, 15), two pixels a frame.
    EXPECT_EQ(dot->x, std::min(2 * frame, 15) * 2 << 16) << frame;
    EXPECT_EQ(dot->y, 8 << 16);
  }
}

TEST_F(ShapeTest, ShapesDrawUnderTheirParentAndNotWhenHiddenOrTransparent) {
  loadDatums(
      "dot: {class: SpriteShape, index: 0, sprite: 0, x: 10, y: 12, colour: '#00FF00'}\n"
      "label: {class: TextShape, index: 1, font: 0, x: 40, y: 40}\n"
      "fx: {class: ComplexEffect, index: 2, frameCount: 1, shapes: [dot, label]}\n");
  velmarch_ComplexEffect__ref fx = datum<velmarch_ComplexEffect>(2);
  velmarch_SpriteShape__ref dot = datum<velmarch_SpriteShape>(0);
  velmarch_TextShape__ref label = datum<velmarch_TextShape>(1);
  kivo_Transform2D__ref parent = new kivo_Transform2D();
  parent->setTranslation(20 << 16, 30 << 16);
  // Frame 0 is white, tinted green, centred on (10, 12) + (20, 30).
  fx->draw(parent.get());
  // The 8 x 8 frame is anchored at (4, 4), so it covers x 26 to 33 and y 38 to 45; the pixels just
  // outside stay black.
  EXPECT_EQ(gl.pixel(26, 38), 0x00FF00u);
  EXPECT_EQ(gl.pixel(33, 45), 0x00FF00u);
  EXPECT_EQ(gl.pixel(25, 38), 0u);
  EXPECT_EQ(gl.pixel(34, 45), 0u);
  EXPECT_EQ(countLit(), 64) << "the text shape without a text draws nothing";
  EXPECT_EQ(dot->worldTransform->tx, 30 << 16);

  // Half alpha premultiplies the tint; additive drops the alpha, so it adds onto what is there.
  struct {
    int32_t alpha, additive;
    uint32_t onBlack;
  } tints[] = {{128, 0, 0x008000u}, {128, 1, 0x008000u}, {255, 1, 0x00FF00u}};
  for (const auto& t : tints) {
    // Without a clear, an additive draw would add to the round before. On black both blends show
    // the tint alone: 255 * 128 / 255 = 0x80 of green.
    g3d->clear(0xFF000000);
    dot->alpha = t.alpha;
    dot->additive = t.additive;
    fx->draw(parent.get());
    EXPECT_EQ(gl.pixel(30, 42), t.onBlack) << t.alpha << " " << t.additive;
  }
  dot->alpha = 255;
  dot->additive = 0;

  // Nothing is drawn for a hidden or transparent shape.
  for (int mode = 0; mode < 2; ++mode) {
    g3d->clear(0xFF000000);
    // Round 0 hides an opaque shape and round 1 shows a transparent one, so either condition must
    // be enough by itself.
    dot->visible = mode != 0;
    dot->alpha = mode == 0 ? 255 : 0;
    fx->draw(parent.get());
    EXPECT_EQ(countLit(), 0) << mode;
  }

  // Given a text, a text shape centres it on its position under the parent.
  g3d->clear(0xFF000000);
  // The dot stays hidden from here on, so countLit sees the text alone.
  dot->visible = false;
  label->geometry = label->font->createGeometry();
  kivo_TextGeometry::setTextFromString(label->geometry.get(), lang_String::fromUtf8("1").get(), 0);
  ASSERT_EQ(label->geometry->getWidth(), 3);
  ASSERT_EQ(label->geometry->getHeight(), 6);
  fx->draw(parent.get());
  // 3 x 6 at (60 - 1, 70 - 3): off the canvas; move the parent back.
  g3d->clear(0xFF000000);
  // The label now sits at (40 - 10, 40 - 20) = (30, 20). Half of 3 x 6, rounded down, is 1 and 3,
  // so the glyph covers (29, 17) to (31, 22), which is 18 pixels.
  parent->setTranslation(-10 << 16, -20 << 16);
  fx->draw(parent.get());
  EXPECT_EQ(gl.pixel(29, 17), 0xFFFFFFu);
  EXPECT_EQ(gl.pixel(31, 22), 0xFFFFFFu);
  EXPECT_EQ(countLit(), 18);
  label->alpha = 0;
  g3d->clear(0xFF000000);
  fx->draw(parent.get());
  EXPECT_EQ(countLit(), 0);
}

}  // namespace
