// Local pairing on loopback. The interface seam says 127.0.0.2 with "broadcast" 127.0.0.3, so an
// advertisement is a plain unicast datagram; discovery listens on a free port per transport.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "framework/core/Platform.h"
#include "framework/net/LocalTransport.h"
#include "support/Expect.h"
#include "support/TransportPeers.h"

namespace {

using namespace kvnet;

constexpr int32_t IFADDR = ip(127, 0, 0, 2);
constexpr int32_t BROADCAST = ip(127, 0, 0, 3);

struct Advert {
  bool valid = false;
  std::string gameId;
  int32_t matchValue = 0;
  int sid = 0;
};

Advert parseAdvert(const std::string& s) {
  Advert a;
  if (s.size() < 6 || uint32_t(get32(s, 0)) != 0xFACE2009u || s[4] != 2) return a;
  const size_t n = uint8_t(s[5]);
  if (s.size() != 12 + n) return a;
  a.gameId = s.substr(6, n);
  a.matchValue = get32(s, 6 + n);
  a.sid = get16(s, 10 + n) & 0xFFFF;
  a.valid = true;
  return a;
}

std::string advert(const std::string& gameId, int32_t matchValue, int sid) {
  std::string s;
  put32(s, int32_t(0xFACE2009u));
  s += char(2);
  s += char(gameId.size());
  s += gameId;
  put32(s, matchValue);
  put16(s, sid);
  return s;
}

std::string joinPayload(int subcode, int code, int32_t matchValue, int32_t param2) {
  std::string s;
  s += char(subcode);
  s += char(code);
  put32(s, matchValue);
  put32(s, param2);
  return s;
}

struct Local : ::testing::Test {
  void SetUp() override {
    setenv("KV_NET_IFADDR", "127.0.0.2", 1);
    setenv("KV_NET_BROADCAST", "127.0.0.3", 1);
  }
  void TearDown() override {
    for (auto& t : made) t->leave();
    kivo_Platform::runPosted();
    unsetenv("KV_NET_IFADDR");
    unsetenv("KV_NET_BROADCAST");
  }

  kivo_net_LocalTransport* make(int32_t matchValue = 7) {
    made.emplace_back(new kivo_net_LocalTransport(S("kv-duel").get()));
    logs.emplace_back(new EventLog());
    made.back()->discoveryPort = 0;
    made.back()->addListener(logs.back().get());
    requests.push_back(request(matchValue));
    return made.back().get();
  }
  void search(size_t i) { made[i]->findMatch(requests[i].get()); }
  kivo_net_Match* matchOf(size_t i) {
    for (auto& e : logs[i]->events) {
      if (e.type == kivo_net_Transport::EVENT_MATCH) return static_cast<kivo_net_Match*>(e.data.get());
    }
    return nullptr;
  }
  // Each one's advertisements go straight to the other's discovery socket.
  void aim(size_t a, size_t b) {
    made[a]->broadcastAddress->set(BROADCAST, made[b]->discoverySocket->getLocalPort());
    made[b]->broadcastAddress->set(BROADCAST, made[a]->discoverySocket->getLocalPort());
  }
  kv_udp_endpoint discoveryOf(size_t i) const { return {LOOPBACK, made[i]->discoverySocket->getLocalPort()}; }

  // No two open connections of one transport to the same (remote, session id).
  static bool noDuplicates(const kivo_net_LocalTransport* t) {
    std::set<std::tuple<int32_t, int32_t, int32_t>> seen;
    for (auto& c : *t->connections) {
      if (c->isOpen && !seen.insert({c->remote->address, c->remote->port, c->sessionId}).second) return false;
    }
    return true;
  }

  std::vector<kivo_net_LocalTransport__ref> made;
  std::vector<EventLog__ref> logs;
  std::vector<kivo_net_MatchRequest__ref> requests;
};

// A scripted device that listens where the transport advertises, joins the first advertisement
// with the given match value and confirms when it is accepted (unless told not to). Silent, it
// steps no more.
struct ScriptedJoiner {
  explicit ScriptedJoiner(kivo_net_LocalTransport* t, int32_t matchValue = 7) : matchValue(matchValue) {
    t->broadcastAddress->port = hear.local.port;
    device->onDelivered = [this](const Endpoint::Delivered& d) {
      if (d.type == 2 && confirm) c->send(3, nullptr);
    };
  }
  // After the transports' frame: reads the advertisements, joins the first, then steps.
  void step() {
    for (const Datagram& d : hear.drain()) {
      adverts.push_back(d);
      if (c) continue;
      c = device->connect(address(d.from.address, d.from.port).get(), parseAdvert(d.bytes).sid);
      c->send(1, message(joinPayload(4, 3, matchValue, 222)).get());
    }
    if (!silent) device->stepOnce();
  }

  int32_t matchValue;
  RawSocket hear{BROADCAST};
  Endpoint__ref device{new Endpoint()};
  kivo_net_UDPConnection* c = nullptr;
  std::vector<Datagram> adverts;
  bool confirm = true;
  bool silent = false;
};

// The transport advertises; a scripted device joins it and the transport becomes player 0.
TEST_F(Local, AJoinerMakesTheAdvertiserPlayerZeroAndDataFlowsBothWays) {
  kivo_net_LocalTransport* t = make();
  search(0);
  ScriptedJoiner joiner(t);
  for (int frame = 0; frame < 40 && t->state != kivo_net_Transport::STATE_IN_MATCH; ++frame) {
    kivo_Platform::runPosted();
    joiner.step();
  }
  ASSERT_EQ(t->state, kivo_net_Transport::STATE_IN_MATCH);
  for (const Datagram& d : joiner.adverts) {
    Advert a = parseAdvert(d.bytes);
    ASSERT_TRUE(a.valid);
    EXPECT_EQ(a.gameId, "kv-duel");
    EXPECT_EQ(a.matchValue, 7);
    EXPECT_EQ(a.sid, t->ownSessionId);
    EXPECT_EQ(d.from.address, IFADDR);
    EXPECT_EQ(d.from.port, t->localAddress->port);
  }
  Endpoint* device = joiner.device.get();
  kivo_net_UDPConnection* c = joiner.c;
  device->stepOnce();
  EXPECT_EQ(device->payloads(), (std::vector<std::string>{"", ""}));  // accepted, start
  kivo_net_Match* m = matchOf(0);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->localIndex, 0);
  EXPECT_EQ((*m->playerNames)[0]->toUtf8(), "127.0.0.2:" + std::to_string(t->localAddress->port));
  EXPECT_EQ((*m->playerNames)[1]->toUtf8(), "127.0.0.1:" + std::to_string(device->where()->port));

  EventLog__ref seen(new EventLog());
  m->addListener(seen.get());
  c->send(5, message("ping").get());
  EXPECT_TRUE(m->send(message("pong").get()));
  EXPECT_FALSE(m->send(message(std::string(256, 'x')).get()));
  for (int i = 0; i < 6; ++i) {
    device->stepOnce();
    kivo_Platform::runPosted();
  }
  ASSERT_EQ(seen->types(), (std::vector<int>{kivo_net_Match::EVENT_DATA}));
  EXPECT_EQ(seen->events[0].text, "ping");
  EXPECT_EQ(device->payloads(5), (std::vector<std::string>{"pong"}));
  kivo_net_Message__ref view(new kivo_net_Message());
  ASSERT_TRUE(m->read(view.get()));
  EXPECT_EQ(view->remaining(), 4);

  // The peer closes: the match hears it, the transport goes idle and closes its sockets.
  c->close(true);
  kivo_Platform::runPosted();
  EXPECT_EQ(seen->types().back(), kivo_net_Match::EVENT_CLOSED);
  EXPECT_FALSE(m->active);
  EXPECT_EQ(t->connectionSocket->descriptor, -1);
  EXPECT_FALSE(m->send(message("late").get()));
}

// The partner goes silent while someone else sends its session id from another port: the match
// is lost exactly 181 ticks after the partner's last datagram, and the forgeries count as dropped.
TEST_F(Local, AVanishedPartnerIsLostOnTimeAndForgeriesKeepNothingAlive) {
  kivo_net_LocalTransport* t = make();
  RawSocket forger;
  search(0);
  ScriptedJoiner joiner(t);
  for (int frame = 0; frame < 40 && !matchOf(0); ++frame) {
    kivo_Platform::runPosted();
    joiner.step();
  }
  ASSERT_TRUE(matchOf(0));
  joiner.silent = true;
  kivo_Platform::runPosted();  // takes the joiner's last acknowledgement
  const int heard = t->peer->lastReceiveTick;
  EventLog__ref ends(new EventLog());
  matchOf(0)->addListener(ends.get());
  const int dropped = t->droppedDatagrams;
  int lostAt = 0;
  for (int i = 0; i < 300 && !lostAt; ++i) {
    forger.send(encode(joiner.c->sessionId, 0, 0, {}), IFADDR, t->localAddress->port);
    kivo_Platform::runPosted();
    if (!ends->events.empty()) lostAt = t->tick;
  }
  EXPECT_EQ(lostAt, heard + 181);
  EXPECT_EQ(ends->types(), (std::vector<int>{kivo_net_Match::EVENT_LOST}));
  EXPECT_EQ(t->droppedDatagrams - dropped, lostAt - heard);
  EXPECT_EQ(t->state, kivo_net_Transport::STATE_IDLE);
  EXPECT_EQ(t->connectionSocket->descriptor, -1);
}

// The partner's own address and port with another session id: not the partner. A record the
// match would take and a close are both dropped, and the match goes on as it was; the same
// record under the partner's session id is delivered.
TEST_F(Local, TheFarSideAddressWithAnotherSessionIdIsNotThePartner) {
  kivo_net_LocalTransport* t = make();
  search(0);
  ScriptedJoiner joiner(t);
  for (int frame = 0; frame < 40 && !matchOf(0); ++frame) {
    kivo_Platform::runPosted();
    joiner.step();
  }
  ASSERT_TRUE(matchOf(0));
  joiner.silent = true;
  kivo_Platform::runPosted();
  EventLog__ref heard(new EventLog());
  matchOf(0)->addListener(heard.get());
  kivo_net_UDPConnection* peer = t->peer.get();
  const int sid = joiner.c->sessionId;
  auto fromPartner = [&](const std::string& bytes) {
    native_udp_send(joiner.device->socket->descriptor, reinterpret_cast<const int8_t*>(bytes.data()),
                    int32_t(bytes.size()), kv_udp_endpoint{IFADDR, t->localAddress->port});
  };
  const int heardAt = peer->lastReceiveTick, received = peer->receiveCount, dropped = t->droppedDatagrams;
  for (int other : {sid ^ 1, sid ^ 0x8000, (sid + 0x100) & 0xFFFF}) {
    fromPartner(encode(other, peer->sendBase, peer->receiveCount, {{5, "forged"}}));
    fromPartner(closeDatagram(other));
  }
  for (int i = 0; i < 3; ++i) kivo_Platform::runPosted();
  EXPECT_TRUE(heard->events.empty());
  EXPECT_EQ(t->state, kivo_net_Transport::STATE_IN_MATCH);
  EXPECT_TRUE(peer->isOpen);
  EXPECT_EQ(peer->receiveCount, received);
  EXPECT_EQ(peer->lastReceiveTick, heardAt);
  EXPECT_EQ(t->droppedDatagrams - dropped, 6);
  fromPartner(encode(sid, peer->sendBase, peer->receiveCount, {{5, "real"}}));
  kivo_Platform::runPosted();
  ASSERT_EQ(heard->types(), (std::vector<int>{kivo_net_Match::EVENT_DATA}));
  EXPECT_EQ(heard->events[0].text, "real");
}

// A scripted device advertises; the transport joins it with the request's fields and becomes
// player 1. A different match value is never joined.
TEST_F(Local, TheTransportJoinsAMatchingAdvertiserAsPlayerOne) {
  kivo_net_LocalTransport* t = make();
  search(0);
  Endpoint__ref host(new Endpoint());
  std::vector<std::string> joins;
  host->onUnknown = [&](int sid, const kivo_net_UDPAddress* from) {
    return sid == 0x0BAD ? host->connect(from, sid) : nullptr;
  };
  host->onDelivered = [&](const Endpoint::Delivered& d) {
    if (d.type == 1) {
      joins.push_back(d.bytes);
      d.connection->send(2, nullptr);
    }
    if (d.type == 3) d.connection->send(4, nullptr);
  };
  const std::string other = advert("kv-duel", 8, 0x0BAD), wrongGame = advert("kv-golf", 7, 0x0BAD);
  for (int frame = 0; frame < 20; ++frame) {
    host->socket->send(message(frame % 2 ? other : wrongGame).get(),
                       address(LOOPBACK, t->discoverySocket->getLocalPort()).get());
    kivo_Platform::runPosted();
    host->stepOnce();
  }
  EXPECT_TRUE(joins.empty());
  EXPECT_EQ(t->state, kivo_net_Transport::STATE_SEARCHING);
  for (int frame = 0; frame < 20 && t->state != kivo_net_Transport::STATE_IN_MATCH; ++frame) {
    host->socket->send(message(advert("kv-duel", 7, 0x0BAD)).get(),
                       address(LOOPBACK, t->discoverySocket->getLocalPort()).get());
    kivo_Platform::runPosted();
    host->stepOnce();
  }
  ASSERT_EQ(joins, (std::vector<std::string>{joinPayload(4, 3, 7, 222)}));
  ASSERT_EQ(t->state, kivo_net_Transport::STATE_IN_MATCH);
  kivo_net_Match* m = matchOf(0);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->localIndex, 1);
  EXPECT_EQ((*m->playerNames)[1]->toUtf8(), "127.0.0.2:" + std::to_string(t->localAddress->port));
  EXPECT_EQ(host->connections.size(), 1u);
}

TEST_F(Local, TwoTransportsPairWhicheverStartsFirst) {
  struct Row {
    const char* name;
    int secondStartsAfter;
    int32_t secondMatchValue;
    bool pairs;
  };
  for (Row row : {Row{"same tick", 0, 7, true}, Row{"one tick apart", 1, 7, true}, Row{"far apart", 37, 7, true},
                  Row{"different match value", 0, 9, false}}) {
    SCOPED_TRACE(row.name);
    const size_t a = made.size(), b = a + 1;
    make(7);
    make(row.secondMatchValue);
    search(a);
    for (int f = 0; f < row.secondStartsAfter; ++f) kivo_Platform::runPosted();
    search(b);
    aim(a, b);
    int frames = 0;
    for (; frames < 400 && !(matchOf(a) && matchOf(b)); ++frames) {
      kivo_Platform::runPosted();
      ASSERT_TRUE(noDuplicates(made[a].get()) && noDuplicates(made[b].get()));
    }
    if (!row.pairs) {
      EXPECT_EQ(made[a]->state, kivo_net_Transport::STATE_SEARCHING);
      EXPECT_EQ(made[b]->state, kivo_net_Transport::STATE_SEARCHING);
      EXPECT_FALSE(matchOf(a) || matchOf(b));
      continue;
    }
    EXPECT_LT(frames, 60);
    ASSERT_TRUE(matchOf(a) && matchOf(b));
    EXPECT_EQ(matchOf(a)->localIndex + matchOf(b)->localIndex, 1);
    for (int i = 0; i < 2; ++i) EXPECT_TRUE((*matchOf(a)->playerNames)[i]->equals((*matchOf(b)->playerNames)[i].get()));
    made[a]->leave();
    made[b]->leave();
    kivo_Platform::runPosted();
  }
}

// The handshake through the relay, with its messages lost in the ways that broke pairing.
TEST_F(Local, PairingSurvivesLossOfTheHandshake) {
  auto hasRecord = [](const Wire& w, int type) {
    for (const Record& r : w.records) {
      if (r.type == type) return true;
    }
    return false;
  };
  struct Row {
    const char* name;
    uint32_t seed;
    double drop;
    std::function<bool(int, const Wire&, int)> dropIf;
    int maxFrames;
  };
  // Without loss both advertisements are in flight together, so the joins cross.
  std::vector<Row> rows = {
      {"no loss", 20, 0, nullptr, 10},
      {"30% loss", 21, 0.3, nullptr, 3000},
      {"50% loss", 22, 0.5, nullptr, 3000},
      {"accepted lost for 60 ticks", 23, 0, [&](int, const Wire& w, int tick) { return tick < 60 && hasRecord(w, 2); },
       200},
      {"every handshake message lost once", 24, 0,
       [&, lost = std::set<std::pair<int, int>>()](int direction, const Wire& w, int) mutable {
         for (int type = 1; type <= 4; ++type) {
           if (hasRecord(w, type) && lost.insert({direction & 1, type}).second) return true;
         }
         return false;
       },
       200},
  };
  rows.push_back({"forged copies of everything", 25, 0, nullptr, 10});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const bool forging = row.name == std::string("forged copies of everything");
    const size_t a = made.size(), b = a + 1;
    make();
    make();
    search(a);
    search(b);
    // The relay shows each side the other at an address of its own, so only the session ids
    // order the two sides when their joins cross; the same millisecond would give both one id.
    made[b]->ownSessionId = made[a]->ownSessionId ^ 0x5A5A;
    Relay relay(row.seed, made[a]->localAddress.get(), made[b]->localAddress.get());
    relay.impairment.drop = row.drop;
    relay.impairment.dropIf = row.dropIf;
    relay.impairment.forge = forging ? 1.0 : 0.0;
    relay.setDiscovery(discoveryOf(a), discoveryOf(b));
    made[a]->broadcastAddress->set(LOOPBACK, relay.hub.local.port);
    made[b]->broadcastAddress->set(LOOPBACK, relay.hub.local.port);
    int frames = 0;
    for (; frames < row.maxFrames && !(matchOf(a) && matchOf(b)); ++frames) {
      kivo_Platform::runPosted();
      relay.pump(frames + 1);
      ASSERT_TRUE(noDuplicates(made[a].get()) && noDuplicates(made[b].get()));
    }
    ASSERT_TRUE(matchOf(a) && matchOf(b)) << frames;
    EXPECT_EQ(matchOf(a)->localIndex + matchOf(b)->localIndex, 1);
    if (forging) {
      // Advertisements from the stranger open joins it never answers; the rest is dropped.
      EXPECT_GT(made[a]->droppedDatagrams, 0);
      EXPECT_GT(made[b]->droppedDatagrams, 0);
    }
    made[a]->leave();
    made[b]->leave();
    kivo_Platform::runPosted();
  }
}

// A scripted device answers the transport's advertisement while the transport answers its own:
// the side with the lower (session id, address, port) withdraws its join.
TEST_F(Local, CrossedJoinsAreSettledBySessionIdThenAddress) {
  struct Row {
    const char* name;
    int sidOffset;  // the device's advertised id against the transport's
    int transportIndex;
  };
  for (Row row : {Row{"device id higher", 1, 0}, Row{"device id lower", -1, 1}, Row{"same id", 0, 1}}) {
    SCOPED_TRACE(row.name);
    const size_t i = made.size();
    kivo_net_LocalTransport* t = make();
    RawSocket hear(BROADCAST);
    search(i);
    t->broadcastAddress->port = hear.local.port;
    t->ownSessionId = 0x4000;
    const int deviceSid = 0x4000 + row.sidOffset;
    Endpoint__ref device(new Endpoint());
    kivo_net_UDPConnection* mine = nullptr;  // the device's join to the transport
    device->onUnknown = [&](int sid, const kivo_net_UDPAddress* from) {
      return sid == deviceSid ? device->connect(from, sid) : nullptr;
    };
    device->onDelivered = [&](const Endpoint::Delivered& d) {
      // The device is the lower side unless its id is higher: it answers the transport's join.
      if (d.type == 1 && row.sidOffset <= 0) d.connection->send(2, nullptr);
      if (d.type == 2) d.connection->send(3, nullptr);
      if (d.type == 3) d.connection->send(4, nullptr);
    };
    kivo_Platform::runPosted();
    std::vector<Datagram> ads = hear.drain();
    ASSERT_EQ(ads.size(), 1u);
    // Both at once: our advertisement to it, and our join to its advertisement.
    device->socket->send(message(advert("kv-duel", 7, deviceSid)).get(),
                         address(LOOPBACK, t->discoverySocket->getLocalPort()).get());
    mine = device->connect(address(ads[0].from.address, ads[0].from.port).get(), 0x4000);
    mine->send(1, message(joinPayload(4, 3, 7, 222)).get());
    device->stepOnce();
    for (int frame = 0; frame < 20 && t->state != kivo_net_Transport::STATE_IN_MATCH; ++frame) {
      kivo_Platform::runPosted();
      device->stepOnce();
    }
    ASSERT_EQ(t->state, kivo_net_Transport::STATE_IN_MATCH);
    EXPECT_EQ(matchOf(i)->localIndex, row.transportIndex);
    EXPECT_EQ(t->connectionCount, 1);
    t->leave();
    kivo_Platform::runPosted();
  }
}

// The joiner vanishes after the transport accepted it: back to searching, advertising again.
TEST_F(Local, LosingTheHandshakeReturnsToSearching) {
  kivo_net_LocalTransport* t = make();
  search(0);
  ScriptedJoiner joiner(t);
  joiner.confirm = false;
  int connectingAt = 0, searchingAt = 0;
  size_t advertsBefore = 0;
  for (int frame = 1; frame <= 400 && !searchingAt; ++frame) {
    kivo_Platform::runPosted();
    if (connectingAt && t->state == kivo_net_Transport::STATE_SEARCHING) {
      searchingAt = frame;
      advertsBefore = joiner.adverts.size();
    }
    // Its last word is the acknowledgement of "accepted".
    joiner.step();
    joiner.silent = connectingAt > 0;
    if (!connectingAt && t->state == kivo_net_Transport::STATE_CONNECTING) connectingAt = frame;
  }
  ASSERT_GT(connectingAt, 0);
  EXPECT_EQ(searchingAt, connectingAt + 1 + 181);
  EXPECT_EQ(joiner.adverts.size(), advertsBefore + 1);  // advertising again at once
  EXPECT_TRUE(logs[0]->events.empty());
}

TEST_F(Local, AJoinWithAnotherMatchValueIsTurnedAway) {
  kivo_net_LocalTransport* t = make();
  search(0);
  ScriptedJoiner joiner(t, 8);
  for (int i = 0; i < 4; ++i) {
    kivo_Platform::runPosted();
    joiner.step();
  }
  ASSERT_TRUE(joiner.c);
  EXPECT_FALSE(joiner.c->isOpen);
  EXPECT_EQ(t->state, kivo_net_Transport::STATE_SEARCHING);
}

TEST_F(Local, EightConnectionsAtMostAndOwnAdvertisementsIgnored) {
  kivo_net_LocalTransport* t = make();
  search(0);
  // The transport hears its own advertisements and must not answer them.
  t->broadcastAddress->set(IFADDR, t->discoverySocket->getLocalPort());
  for (int i = 0; i < 120; ++i) kivo_Platform::runPosted();
  EXPECT_EQ(t->connectionCount, 0);

  std::vector<std::unique_ptr<RawSocket>> hosts;
  for (int i = 0; i < 9; ++i) hosts.emplace_back(new RawSocket());
  t->broadcastAddress->set(BROADCAST, 9);  // nobody
  for (int frame = 0; frame < 30; ++frame) {
    for (int i = 0; i < 9; ++i) {
      if (frame == i) {
        hosts[size_t(i)]->send(advert("kv-duel", 7, 100 + i), LOOPBACK, t->discoverySocket->getLocalPort());
      }
    }
    kivo_Platform::runPosted();
  }
  int joined = 0;
  for (int i = 0; i < 9; ++i) {
    bool got = false;
    for (const Datagram& d : hosts[size_t(i)]->drain()) got = got || decode(d.bytes).sid == 100 + i;
    joined += got;
    if (i == 8) {
      EXPECT_FALSE(got);
    }
  }
  EXPECT_EQ(joined, 8);
  EXPECT_EQ(t->connectionCount, 8);
  // Half-open connections are given up, so the pool empties again.
  for (int i = 0; i < 100; ++i) kivo_Platform::runPosted();
  EXPECT_EQ(t->connectionCount, 0);
}

// Junk on both sockets on every tick never stops a running match.
TEST_F(Local, AMatchSurvivesAFloodOfJunk) {
  make();
  make();
  search(0);
  search(1);
  aim(0, 1);
  RawSocket junk;
  // Among them an advertisement whose game id runs past its end: reading it throws.
  const std::vector<std::string> noise = {"\x01", std::string("\xFA\xCE\x20\x09\x02\xFF", 6) + std::string(13, 'z'),
                                          std::string(11, '\x7F'), advert("kv-duel", 7, 5).substr(0, 13),
                                          std::string(2048, '\xEE')};
  auto flood = [&](int frame) {
    const std::string& n = noise[size_t(frame) % noise.size()];
    for (auto& t : made) {
      junk.send(n, LOOPBACK, t->discoverySocket->getLocalPort());
      junk.send(n, IFADDR, t->connectionSocket->getLocalPort());
    }
  };
  int frame = 0;
  for (; frame < 200 && !(matchOf(0) && matchOf(1)); ++frame) {
    flood(frame);
    kivo_Platform::runPosted();
  }
  ASSERT_TRUE(matchOf(0) && matchOf(1));
  EventLog__ref heard(new EventLog());
  matchOf(1)->addListener(heard.get());
  for (int i = 0; i < 400; ++i) {
    flood(frame + i);
    if (i % 10 == 0) {
      ASSERT_TRUE(matchOf(0)->send(message("tick " + std::to_string(i)).get()));
    }
    kivo_Platform::runPosted();
    kivo_net_Message__ref view(new kivo_net_Message());
    while (matchOf(1)->read(view.get())) {
    }
  }
  EXPECT_EQ(heard->events.size(), 40u);
  EXPECT_EQ(made[0]->state, kivo_net_Transport::STATE_IN_MATCH);
  EXPECT_EQ(made[1]->state, kivo_net_Transport::STATE_IN_MATCH);
}

// A listener that throws on every message: each message still reaches it exactly once, and the
// rest of every step (acknowledgements, keep-alives) goes on, so the match lives.
TEST_F(Local, AThrowingListenerLosesNothingAndStopsNothing) {
  make();
  make();
  search(0);
  search(1);
  aim(0, 1);
  for (int frame = 0; frame < 20 && !(matchOf(0) && matchOf(1)); ++frame) kivo_Platform::runPosted();
  ASSERT_TRUE(matchOf(0) && matchOf(1));
  struct Thrower : EventLog {
    void handleEvent(int32_t type, lang_Object* source, lang_Object* data) override {
      EventLog::handleEvent(type, source, data);
      kv_throw<lang_RuntimeException>(std::string_view("listener failed"));
    }
  };
  Ref<Thrower> thrower(new Thrower());
  matchOf(1)->addListener(thrower.get());
  kivo_net_Message__ref view(new kivo_net_Message());
  for (int i = 0; i < 250; ++i) {
    ASSERT_TRUE(matchOf(0)->send(message(std::to_string(i)).get())) << i;
    kivo_Platform::runPosted();
    while (matchOf(1)->read(view.get())) {
    }
  }
  for (int i = 0; i < 10; ++i) kivo_Platform::runPosted();
  ASSERT_EQ(thrower->events.size(), 250u);
  for (int i = 0; i < 250; ++i) EXPECT_EQ(thrower->events[size_t(i)].text, std::to_string(i));
  EXPECT_EQ(made[0]->state, kivo_net_Transport::STATE_IN_MATCH);
  EXPECT_EQ(made[1]->state, kivo_net_Transport::STATE_IN_MATCH);
  EXPECT_EQ(made[0]->peer->pendingCount, 0);
}

}  // namespace
