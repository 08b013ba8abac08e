// Throughput of CRC-32 and Base64 over save- and signature-sized data, byte-buffer round trips
// and the buddy allocator's allocate/free cycle.
#include <benchmark/benchmark.h>

#include "framework/util/Base64.h"
#include "framework/util/BuddyAllocator.h"
#include "framework/util/ByteArrayBuffer.h"
#include "framework/util/CRC32.h"

namespace {

// Byte i is the low byte of i * 131 + 7, so the data is the same on every run: 7, then 138 stored
// as -118, then 269 cut to 13. As 131 is odd, all 256 values come up before the pattern repeats.
ArrayRef<int8_t> data(int32_t n) {
  ArrayRef<int8_t> a = Array<int8_t>::make(n);
  for (int32_t i = 0; i < n; ++i) (*a)[i] = static_cast<int8_t>(i * 131 + 7);
  return a;
}

void BM_CRC32(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  ArrayRef<int8_t> a = data(n);
  kivo_util_CRC32__ref crc = new kivo_util_CRC32();
  for (auto _ : state) benchmark::DoNotOptimize(crc->update(a.get(), 0, n));
  state.SetBytesProcessed(state.iterations() * n);
}
BENCHMARK(BM_CRC32)->Arg(64)->Arg(4096)->Arg(1 << 20);

void BM_Base64Encode(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  ArrayRef<int8_t> a = data(n);
  for (auto _ : state) benchmark::DoNotOptimize(kivo_util_Base64::encodeString(a.get(), 0, n));
  state.SetBytesProcessed(state.iterations() * n);
}
BENCHMARK(BM_Base64Encode)->Arg(256)->Arg(1 << 16);

void BM_Base64Decode(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  ArrayRef<int8_t> a = data(n);
  // The text is made before the timed loop, so only decode is measured.
  lang_String__ref text = kivo_util_Base64::encodeString(a.get(), 0, n);
  for (auto _ : state) benchmark::DoNotOptimize(kivo_util_Base64::decode(text.get()));
  // Counts the n decoded bytes, not the longer text, so the rate compares directly with the
  // encoder's.
  state.SetBytesProcessed(state.iterations() * n);
}
BENCHMARK(BM_Base64Decode)->Arg(256)->Arg(1 << 16);

void BM_ByteBufferRoundTrip(benchmark::State& state) {
  kivo_util_ByteArrayBuffer__ref buf = new kivo_util_ByteArrayBuffer(4096);
  lang_String__ref name = lang_String::literal(u"Player One \u00E9\u4E00");
  for (auto _ : state) {
    buf->reset();
    for (int i = 0; i < 64; ++i) {
      buf->writeInt(i);
      buf->writeShort(i);
      buf->writeString(name.get());
    }
    buf->reset();
    int64_t sum = 0;
    for (int i = 0; i < 64; ++i) {
      // The reads must follow the writes field for field, int, short, string, since nothing here
      // marks where a record begins.
      sum += buf->readInt() + buf->readShort();
      sum += buf->readString()->length();
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ByteBufferRoundTrip);

void BM_BuddyAllocateFree(benchmark::State& state) {
  kivo_util_BuddyAllocator__ref a = new kivo_util_BuddyAllocator(256, 65536);
  int32_t held[64];
  for (auto _ : state) {
    // Sizes run unevenly from 256 to 4233: i = 41 asks for 256 + 3977, and i = 42 wraps round to
    // 256 + 74 = 330.
    for (int i = 0; i < 64; ++i) held[i] = a->allocate(256 + (i * 97) % 4000);
    // Odd entries go back first, from 63 down to 1, then the even ones, so the order of release is
    // neither that of allocation nor its plain reverse.
    for (int i = 63; i >= 0; i -= 2) a->free(held[i]);
    for (int i = 62; i >= 0; i -= 2) a->free(held[i]);
  }
  state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_BuddyAllocateFree);

}  // namespace
