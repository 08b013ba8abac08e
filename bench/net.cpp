// The match transport's per-datagram costs: building and parsing a message, and one loopback
// send and receive through the UDP natives. The device identifier's MD5 for comparison.
#include <benchmark/benchmark.h>

#include <vector>

#include "framework/net/Message.h"
#include "framework/net/UDPAddress.h"
#include "framework/net/UDPSocket.h"
#include "native/MD5.h"

namespace {

// Times the three costs separately: a message written and read back in memory, a datagram passed
// between two sockets of this process, and an MD5 digest. Buffers and sockets are made before the
// loops, so a pass pays only for the work itself.
void BM_MessageWriteRead(benchmark::State& state) {
  kivo_net_Message__ref m = new kivo_net_Message();
  m->allocate(2048);
  lang_String__ref id = lang_String::fromUtf8("game-id-0001");
  kivo_net_UDPAddress__ref a = new kivo_net_UDPAddress(0x7F000001, 35497);
  for (auto _ : state) {
    m->clear();
    for (int i = 0; i < 50; ++i) {
      m->writeShort(i);
      m->writeInt(i * 7);
      m->writeString(id.get());
      a->write(m.get());
    }
    // The flip turns the message from writing to reading. The reads below must take the fields in
    // the order they were written: short, int, string, address.
    m->flip();
    int32_t sum = 0;
    for (int i = 0; i < 50; ++i) {
      sum += m->readShort() + m->readInt();
      sum += m->readString()->length();
      a->read(m.get());
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_MessageWriteRead);

void BM_LoopbackDatagram(benchmark::State& state) {
  kivo_net_UDPAddress__ref any = new kivo_net_UDPAddress(0x7F000001, 0);
  kivo_net_UDPSocket__ref a = new kivo_net_UDPSocket(), b = new kivo_net_UDPSocket();
  // Both sockets ask for port 0, which lets the system pick a free one, so the sender has to take
  // the receiver's real address from b->bound.
  if (!a->open(any.get(), false, false) || !b->open(any.get(), false, false)) {
    state.SkipWithError("no loopback socket");
    return;
  }
  kivo_net_Message__ref out = new kivo_net_Message(), in = new kivo_net_Message();
  out->allocate(static_cast<int32_t>(state.range(0)));
  // This is as large as the biggest datagram size registered below.
  in->allocate(2048);
  for (auto _ : state) {
    a->send(out.get(), b->bound.get());
    in->clear();
    int tries = 0;
    // The receive is polled, and the cap ends the wait if a datagram never arrives.
    while (!b->receive(in.get()) && ++tries < 1000000) {
    }
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoopbackDatagram)->Arg(12)->Arg(512)->Arg(2048);

void BM_MD5(benchmark::State& state) {
  std::vector<uint8_t> data(static_cast<size_t>(state.range(0)), 0x5A);
  uint8_t digest[16];
  for (auto _ : state) {
    md5_context ctx;
    md5_init(&ctx);
    md5_update(&ctx, data.data(), static_cast<int32_t>(data.size()));
    md5_final(&ctx, digest);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
// With its padding, 21 bytes fit in one 64-byte MD5 block, while 65536 bytes fill 1024 blocks and
// need one more for padding.
BENCHMARK(BM_MD5)->Arg(21)->Arg(1 << 16);

}  // namespace
