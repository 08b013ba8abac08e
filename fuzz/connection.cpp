// Arbitrary datagrams, sends and ticks through one reliable connection: every datagram is
// checked before it counts, so nothing reads past its bytes, the queue's byte count always
// matches what is queued, and the counters only move forward.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "framework/net/Transport.h"
#include "framework/net/UDPConnection.h"
#include "runtime/Runtime.h"

namespace {

// Counts deliveries; the socket is never opened, so nothing is sent anywhere.
class Owner : public kivo_net_Transport {
 public:
  Owner() : kivo_net_Transport(nullptr) {}
  void onMessage(kivo_net_UDPConnection*, int32_t type, kivo_net_Message* payload) override {
    if (type < 0 || type > 255 || payload->remaining() > 255) std::abort();
    ++delivered;
  }
  void onConnectionClosed(kivo_net_UDPConnection*, bool) override { ++closed; }
  int64_t delivered = 0;
  int closed = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size > 1 << 16) return 0;
  Ref<Owner> owner(new Owner());
  kivo_net_UDPSocket__ref socket(new kivo_net_UDPSocket());
  kivo_net_NetworkInfo__ref info(new kivo_net_NetworkInfo());
  kivo_net_UDPAddress__ref remote(new kivo_net_UDPAddress(0x7F000001, 9));
  kivo_net_UDPConnection__ref c(new kivo_net_UDPConnection(owner.get()));
  c->open(info.get(), socket.get(), remote.get(), 0x1234);
  kivo_net_Message__ref datagram(new kivo_net_Message());
  size_t at = 0;
  for (int step = 0; step < 512 && at + 2 <= size && c->isOpen; ++step) {
    // Two bytes per step: the operation in the low two bits, then a length.
    const int op = bytes[at] & 3;
    const size_t n = bytes[at + 1] * 64u + (bytes[at] >> 2);
    at += 2;
    const size_t take = n < size - at ? n : size - at;
    const int32_t received = c->receiveCount, base = c->sendBase;
    const int64_t delivered = owner->delivered;
    if (op == 0) {
      // A datagram with our session id: the connection sees what follows the id.
      ArrayRef<int8_t> data = Array<int8_t>::make(static_cast<int32_t>(take + 2));
      (*data)[0] = 0x12;
      (*data)[1] = 0x34;
      if (take > 0) std::memcpy(data->data + 2, bytes + at, take);
      datagram->wrap(data, 2, static_cast<int32_t>(take));
      c->receive(datagram.get());
      at += take;
    } else if (op == 1) {
      kivo_net_Message__ref payload(new kivo_net_Message());
      payload->allocate(static_cast<int32_t>(take % 256));
      c->send(bytes[at - 1], payload.get());
    } else {
      owner->tick += 1 + (bytes[at - 1] & 63);
      c->update();
    }
    if (c->isOpen) {
      if (c->pendingBytes != c->outgoing->position - kivo_net_UDPConnection::HEADER) std::abort();
      const int32_t most = kivo_net_UDPConnection::MAX_DATAGRAM - kivo_net_UDPConnection::HEADER;
      if (c->pendingBytes < 0 || c->pendingBytes > most) std::abort();
      if (c->pendingCount < 0 || c->receiveCount < received || c->sendBase < base) std::abort();
      if (owner->delivered - delivered != c->receiveCount - received) std::abort();
    }
  }
  return 0;
}
