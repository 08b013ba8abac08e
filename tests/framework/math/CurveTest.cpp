/*
 * Checks animation curves: their reading, their evaluation by type, and the segment they remember
 * between calls. A test writes a record to bytes, reads it into a curve and compares the values at
 * chosen times in 16.16 fixed point. evaluate returns one static array that the next call
 * overwrites, so a result has to be used or copied first; evaluateInto fills an array of the
 * caller's.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/math/Curve.h"
#include "framework/core/AssetDir.h"
#include "support/Expect.h"
#include "tools/compiler/StreamWriter.h"

namespace {

// 16.16 fixed point, with any finer fraction cut off toward zero.
constexpr int32_t F(double v) { return static_cast<int32_t>(v * 65536); }

std::vector<uint8_t> curveRecord(const std::vector<int64_t>& times, const std::vector<int64_t>& values, int channels,
                                 int type) {
  contentc::StreamWriter w;
  // This order, times, values, channel count, type, is the one kivo_Curve::read expects.
  w.writeIntArray(times);
  w.writeIntArray(values);
  w.writeUnsignedByte(channels);
  w.writeUnsignedByte(type);
  return w.bytes();
}

kivo_Curve__ref makeCurve(const std::vector<int64_t>& times, const std::vector<int64_t>& values, int channels,
                          int type) {
  kivo_Curve__ref c = new kivo_Curve();
  c->read(readerOver(curveRecord(times, values, channels, type)).get());
  return c;
}

// Three keys at 0, 10 and 30; channel 0 runs 0, 4, 8 and channel 1 runs 2, 6, 2.
kivo_Curve__ref sample(int type) {
  // Values are stored key by key with the channels side by side, so {F(0), F(2)} is the first key.
  return makeCurve({0, 10, 30}, {F(0), F(2), F(4), F(6), F(8), F(2)}, 2, type);
}

TEST(CurveTest, EveryTypeAtEveryPlaceOfTheCurve) {
  struct Case {
    int type;
    int32_t t;
    int32_t ch0, ch1;
  };
  // LINEAR runs on before the first key but holds the last value after the end. CUBIC halfway
  // through a segment weighs its four keys -1, 5, 5, -1 over 8: channel 0 at time 5 sees 0, 0, 4,
  // 8, so (20 - 8) / 8 = 1.5. The COSINE row at 15 fits a weight of 9596 / 65536: 262144 + 4 *
  // 9596 = 300528.
  const Case cases[] = {
      {kivo_Curve::LINEAR, -5, F(-2), F(0)},  // extrapolates back from the first two keys
      {kivo_Curve::LINEAR, 0, F(0), F(2)},
      {kivo_Curve::LINEAR, 5, F(2), F(4)},
      {kivo_Curve::LINEAR, 10, F(4), F(6)},
      {kivo_Curve::LINEAR, 15, F(5), F(5)},
      {kivo_Curve::LINEAR, 30, F(8), F(2)},
      {kivo_Curve::LINEAR, 40, F(8), F(2)},
      {kivo_Curve::BLEND, -5, F(-2), F(3)},
      {kivo_Curve::BLEND, 0, F(0), F(2)},
      {kivo_Curve::BLEND, 5, F(2), F(5)},
      {kivo_Curve::BLEND, 10, F(4), F(6)},
      {kivo_Curve::BLEND, 20, F(6.5), F(3.5)},  // channel 1 blends towards its own last value
      {kivo_Curve::BLEND, 40, F(8), F(2)},
      {kivo_Curve::CUBIC, 0, F(0), F(2)},
      {kivo_Curve::CUBIC, 5, F(1.5), F(4.5)},  // channel 1's key before is its own first value
      {kivo_Curve::CUBIC, 10, F(4), F(6)},
      {kivo_Curve::CUBIC, 20, F(6.5), F(4.5)},
      {kivo_Curve::CUBIC, 30, F(8), F(2)},
      {kivo_Curve::STEP, -5, F(0), F(2)},
      {kivo_Curve::STEP, 5, F(0), F(2)},
      {kivo_Curve::STEP, 10, F(4), F(6)},
      {kivo_Curve::STEP, 30, F(4), F(6)},  // the last segment's first key
      {kivo_Curve::STEP, 99, F(4), F(6)},
      {kivo_Curve::COSINE, 0, F(0), F(2)},
      {kivo_Curve::COSINE, 5, F(2), F(4)},
      {kivo_Curve::COSINE, 15, 300528, 354832},  // a quarter through: w = (1 - cos(pi/4)) / 2
      {kivo_Curve::COSINE, 30, F(8), F(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " at " << c.t);
    kivo_Curve__ref curve = sample(c.type);
    ArrayRef<int32_t> out = curve->evaluate(c.t);
    EXPECT_EQ(out, kivo_Curve::sharedResult);
    EXPECT_EQ((*out)[0], c.ch0);
    EXPECT_EQ((*out)[1], c.ch1);
  }
}

TEST(CurveTest, ChannelCountsAndUnknownTypes) {
  for (int channels = 1; channels <= 4; ++channels) {
    std::vector<int64_t> values;
    for (int key = 0; key < 2; ++key) {
      for (int i = 0; i < channels; ++i) values.push_back(F(key * 10 + i));
    }
    kivo_Curve__ref curve = makeCurve({0, 4}, values, channels, kivo_Curve::LINEAR);
    // Five slots for at most four channels: the -1 left behind shows that nothing is written past
    // the curve's own. Time 1 of 4 is a quarter of the way, so channel i is 2.5 + i.
    ArrayRef<int32_t> out = Array<int32_t>::of({-1, -1, -1, -1, -1});
    curve->evaluateInto(1, out.get());
    for (int i = 0; i < 5; ++i) EXPECT_EQ((*out)[i], i < channels ? F(2.5 + i) : -1) << channels << " " << i;
  }
  kivo_Curve__ref odd = makeCurve({0, 4}, {F(1), F(2)}, 1, 5);
  ArrayRef<int32_t> out = Array<int32_t>::of({7});
  odd->evaluateInto(2, out.get());
  // An unknown type reads without an error and leaves the output as it was.
  EXPECT_EQ((*out)[0], 7);
  ArrayRef<int32_t> small = Array<int32_t>::make(1);
  // The sample has two channels, so one slot is too few.
  KV_EXPECT_THROW(sample(kivo_Curve::LINEAR)->evaluateInto(0, small.get()), lang_IndexOutOfBoundsException);
  KV_EXPECT_THROW(kivo_Curve__ref(new kivo_Curve())->evaluate(0), lang_IllegalStateException);
}

TEST(CurveTest, RememberedSegmentNeverGivesStaleResults) {
  const std::vector<int64_t> times = {0, 3, 7, 12, 20, 21};
  const std::vector<int64_t> values = {F(0), F(5), F(-3), F(9), F(1), F(4)};
  kivo_Curve__ref swept = makeCurve(times, values, 1, kivo_Curve::CUBIC);
  // Forward steps, jumps back and times outside the keys, so that the remembered segment is often
  // the wrong one to start from.
  const int32_t order[] = {0, 1, 2, 4, 6, 8, 11, 13, 17, 19, 20, 21, 25, 19, 2, 14, 0, 20, 3, -4, 12, 7};
  for (int32_t t : order) {
    kivo_Curve__ref fresh = makeCurve(times, values, 1, kivo_Curve::CUBIC);
    // The number is copied out here because the next evaluate overwrites the shared array.
    int32_t expected = (*fresh->evaluate(t))[0];
    EXPECT_EQ((*swept->evaluate(t))[0], expected) << t;
    // The remembered segment must equal the one a search from segment 0 finds.
    EXPECT_EQ(swept->segment, swept->findSegment(t, 0)) << t;
  }
}

TEST(CurveTest, ReadingTakesExactlyItsBytesAndRefusesCurvesThatCannotEvaluate) {
  std::vector<uint8_t> bytes = curveRecord({0, 6, 9}, {1, 2, 3}, 1, kivo_Curve::STEP);
  bytes.push_back(0x42);
  kivo_Resource__ref r = readerOver(bytes);
  kivo_Curve__ref curve = new kivo_Curve();
  curve->segment = 1;
  curve->read(r.get());
  // The extra byte comes next only if reading consumed the record exactly.
  EXPECT_EQ(r->readByte(), 0x42);
  EXPECT_EQ(curve->getDuration(), 9);
  EXPECT_EQ(curve->duration, 9);
  EXPECT_EQ(curve->channels, 1);
  EXPECT_EQ(curve->type, kivo_Curve::STEP);
  EXPECT_EQ(curve->segment, 1);  // reading keeps the remembered segment

  struct Bad {
    const char* what;
    std::vector<int64_t> times, values;
    int channels;
  };
  // Keys times channels must equal the number of values: two keys and two channels need four. The
  // last two rows meet that rule, 0 and 10 values, so the channel count alone, limited to 1 to 4,
  // gets them refused.
  const Bad bad[] = {
      {"one key", {0}, {1}, 1},
      {"no keys", {}, {}, 1},
      {"equal times", {0, 5, 5}, {1, 2, 3}, 1},
      {"descending times", {5, 0}, {1, 2}, 1},
      {"negative time", {-1, 5}, {1, 2}, 1},
      {"time past 32767", {0, 40000}, {1, 2}, 1},
      {"too few values", {0, 5}, {1, 2, 3}, 2},
      {"too many values", {0, 5}, {1, 2, 3}, 1},
      {"no channels", {0, 5}, {}, 0},
      {"five channels", {0, 5}, {1, 2, 3, 4, 5, 1, 2, 3, 4, 5}, 5},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.what);
    kivo_Curve__ref c = new kivo_Curve();
    KV_EXPECT_THROW(c->read(readerOver(curveRecord(b.times, b.values, b.channels, 0)).get()), lang_IllegalArgumentException);
    // A refused record leaves the curve unread.
    EXPECT_EQ(c->keyTimes, nullptr);
  }
}

}  // namespace
