// The reliable connection over loopback: how many bytes a pair moves per tick and in how many
// ticks a message is delivered, clean and with loss through the relay. Ticks are run steps, so
// these count steps, not wall time (wall time per step is the benchmark's own measure).
#include <benchmark/benchmark.h>

#include <string>

#include "../tests/support/TransportPeers.h"

namespace {

using namespace kvnet;

struct Pair : RelayedPair {
  explicit Pair(double loss) : RelayedPair(7, 0x77) { relay.impairment.drop = loss; }
};

// Messages of range(1) bytes sent as fast as the queue takes them; loss in percent is range(0).
void BM_Throughput(benchmark::State& state) {
  Pair p(double(state.range(0)) / 100);
  kivo_net_Message__ref payload = message(std::string(size_t(state.range(1)), 'x'));
  int64_t bytes = 0;
  for (auto _ : state) {
    while (p.ca->isOpen && p.ca->pendingBytes + 14 + payload->remaining() <= 2048) p.ca->send(1, payload.get());
    p.step();
    bytes += int64_t(p.b->delivered.size()) * state.range(1);
    p.b->delivered.clear();
  }
  state.SetBytesProcessed(bytes);
  state.counters["bytes_per_tick"] = benchmark::Counter(double(bytes) / double(p.tick));
}
BENCHMARK(BM_Throughput)->Args({0, 64})->Args({0, 255})->Args({10, 255})->Args({30, 255});

// One message at a time: the ticks from send to delivery.
void BM_Latency(benchmark::State& state) {
  Pair p(double(state.range(0)) / 100);
  kivo_net_Message__ref payload = message("ping");
  int64_t ticks = 0, delivered = 0;
  for (auto _ : state) {
    const int sent = p.tick;
    p.ca->send(1, payload.get());
    for (int i = 0; i < 2000 && p.b->delivered.empty() && p.ca->isOpen; ++i) p.step();
    ticks += p.tick - sent;
    delivered += int64_t(p.b->delivered.size());
    p.b->delivered.clear();
  }
  state.counters["ticks_per_message"] = benchmark::Counter(double(ticks) / double(delivered > 0 ? delivered : 1));
}
BENCHMARK(BM_Latency)->Arg(0)->Arg(10)->Arg(30);

}  // namespace
