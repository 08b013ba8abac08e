// The framework core's hot paths: firing events to listeners, the main-thread post queue, and the
// object list and map that data and replies are kept in.

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

#include "framework/core/EventSource.h"
#include "framework/core/Platform.h"
#include "framework/util/ObjectList.h"
#include "framework/util/ObjectMap.h"

namespace {

struct Counting : kivo_EventListener {
  void handleEvent(int32_t, lang_Object*, lang_Object*) override { ++calls; }
  int64_t calls = 0;
};

void FireToListeners(benchmark::State& state) {
  kivo_EventSource__ref source = new kivo_EventSource();
  std::vector<Ref<Counting>> listeners;
  for (int64_t i = 0; i < state.range(0); ++i) {
    listeners.push_back(new Counting());
    source->addListener(listeners.back().get());
  }
  for (auto _ : state) source->fireEvent(1, nullptr);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FireToListeners)->Arg(1)->Arg(8)->Arg(64);

// Screens add and remove listeners all the time; the pool makes that allocation-free.
void AddRemoveListener(benchmark::State& state) {
  kivo_EventSource__ref source = new kivo_EventSource();
  Ref<Counting> l = new Counting();
  for (auto _ : state) {
    source->addListener(l.get());
    source->removeListener(l.get());
  }
}
BENCHMARK(AddRemoveListener);

struct Nothing : kivo_Base {
  void run() override {}
};

void PostAndRun(benchmark::State& state) {
  std::vector<Ref<Nothing>> jobs;
  for (int64_t i = 0; i < state.range(0); ++i) jobs.push_back(new Nothing());
  for (auto _ : state) {
    for (auto& j : jobs) kivo_Platform::post(j.get());
    kivo_Platform::runPosted();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(PostAndRun)->Arg(1)->Arg(64);

// A frame step while another thread keeps posting: the lock's cost under contention.
void RunPostedUnderContention(benchmark::State& state) {
  std::atomic<bool> stop{false};
  Ref<Nothing> job = new Nothing();
  std::thread poster([&] {
    // Bounded, so a slow frame step cannot let the queue grow without end.
    for (int i = 0; i < 2000000 && !stop.load(std::memory_order_relaxed); ++i) kivo_Platform::post(job.get());
  });
  for (auto _ : state) kivo_Platform::runPosted();
  stop = true;
  poster.join();
  kivo_Platform::runPosted();
}
BENCHMARK(RunPostedUnderContention);

void EmptyFrameStep(benchmark::State& state) {
  for (auto _ : state) kivo_Platform::runPosted();
}
BENCHMARK(EmptyFrameStep);

void ObjectListAdd(benchmark::State& state) {
  lang_Object__ref o = new lang_Object();
  for (auto _ : state) {
    kivo_util_ObjectList__ref list = new kivo_util_ObjectList();
    for (int64_t i = 0; i < state.range(0); ++i) list->add(o.get());
    benchmark::DoNotOptimize(list->size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ObjectListAdd)->Arg(16)->Arg(1024);

void ObjectMapPutGet(benchmark::State& state) {
  std::vector<lang_String__ref> keys;
  for (int64_t i = 0; i < state.range(0); ++i) keys.push_back(lang_String::valueOf(static_cast<int32_t>(i * 7919)));
  for (auto _ : state) {
    kivo_util_ObjectMap__ref map = new kivo_util_ObjectMap();
    for (auto& k : keys) map->put(k.get(), k.get());
    for (auto& k : keys) benchmark::DoNotOptimize(map->get(k.get()));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ObjectMapPutGet)->Arg(16)->Arg(1000);

}  // namespace
