#pragma once
// Stand-ins for the match transport's tests and benchmark, all stepped by the caller so every
// run is deterministic: datagram encoding and decoding, a plain socket, a bare owner of
// connections, an impairment relay (seeded drop, duplicate, delay, truncate, black-hole, filter)
// forged copies) and a stand-in match server. They bind 127.0.0.0/8, or addresses of a namespace the test made.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/EventListener.h"
#include "framework/net/NetworkInfo.h"
#include "framework/net/Transport.h"
#include "framework/net/UDPAddress.h"
#include "framework/net/UDPConnection.h"
#include "framework/net/UDPSocket.h"
#include "native/Udp.h"

namespace kvnet {

constexpr int32_t ip(int a, int b, int c, int d) {
  return static_cast<int32_t>(uint32_t(a) << 24 | uint32_t(b) << 16 | uint32_t(c) << 8 | uint32_t(d));
}
constexpr int32_t LOOPBACK = ip(127, 0, 0, 1);

struct Record {
  int type = 0;
  std::string bytes;
  bool operator==(const Record&) const = default;
};

// One connection datagram as seen on the wire.
struct Wire {
  int sid = 0, ack = 0, first = 0, count = 0;
  std::vector<Record> records;
  size_t size = 0;
  bool isClose = false;
};

inline void put16(std::string& s, int v) {
  s += char(v >> 8);
  s += char(v);
}
inline void put32(std::string& s, int32_t v) {
  put16(s, v >> 16);
  put16(s, v & 0xFFFF);
}
inline int get16(const std::string& s, size_t at) { return int16_t(uint8_t(s[at]) << 8 | uint8_t(s[at + 1])); }
inline int32_t get32(const std::string& s, size_t at) {
  return int32_t(uint32_t(get16(s, at) & 0xFFFF) << 16 | uint32_t(get16(s, at + 2) & 0xFFFF));
}

// count < 0 writes the number of records.
inline std::string encode(int sid, int32_t ack, int32_t first, const std::vector<Record>& records, int count = -1) {
  std::string s;
  put16(s, sid);
  put32(s, ack);
  put32(s, first);
  put16(s, count < 0 ? int(records.size()) : count);
  for (const Record& r : records) {
    s += char(r.type);
    s += char(r.bytes.size());
    s += r.bytes;
  }
  return s;
}

inline std::string closeDatagram(int sid) {
  std::string s;
  put16(s, sid);
  put16(s, 0xDEAD);
  return s;
}

inline Wire decode(const std::string& s) {
  Wire w;
  w.size = s.size();
  if (s.size() >= 2) w.sid = get16(s, 0) & 0xFFFF;
  if (s.size() == 4 && (get16(s, 2) & 0xFFFF) == 0xDEAD) w.isClose = true;
  if (s.size() < 12) return w;
  w.ack = get32(s, 2);
  w.first = get32(s, 6);
  w.count = get16(s, 10);
  size_t at = 12;
  for (int k = 0; k < w.count && at + 2 <= s.size(); ++k) {
    size_t n = uint8_t(s[at + 1]);
    if (at + 2 + n > s.size()) break;
    w.records.push_back({uint8_t(s[at]), s.substr(at + 2, n)});
    at += 2 + n;
  }
  return w;
}

inline kivo_net_UDPAddress__ref address(int32_t a, int32_t port) {
  return kivo_net_UDPAddress__ref(new kivo_net_UDPAddress(a, port));
}

struct Datagram {
  std::string bytes;
  kv_udp_endpoint from;
};

// A plain non-blocking socket for crafted datagrams.
class RawSocket {
 public:
  explicit RawSocket(int32_t at = LOOPBACK, int32_t port = 0, bool reuse = false) : local{at, port} {
    fd = native_udp_open(local, false, reuse);
  }
  ~RawSocket() { native_udp_close(fd); }
  RawSocket(const RawSocket&) = delete;
  RawSocket& operator=(const RawSocket&) = delete;

  kivo_net_UDPAddress__ref where() const { return address(local.address, local.port); }
  void send(const std::string& bytes, int32_t a, int32_t port) const {
    native_udp_send(fd, reinterpret_cast<const int8_t*>(bytes.data()), int32_t(bytes.size()), kv_udp_endpoint{a, port});
  }
  void send(const std::string& bytes, const kivo_net_UDPAddress* to) const { send(bytes, to->address, to->port); }
  bool receive(Datagram& d) const {
    int8_t buf[4096];
    int32_t n = native_udp_receive(fd, buf, sizeof buf, d.from);
    if (n < 0) return false;
    d.bytes.assign(reinterpret_cast<const char*>(buf), size_t(n));
    return true;
  }
  std::vector<Datagram> drain() const {
    std::vector<Datagram> all;
    for (Datagram d; all.size() < 10000 && receive(d);) all.push_back(d);
    return all;
  }

  kv_udp_endpoint local;
  int32_t fd = -1;
};

// A bare owner of connections on one socket: it steps them like a transport does and records
// what they deliver and how they end. onUnknown may open a connection for a new sender.
class Endpoint : public kivo_net_Transport {
 public:
  struct Delivered {
    kivo_net_UDPConnection* connection;
    int type;
    std::string bytes;
  };
  struct Closed {
    kivo_net_UDPConnection* connection;
    bool byRemote;
  };

  explicit Endpoint(int32_t at = LOOPBACK)
      : kivo_net_Transport(nullptr), socket(new kivo_net_UDPSocket()), info(new kivo_net_NetworkInfo()) {
    kivo_net_UDPAddress__ref bind = address(at, 0);
    socket->open(bind.get(), false, false);
  }

  kivo_net_UDPAddress* where() const { return socket->bound.get(); }

  kivo_net_UDPConnection* connect(const kivo_net_UDPAddress* to, int sid) {
    connections.emplace_back(new kivo_net_UDPConnection(this));
    connections.back()->open(info.get(), socket.get(), to, sid);
    return connections.back().get();
  }

  // One tick: every waiting datagram to its connection, then every connection's update.
  void stepOnce() {
    ++tick;
    kivo_net_Message__ref m(new kivo_net_Message());
    m->allocate(kivo_net_UDPConnection::MAX_DATAGRAM);
    for (int i = 0; i < 10000; ++i) {
      m->clear();
      kivo_net_UDPAddress__ref from = socket->receive(m.get());
      if (!from) break;
      m->flip();
      if (m->remaining() < 4) continue;
      const int sid = m->readShort() & 0xFFFF;
      kivo_net_UDPConnection* c = nullptr;
      for (auto& k : connections) {
        if (k->matches(sid, from.get())) c = k.get();
      }
      if (!c && onUnknown) c = onUnknown(sid, from.get());
      if (c) c->receive(m.get());
    }
    for (size_t i = 0; i < connections.size(); ++i) connections[i]->update();
  }

  void onMessage(kivo_net_UDPConnection* c, int32_t type, kivo_net_Message* payload) override {
    delivered.push_back({c, type,
                         std::string(reinterpret_cast<const char*>(payload->data->data + payload->position),
                                     size_t(payload->remaining()))});
    if (onDelivered) onDelivered(delivered.back());
  }
  void onConnectionClosed(kivo_net_UDPConnection* c, bool byRemote) override { closed.push_back({c, byRemote}); }

  std::vector<std::string> payloads(int type = -1) const {
    std::vector<std::string> out;
    for (const Delivered& d : delivered) {
      if (type < 0 || d.type == type) out.push_back(d.bytes);
    }
    return out;
  }

  const kivo_net_UDPSocket__ref socket;
  const kivo_net_NetworkInfo__ref info;
  std::vector<kivo_net_UDPConnection__ref> connections;
  std::vector<Delivered> delivered;
  std::vector<Closed> closed;
  std::function<kivo_net_UDPConnection*(int sid, const kivo_net_UDPAddress* from)> onUnknown;
  std::function<void(const Delivered&)> onDelivered;
};
KV_REF(Endpoint);

// Sits between two endpoints A and B on loopback. A talks to faceB (B as A sees it), B to faceA;
// the relay forwards through the other face, impaired as asked. With a hub, datagrams to the
// hub from A go out of faceA to B's discovery address (and the other way): a broadcast stand-in.
class Relay {
 public:
  struct Impairment {
    double drop = 0;              // chance of losing a datagram
    double duplicate = 0;         // chance of sending it twice
    int maxDelay = 0;             // ticks of hold, drawn from 0..maxDelay (reorders when > 0)
    double truncate = 0;          // chance of cutting it to a random shorter length
    int blackHoleFrom = INT_MAX;  // from this tick on nothing passes
    double forge = 0;             // chance of a copy from a stranger's socket as well
    // Extra drop decision per datagram: direction 0 is A to B.
    std::function<bool(int direction, const Wire& w, int tick)> dropIf;
  };

  Relay(uint32_t seed, const kivo_net_UDPAddress* a, const kivo_net_UDPAddress* b, int32_t at = LOOPBACK)
      : faceA(at),
        faceB(at),
        hub(at),
        stranger(at),
        rng(seed),
        realA{a->address, a->port},
        realB{b->address, b->port} {}

  // Discovery addresses the hub forwards advertisements to.
  void setDiscovery(kv_udp_endpoint aDiscovery, kv_udp_endpoint bDiscovery) {
    discoveryA = aDiscovery;
    discoveryB = bDiscovery;
  }

  void pump(int tick) {
    for (Datagram d : faceB.drain()) take(d, realA, 0, realB, tick);
    for (Datagram d : faceA.drain()) take(d, realB, 1, realA, tick);
    for (Datagram d : hub.drain()) {
      if (same(d.from, realA)) {
        schedule(d.bytes, 2, discoveryB, tick);
      } else if (same(d.from, realB)) {
        schedule(d.bytes, 3, discoveryA, tick);
      } else {
        ++forged;
      }
    }
    std::stable_sort(queue.begin(), queue.end(), [](const Held& x, const Held& y) { return x.due < y.due; });
    size_t sent = 0;
    for (; sent < queue.size() && queue[sent].due <= tick; ++sent) {
      const Held& h = queue[sent];
      // A to B leaves through faceA (and adverts of A too), B to A through faceB.
      const RawSocket& out = (h.direction == 0 || h.direction == 2) ? faceA : faceB;
      (h.forged ? stranger : out).send(h.bytes, h.to.address, h.to.port);
      if (!h.forged) ++passed[h.direction & 1];
    }
    queue.erase(queue.begin(), queue.begin() + long(sent));
  }

  Impairment impairment;
  RawSocket faceA, faceB, hub, stranger;
  int forged = 0;
  int passed[2] = {0, 0};
  int lost[2] = {0, 0};

 private:
  struct Held {
    int due;
    int direction;
    kv_udp_endpoint to;
    std::string bytes;
    bool forged = false;
  };

  static bool same(const kv_udp_endpoint& x, const kv_udp_endpoint& y) {
    return x.address == y.address && x.port == y.port;
  }
  double chance() { return double(rng()) / 4294967296.0; }

  void take(const Datagram& d, const kv_udp_endpoint& expected, int direction, const kv_udp_endpoint& to, int tick) {
    if (!same(d.from, expected)) {
      ++forged;
      return;
    }
    schedule(d.bytes, direction, to, tick);
  }

  void schedule(std::string bytes, int direction, const kv_udp_endpoint& to, int tick) {
    const Impairment& im = impairment;
    // Every draw is made for every datagram, so one seed gives one schedule.
    const double pDrop = chance(), pDup = chance(), pCut = chance(), pForge = chance();
    const int delay = im.maxDelay > 0 ? int(rng() % uint32_t(im.maxDelay + 1)) : 0;
    const size_t cut = bytes.empty() ? 0 : size_t(rng() % bytes.size());
    if (tick >= im.blackHoleFrom || pDrop < im.drop || (im.dropIf && im.dropIf(direction, decode(bytes), tick))) {
      ++lost[direction & 1];
      return;
    }
    if (pCut < im.truncate) bytes.resize(cut);
    queue.push_back({tick + delay, direction, to, bytes});
    if (pDup < im.duplicate) queue.push_back({tick + delay, direction, to, bytes});
    if (pForge < im.forge) queue.push_back({tick + delay, direction, to, bytes, true});
  }

  std::mt19937 rng;
  kv_udp_endpoint realA, realB, discoveryA{}, discoveryB{};
  std::vector<Held> queue;
};

// Two endpoints with one connection each (session id sid), joined through a relay.
struct RelayedPair {
  Endpoint__ref a{new Endpoint()}, b{new Endpoint()};
  Relay relay;
  kivo_net_UDPConnection *ca, *cb;
  int tick = 0;

  RelayedPair(uint32_t seed, int sid) : relay(seed, a->where(), b->where()) {
    ca = a->connect(relay.faceB.where().get(), sid);
    cb = b->connect(relay.faceA.where().get(), sid);
  }
  void step() {
    ++tick;
    a->stepOnce();
    relay.pump(tick);
    b->stepOnce();
    relay.pump(tick);
  }
};

// Builds a match-found reply: this device's index, the peer session id and the four addresses.
inline std::string foundPayload(int index, int sid, const std::vector<std::pair<int32_t, int32_t>>& addresses) {
  std::string s;
  s += char(index);
  put16(s, sid);
  for (auto [a, port] : addresses) {
    put16(s, 4);
    put32(s, a);
    put16(s, port);
  }
  return s;
}

// A match request as the stand-in server read it.
struct MatchRequestSeen {
  kivo_net_UDPConnection* connection = nullptr;
  bool wellFormed = false;
  std::string gameId, clientText;
  int subcode = 0, code = 0;
  int32_t matchValue = 0, param1 = 0, param2 = 0;
  int32_t privateAddress = 0, privatePort = 0;
  int32_t publicAddress = 0, publicPort = 0;
};

inline MatchRequestSeen parseMatchRequest(const std::string& s) {
  MatchRequestSeen r;
  size_t at = 0;
  auto need = [&](size_t n) { return at + n <= s.size(); };
  if (!need(5) || get32(s, 0) != 0x19732531 || s[4] != 2) return r;
  at = 5;
  auto utf = [&](std::string& out) {
    if (!need(2)) return false;
    size_t n = size_t(get16(s, at) & 0xFFFF);
    at += 2;
    if (!need(n)) return false;
    out = s.substr(at, n);
    at += n;
    return true;
  };
  if (!utf(r.gameId) || !utf(r.clientText) || !need(2 + 12 + 8)) return r;
  r.subcode = int8_t(s[at]);
  r.code = int8_t(s[at + 1]);
  r.matchValue = get32(s, at + 2);
  r.param1 = get32(s, at + 6);
  r.param2 = get32(s, at + 10);
  r.privateAddress = get32(s, at + 16);
  r.privatePort = get16(s, at + 20) & 0xFFFF;
  r.wellFormed = at + 22 == s.size();
  return r;
}

// A stand-in match server on one socket. Silent ignores everything; Close answers a request
// with a close; Pair pairs two requests of one game id and match value; Reply answers each
// request at once with what `reply` builds.
class MatchServer : public Endpoint {
 public:
  enum class Mode { Silent, Close, Pair, Reply };

  explicit MatchServer(Mode m, int32_t at = LOOPBACK) : Endpoint(at), mode(m) {
    onUnknown = [this](int sid, const kivo_net_UDPAddress* from) -> kivo_net_UDPConnection* {
      if (mode == Mode::Silent) return nullptr;
      return connect(from, sid);
    };
    onDelivered = [this](const Delivered& d) { handle(d); };
  }

  void sendFound(kivo_net_UDPConnection* c, const std::string& payload) {
    kivo_net_Message__ref m(new kivo_net_Message());
    m->allocate(int32_t(payload.size()));
    for (char ch : payload) m->writeByte(ch);
    m->flip();
    c->send(2, m.get());
  }

  Mode mode;
  int peerSid = 0x5A5A;
  std::vector<MatchRequestSeen> requests;
  std::function<std::string(const MatchRequestSeen&)> reply;

 private:
  void handle(const Delivered& d) {
    if (d.type != 1) return;
    MatchRequestSeen r = parseMatchRequest(d.bytes);
    r.connection = d.connection;
    r.publicAddress = d.connection->remote->address;
    r.publicPort = d.connection->remote->port;
    requests.push_back(r);
    if (mode == Mode::Close) {
      d.connection->close(true);
    } else if (mode == Mode::Reply && reply) {
      sendFound(d.connection, reply(r));
    } else if (mode == Mode::Pair) {
      for (size_t i = 0; i + 1 < requests.size(); ++i) {
        MatchRequestSeen& w = requests[i];
        if (w.connection && w.connection->isOpen && w.gameId == r.gameId && w.matchValue == r.matchValue) {
          const std::vector<std::pair<int32_t, int32_t>> all = {{w.privateAddress, w.privatePort},
                                                                {w.publicAddress, w.publicPort},
                                                                {r.privateAddress, r.privatePort},
                                                                {r.publicAddress, r.publicPort}};
          sendFound(w.connection, foundPayload(0, peerSid, all));
          sendFound(r.connection, foundPayload(1, peerSid, all));
          w.connection = nullptr;
          requests.back().connection = nullptr;
          return;
        }
      }
    }
  }
};
KV_REF(MatchServer);

}  // namespace kvnet

namespace kvnet {

// Records what a transport or a match fires, keeping the data.
class EventLog : public kivo_EventListener {
 public:
  struct Event {
    int type;
    lang_Object* source;
    Ref<lang_Object> data;
    std::string text;  // the data's bytes for a message, its text for a string
  };
  void handleEvent(int32_t type, lang_Object* source, lang_Object* data) override {
    Event e{type, source, Ref<lang_Object>(data), ""};
    if (auto* m = dynamic_cast<kivo_net_Message*>(data)) {
      e.text.assign(reinterpret_cast<const char*>(m->data->data + m->position), size_t(m->remaining()));
    } else if (auto* s = dynamic_cast<lang_String*>(data)) {
      e.text = s->toUtf8();
    }
    events.push_back(e);
  }
  std::vector<int> types() const {
    std::vector<int> t;
    for (const Event& e : events) t.push_back(e.type);
    return t;
  }
  std::vector<Event> events;
};
KV_REF(EventLog);

// The request both transports' tests search with.
inline kivo_net_MatchRequest__ref request(int32_t matchValue) {
  kivo_net_MatchRequest__ref r(new kivo_net_MatchRequest());
  r->code = 3;
  r->subcode = 4;
  r->matchValue = matchValue;
  r->param1 = 111;
  r->param2 = 222;
  return r;
}

inline kivo_net_Message__ref message(const std::string& s) {
  kivo_net_Message__ref m(new kivo_net_Message());
  m->allocate(int32_t(s.size()));
  for (char c : s) m->writeByte(c);
  m->flip();
  return m;
}

}  // namespace kvnet
