// Feeds arbitrary bytes to the match transports above the connection, on loopback only: the
// local transport's advertisements and the handshake's messages (join, accepted, confirmed,
// start, data), and the global transport's match-server messages and the partner's greeting.
// A stand-in device (or server) on its own socket sends what the bytes say, and both sides are
// stepped as frames would step them. Every step must stay inside the transport's states and end
// a match only through its listeners.
// Byte 0 picks the transport (even: local, odd: global); then steps of [op, length, bytes]:
//   op % 4 == 0: local, an advertisement from the device's socket to the discovery port;
//                global, a message of the server (type, then payload) on its connection;
//   op % 4 == 1: a message of the device: the local transport's joiner opens a connection with
//                the transport's session id, the global transport's partner answers on the
//                one the transport opened;
//   op % 4 == 2: a raw datagram to the transport's connection socket (global: from the partner
//                when op has bit 2, else from the server);
//   op % 4 == 3: length frames pass.
// A server reply naming port 1 for a player names the stand-in partner's port instead, so the
// greeting can arrive.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/core/Platform.h"
#include "framework/net/GlobalTransport.h"
#include "framework/net/LocalTransport.h"
#include "framework/net/Match.h"
#include "tests/support/TransportPeers.h"

namespace {

using namespace kvnet;

constexpr int32_t MAX_STEPS = 64;

struct Listener : kivo_Base {
  void handleEvent(int32_t type, lang_Object*, lang_Object*) override {
    if (type != kivo_net_Transport::EVENT_MATCH && type != kivo_net_Transport::EVENT_ERROR) std::abort();
  }
};

void check(bool ok) {
  if (!ok) std::abort();
}

void send(Endpoint* from, const std::string& bytes, int32_t port) {
  kivo_net_Message__ref m(new kivo_net_Message());
  m->allocate(static_cast<int32_t>(bytes.size()) + 1);
  for (char c : bytes) m->writeByte(static_cast<uint8_t>(c));
  m->flip();
  kivo_net_UDPAddress__ref to = address(LOOPBACK, port);
  from->socket->send(m.get(), to.get());
}

void sendOn(kivo_net_UDPConnection* c, const std::string& bytes) {
  kivo_net_Message__ref payload(new kivo_net_Message());
  payload->allocate(256);
  for (size_t i = 1; i < bytes.size() && i <= 255; ++i) payload->writeByte(static_cast<uint8_t>(bytes[i]));
  payload->flip();
  c->send(bytes.empty() ? 0 : static_cast<uint8_t>(bytes[0]), payload.get());
}

// The partner named by port 1 in a server reply is the stand-in's.
std::string aimed(std::string found, int32_t partnerPort) {
  // The type byte, then the player index and the session id, then four addresses of 8 bytes.
  for (size_t at = 4; at + 8 <= found.size() && at < 36; at += 8) {
    if (static_cast<uint8_t>(found[at + 6]) == 0 && static_cast<uint8_t>(found[at + 7]) == 1) {
      found[at + 6] = static_cast<char>(partnerPort >> 8);
      found[at + 7] = static_cast<char>(partnerPort);
    }
  }
  return found;
}

void checkState(const kivo_net_Transport* t) {
  check(t->state >= kivo_net_Transport::STATE_IDLE && t->state <= kivo_net_Transport::STATE_IN_MATCH);
  check(t->state != kivo_net_Transport::STATE_IN_MATCH || (t->match && t->match->active));
}

void local(const uint8_t* data, size_t size) {
  kivo_net_LocalTransport__ref t(new kivo_net_LocalTransport(lang_String::fromUtf8("kv-duel").get()));
  Ref<Listener> listener = new Listener();
  t->addListener(listener.get());
  t->discoveryPort = 0;
  kivo_net_MatchRequest__ref request(new kivo_net_MatchRequest());
  request->matchValue = 7;
  t->findMatch(request.get());
  check(t->state == kivo_net_Transport::STATE_SEARCHING);
  // Advertisements go to a socket nobody reads but this.
  RawSocket sink;
  t->broadcastAddress->set(LOOPBACK, sink.local.port);
  Endpoint__ref device(new Endpoint());
  device->onUnknown = [&](int sid, const kivo_net_UDPAddress* from) { return device->connect(from, sid); };
  const int32_t connectionPort = t->connectionSocket->getLocalPort();
  const int32_t discoveryPort = t->discoverySocket->getLocalPort();
  size_t at = 0;
  for (int step = 0; step < MAX_STEPS && at + 2 <= size; ++step) {
    const int op = data[at] & 3;
    const size_t n = std::min<size_t>(data[at + 1], size - at - 2);
    const std::string bytes(reinterpret_cast<const char*>(data + at + 2), n);
    at += 2 + n;
    int frames = 1;
    if (op == 0) {
      send(device.get(), bytes, discoveryPort);
    } else if (op == 1) {
      if (device->connections.empty()) device->connect(address(LOOPBACK, connectionPort).get(), t->ownSessionId);
      sendOn(device->connections.back().get(), bytes);
    } else if (op == 2) {
      send(device.get(), bytes, connectionPort);
    } else {
      frames = 1 + static_cast<int>(n);
    }
    for (int f = 0; f < frames; ++f) {
      kivo_Platform::runPosted();
      device->stepOnce();
      sink.drain();
      checkState(t.get());
    }
  }
  t->leave();
  kivo_Platform::runPosted();
  t->removeListener(listener.get());
}

void global(const uint8_t* data, size_t size) {
  kivo_net_GlobalTransport__ref t(new kivo_net_GlobalTransport(lang_String::fromUtf8("kv-duel").get()));
  Ref<Listener> listener = new Listener();
  t->addListener(listener.get());
  Endpoint__ref server(new Endpoint());
  Endpoint__ref partner(new Endpoint());
  server->onUnknown = [&](int sid, const kivo_net_UDPAddress* from) { return server->connect(from, sid); };
  partner->onUnknown = [&](int sid, const kivo_net_UDPAddress* from) { return partner->connect(from, sid); };
  t->serverAddress->set(LOOPBACK, server->where()->port);
  kivo_net_MatchRequest__ref request(new kivo_net_MatchRequest());
  request->matchValue = 7;
  t->findMatch(request.get());
  check(t->state == kivo_net_Transport::STATE_SEARCHING);
  const int32_t port = t->localAddress->port;
  // The request reaches the server, which opens its side.
  for (int f = 0; f < 2; ++f) {
    kivo_Platform::runPosted();
    server->stepOnce();
  }
  size_t at = 0;
  for (int step = 0; step < MAX_STEPS && at + 2 <= size; ++step) {
    const int op = data[at] & 3;
    const bool fromPartner = (data[at] & 4) != 0;
    const size_t n = std::min<size_t>(data[at + 1], size - at - 2);
    std::string bytes(reinterpret_cast<const char*>(data + at + 2), n);
    at += 2 + n;
    int frames = 1;
    if (op == 0 || op == 1) {
      // The server's messages (op 0), or the partner's (op 1).
      Endpoint* from = op == 0 ? server.get() : partner.get();
      // Each opens its side when the transport's first datagram reaches it.
      if (op == 0 && !bytes.empty() && bytes[0] == kivo_net_GlobalTransport::MSG_FOUND) {
        bytes = aimed(bytes, partner->where()->port);
      }
      if (!from->connections.empty()) sendOn(from->connections.back().get(), bytes);
    } else if (op == 2) {
      send(fromPartner ? partner.get() : server.get(), bytes, port);
    } else {
      frames = 1 + static_cast<int>(n);
    }
    for (int f = 0; f < frames; ++f) {
      kivo_Platform::runPosted();
      server->stepOnce();
      partner->stepOnce();
      checkState(t.get());
    }
  }
  t->leave();
  kivo_Platform::runPosted();
  t->removeListener(listener.get());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("KV_NET_GUARD", "1", 1);
  // The interface the transports see: loopback, its "broadcast" a plain loopback host.
  setenv("KV_NET_IFADDR", "127.0.0.2", 1);
  setenv("KV_NET_BROADCAST", "127.0.0.3", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 14) return 0;
  if (data[0] % 2 == 0) {
    local(data + 1, size - 1);
  } else {
    global(data + 1, size - 1);
  }
  return 0;
}
