// The object model's hot paths: handle copies and releases, string hashing and comparison.
#include <benchmark/benchmark.h>

#include <vector>

#include "runtime/Runtime.h"

namespace {

// Times the costs that nearly all code on this object model pays: taking and dropping handles,
// making objects, and hashing and comparing strings. The string inputs come from makeText and are
// chosen so that no shortcut can answer early.
void BM_HandleCopyRelease(benchmark::State& state) {
  Ref<lang_Object> obj = new lang_Object();
  for (auto _ : state) {
    // The copy is dropped at the end of each pass while obj still holds the object, so nothing is
    // freed here.
    Ref<lang_Object> copy = obj;
    benchmark::DoNotOptimize(copy.get());
  }
}
BENCHMARK(BM_HandleCopyRelease);

void BM_NewObjectAndRelease(benchmark::State& state) {
  for (auto _ : state) {
    Ref<lang_Object> obj = new lang_Object();
    benchmark::DoNotOptimize(obj.get());
  }
}
BENCHMARK(BM_NewObjectAndRelease);

void BM_ArrayOfHandlesFillAndRelease(benchmark::State& state) {
  Ref<lang_Object> obj = new lang_Object();
  const int32_t n = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    ArrayRef<Ref<lang_Object>> arr = Array<Ref<lang_Object>>::make(n);
    // Every element refers to the one object, which outlives the array, so a pass over 1024
    // elements costs 1024 copies and releases but frees only the array.
    for (auto& e : *arr) e = obj;
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ArrayOfHandlesFillAndRelease)->Arg(16)->Arg(1024);

lang_String__ref makeText(int32_t n, char16_t last) {
  std::u16string s(static_cast<size_t>(n), u'x');
  // n must be at least 1, since an empty string has no last character to replace.
  s.back() = last;
  return lang_String::fromUtf16(s);
}

void BM_StringHashUncached(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  lang_String__ref src = makeText(n, u'y');
  for (auto _ : state) {
    // A fresh copy each time, so the cached hash does not answer.
    lang_String__ref s = new lang_String(src->value.get(), 0, n);
    benchmark::DoNotOptimize(s->hashCode());
  }
  // A UTF-16 unit takes two bytes, so 1024 characters count as 2048 bytes.
  state.SetBytesProcessed(state.iterations() * n * 2);
}
BENCHMARK(BM_StringHashUncached)->Arg(8)->Arg(64)->Arg(1024);

void BM_StringEquals(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  lang_String__ref a = makeText(n, u'y');
  // This is a second object with the same text, so neither identity nor an early mismatch can
  // settle the comparison.
  lang_String__ref b = makeText(n, u'y');
  for (auto _ : state) benchmark::DoNotOptimize(a->equals(b.get()));
  state.SetBytesProcessed(state.iterations() * n * 2);
}
BENCHMARK(BM_StringEquals)->Arg(8)->Arg(64)->Arg(1024);

void BM_StringCompareTo(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  lang_String__ref a = makeText(n, u'y');
  // The texts differ only in their last character, so the order is known only after all n have
  // been compared.
  lang_String__ref b = makeText(n, u'z');
  for (auto _ : state) benchmark::DoNotOptimize(a->compareTo(b.get()));
}
BENCHMARK(BM_StringCompareTo)->Arg(8)->Arg(64)->Arg(1024);

}  // namespace
