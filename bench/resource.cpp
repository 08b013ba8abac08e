// Reading speed of the data reader (strings, int arrays) and curve evaluation.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "framework/core/Resource.h"
#include "framework/math/Curve.h"
#include "tools/compiler/StreamWriter.h"

namespace {

// Writes test data in memory with the content compiler's StreamWriter, copies it into a runtime
// array through bytesOf, and times kivo_Resource reading it back. The curve benchmark reads its
// data once and times only the evaluation. Writer calls and reader calls must agree in type and
// order.
ArrayRef<int8_t> bytesOf(const contentc::StreamWriter& w) {
  ArrayRef<int8_t> a = Array<int8_t>::make(static_cast<int32_t>(w.size()));
  std::memcpy(a->data, w.bytes().data(), w.size());
  return a;
}

void BM_ReadStrings(benchmark::State& state) {
  contentc::StreamWriter w;
  // The text mixes ASCII with two-byte and three-byte UTF-8 sequences, so decoding cannot stay on
  // single bytes.
  for (int i = 0; i < 1000; ++i) w.writeUTF("Card " + std::to_string(i) + " \xC3\xA9t\xC3\xA9 \xE2\x82\xAC");
  ArrayRef<int8_t> data = bytesOf(w);
  kivo_Resource__ref r = new kivo_Resource();
  for (auto _ : state) {
    // Starting again at offset 0 lets each pass read the same bytes; without it the second pass
    // would begin at the end of the data.
    r->init(data.get(), 0, data->length);
    for (int i = 0; i < 1000; ++i) benchmark::DoNotOptimize(r->readUTF());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * data->length);
}
BENCHMARK(BM_ReadStrings);

void BM_ReadIntArrays(benchmark::State& state) {
  contentc::StreamWriter w;
  for (int i = 0; i < 100; ++i) w.writeIntArray(std::vector<int64_t>(256, i));
  ArrayRef<int8_t> data = bytesOf(w);
  kivo_Resource__ref r = new kivo_Resource();
  for (auto _ : state) {
    r->init(data.get(), 0, data->length);
    for (int i = 0; i < 100; ++i) benchmark::DoNotOptimize(r->readIntArray());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * data->length);
}
BENCHMARK(BM_ReadIntArrays);

// One evaluation per frame, the way effects step a curve.
void BM_EvaluateCurve(benchmark::State& state) {
  contentc::StreamWriter w;
  std::vector<int64_t> times, values;
  for (int k = 0; k < 16; ++k) {
    times.push_back(k * 8);
    // Four values follow one another for each key: key 2, component 1 gives (14 + 1) << 14 =
    // 245760.
    for (int c = 0; c < 4; ++c) values.push_back((k * 7 + c) << 14);
  }
  w.writeIntArray(times);
  w.writeIntArray(values);
  w.writeUnsignedByte(4);
  w.writeUnsignedByte(static_cast<int>(state.range(0)));
  ArrayRef<int8_t> data = bytesOf(w);
  kivo_Resource__ref r = new kivo_Resource();
  r->init(data.get(), 0, data->length);
  kivo_Curve__ref curve = new kivo_Curve();
  curve->read(r.get());
  int32_t frame = 0;
  for (auto _ : state) {
    // The remainder wraps the frame count at the curve's duration, so the evaluation keeps
    // sweeping the same keys however many iterations run.
    benchmark::DoNotOptimize(curve->evaluate(frame % curve->getDuration()));
    ++frame;
  }
}
// Both ends are included, so five runs differ only in the last byte written to the curve's data.
BENCHMARK(BM_EvaluateCurve)->DenseRange(0, 4);

}  // namespace
