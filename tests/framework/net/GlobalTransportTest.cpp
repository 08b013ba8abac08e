// Matchmaking through a stand-in match server on loopback; the interface seam says 127.0.0.2.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/core/Application.h"
#include "framework/core/Platform.h"
#include "framework/net/GlobalTransport.h"
#include "support/Expect.h"
#include "support/TransportPeers.h"

namespace {

using namespace kvnet;

// Packed form of the address that SetUp puts in KV_NET_IFADDR, so tests can compare it with what a
// transport reports as its own.
constexpr int32_t IFADDR = ip(127, 0, 0, 2);
constexpr int PEER_SID = 0x5A5A;

// Keeps transports and their event logs in parallel vectors, so index i in search() and matchOf()
// means the i-th transport created by make(). Tests advance time only by running posted work, so
// time-outs are counted in frames, not seconds.
struct Global : ::testing::Test {
  void SetUp() override {
    setenv("KV_NET_IFADDR", "127.0.0.2", 1);
    setenv("KV_NET_BROADCAST", "127.0.0.3", 1);
    // mkstemp replaces the X characters in place, so the string must be writable; afterwards it
    // holds the real path.
    trace = "/tmp/kv-transport-trace-XXXXXX";
    int fd = mkstemp(trace.data());
    ASSERT_GE(fd, 0);
    // Only the name is needed from here on: the trace is reached through KV_TRACE and read back by
    // path.
    close(fd);
    setenv("KV_TRACE", trace.c_str(), 1);
  }
  void TearDown() override {
    // Every transport leaves before the posted work runs one last time, and both happen while the
    // trace file and the variables still exist.
    for (auto& t : made) t->leave();
    kivo_Platform::runPosted();
    unsetenv("KV_TRACE");
    unlink(trace.c_str());
    unsetenv("KV_NET_IFADDR");
    unsetenv("KV_NET_BROADCAST");
  }

  // The returned pointer is borrowed. The reference in made keeps the transport alive until the
  // fixture goes, even when the vector grows. The log is attached before any search, so it also
  // hears events raised inside findMatch.
  kivo_net_GlobalTransport* make(const kivo_net_UDPAddress* server, const char* gameId = "kv-duel") {
    made.emplace_back(new kivo_net_GlobalTransport(S(gameId).get()));
    logs.emplace_back(new EventLog());
    made.back()->addListener(logs.back().get());
    made.back()->serverAddress->copyFrom(server);
    return made.back().get();
  }
  void search(size_t i, int32_t matchValue = 7) { made[i]->findMatch(request(matchValue).get()); }
  // Returns the first match reported to log i, or null if there is none yet. The event in the log
  // holds the reference, so callers need not release the result.
  kivo_net_Match* matchOf(size_t i) {
    for (auto& e : logs[i]->events) {
      if (e.type == kivo_net_Transport::EVENT_MATCH) return static_cast<kivo_net_Match*>(e.data.get());
    }
    return nullptr;
  }
  std::string traced() {
    std::ifstream f(trace);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  }
  // Steps the transports and the stand-ins together until done() or the bound.
  int run(int frames, const std::vector<Endpoint*>& others, const std::function<bool()>& done) {
    int f = 0;
    for (; f < frames && !done(); ++f) {
      kivo_Platform::runPosted();
      for (Endpoint* e : others) e->stepOnce();
    }
    return f;
  }

  std::string trace;
  std::vector<kivo_net_GlobalTransport__ref> made;
  std::vector<EventLog__ref> logs;
};

TEST_F(Global, ASilentServerIsLostOnTheTickOfTheTimeOut) {
  MatchServer__ref server(new MatchServer(MatchServer::Mode::Silent));
  kivo_net_GlobalTransport* t = make(server->where());
  search(0);
  ASSERT_EQ(t->state, kivo_net_Transport::STATE_SEARCHING);
  // Pins the time-out to the exact tick: 360 frames pass without an event, and the single frame
  // after them reports the error.
  run(360, {server.get()}, [] { return false; });
  EXPECT_TRUE(logs[0]->events.empty());
  run(1, {server.get()}, [] { return false; });
  ASSERT_EQ(logs[0]->types(), (std::vector<int>{kivo_net_Transport::EVENT_ERROR}));
  EXPECT_EQ(logs[0]->events[0].text, kivo_net_Transport::SERVER_LOST->toUtf8());
  EXPECT_EQ(t->state, kivo_net_Transport::STATE_IDLE);
  // A descriptor of -1 shows that the failed search also gave up its socket.
  EXPECT_EQ(t->socket->descriptor, -1);
}

TEST_F(Global, AServerThatClosesIsLostAtOnce) {
  MatchServer__ref server(new MatchServer(MatchServer::Mode::Close));
  make(server->where());
  search(0);
  const int frames = run(10, {server.get()}, [&] { return !logs[0]->events.empty(); });
  // A close is acted on when it arrives. Three frames is far below the 361 that a silent server
  // takes.
  EXPECT_LE(frames, 3);
  EXPECT_EQ(logs[0]->types(), (std::vector<int>{kivo_net_Transport::EVENT_ERROR}));
  ASSERT_EQ(server->requests.size(), 1u);
}

TEST_F(Global, TheRequestCarriesTheFieldsAndNoRawDeviceIdentifier) {
  // These values are process-wide and feed the client text checked below, so they must be set
  // before the search starts.
  kivo_Application::staticRef = S("velmarch");
  kivo_Application::staticRef2 = S("1.0");
  kivo_Platform::deviceID = S("device-123");
  MatchServer__ref server(new MatchServer(MatchServer::Mode::Pair));
  kivo_net_GlobalTransport* t = make(server->where());
  search(0);
  run(3, {server.get()}, [&] { return !server->requests.empty(); });
  ASSERT_EQ(server->requests.size(), 1u);
  const MatchRequestSeen& r = server->requests[0];
  EXPECT_TRUE(r.wellFormed);
  EXPECT_EQ(r.gameId, "kv-duel");
  EXPECT_EQ(r.clientText.rfind("velmarch|1.0|", 0), 0u) << r.clientText;
  // The prefix has 13 characters, so the whole text has 45. The last 32 must not contain the
  // device identifier in readable form, which the next check confirms.
  EXPECT_EQ(r.clientText.size(), std::string("velmarch|1.0|").size() + 32);
  EXPECT_EQ(r.clientText.find("device-123"), std::string::npos);
  EXPECT_EQ(std::vector<int>({r.subcode, r.code, r.matchValue, r.param1, r.param2}),
            std::vector<int>({4, 3, 7, 111, 222}));
  EXPECT_EQ(r.privateAddress, IFADDR);
  EXPECT_EQ(r.privatePort, t->localAddress->port);
  // Clears the shared values so that later tests do not inherit them.
  kivo_Application::staticRef = nullptr;
  kivo_Application::staticRef2 = nullptr;
  kivo_Platform::deviceID = nullptr;

  // A request that cannot travel as one message fails at once.
  kivo_net_GlobalTransport* big = make(server->where(), std::string(240, 'g').c_str());
  search(1);
  // No frame runs between the search and this check, so the error must be raised inside findMatch
  // itself. The 240-character game id is what makes the request too long.
  EXPECT_EQ(logs[1]->types(), (std::vector<int>{kivo_net_Transport::EVENT_ERROR}));
  EXPECT_EQ(big->state, kivo_net_Transport::STATE_IDLE);
}

// The server answers each request at once with addresses the row chooses; a scripted partner
// on its own port greets back when the transport greets it.
TEST_F(Global, TheReplyDecidesWhereTheTransportGoes) {
  struct Row {
    const char* name;
    int index;
    bool samePublic;  // the partner's public address has our public IP: use its private one
  };
  for (Row row :
       {Row{"same public address, player 0", 0, true}, Row{"different public addresses, player 0", 0, false},
        Row{"different public addresses, player 1", 1, false}, Row{"same public address, player 1", 1, true}}) {
    SCOPED_TRACE(row.name);
    // The fixture keeps the transports of earlier rows, so the index of the next one is taken
    // before make() adds it.
    const size_t i = made.size();
    MatchServer__ref server(new MatchServer(MatchServer::Mode::Reply));
    Endpoint__ref partner(new Endpoint());
    const int32_t pp = partner->where()->port;
    server->reply = [&](const MatchRequestSeen& r) {
      std::pair<int32_t, int32_t> mePrivate{r.privateAddress, r.privatePort}, mePublic{r.publicAddress, r.publicPort};
      std::pair<int32_t, int32_t> itPrivate{LOOPBACK, pp}, itPublic{IFADDR, 9999};
      if (!row.samePublic) {
        itPrivate = {ip(127, 0, 0, 4), 9};
        itPublic = {LOOPBACK, pp};
      }
      // The payload lists player 0's private and public addresses first, then player 1's. The
      // transport's own pair must therefore move with the index it is given.
      return row.index == 0 ? foundPayload(0, PEER_SID, {mePrivate, mePublic, itPrivate, itPublic})
                            : foundPayload(1, PEER_SID, {itPrivate, itPublic, mePrivate, mePublic});
    };
    // The partner accepts a stranger only under the session id that the server handed out, so a
    // match also proves that the transport uses that id.
    partner->onUnknown = [&](int sid, const kivo_net_UDPAddress* from) {
      return sid == PEER_SID ? partner->connect(from, sid) : nullptr;
    };
    // Type 3 is the greeting, and the match forms only after it has gone both ways. Data records
    // use type 4.
    partner->onDelivered = [](const Endpoint::Delivered& d) {
      if (d.type == 3) d.connection->send(3, nullptr);
    };
    kivo_net_GlobalTransport* t = make(server->where());
    search(i);
    run(20, {server.get(), partner.get()}, [&] { return matchOf(i) != nullptr; });
    ASSERT_TRUE(matchOf(i));
    EXPECT_EQ(t->state, kivo_net_Transport::STATE_IN_MATCH);
    EXPECT_EQ(matchOf(i)->localIndex, row.index);
    ASSERT_EQ(partner->connections.size(), 1u);
    // One greeting must be enough; a repeat would show up here as a second payload.
    EXPECT_EQ(partner->payloads(3).size(), 1u);
    EXPECT_EQ(server->connections[0]->isOpen, false);  // the client said goodbye after the reply
    const std::string ours = "127.0.0.2:" + std::to_string(t->localAddress->port);
    // A player's name is its address and port as text, placed at that player's index.
    EXPECT_EQ((*matchOf(i)->playerNames)[row.index]->toUtf8(), ours);

    // Data both ways, and the partner's close ends the match as closed.
    EventLog__ref heard(new EventLog());
    // This log is attached to the match rather than the transport, and only after the match
    // exists, so it holds just the data and the close that follow.
    matchOf(i)->addListener(heard.get());
    ASSERT_TRUE(matchOf(i)->send(message("move e4").get()));
    partner->connections[0]->send(4, message("move e5").get());
    run(10, {partner.get()}, [&] { return !heard->events.empty() && !partner->payloads(4).empty(); });
    EXPECT_EQ(partner->payloads(4), (std::vector<std::string>{"move e4"}));
    ASSERT_EQ(heard->types(), (std::vector<int>{kivo_net_Match::EVENT_DATA}));
    EXPECT_EQ(heard->events[0].text, "move e5");
    partner->connections[0]->close(true);
    // The partner need not be stepped again: the close was sent by the call above, and the
    // transport only has to run to read it.
    run(3, {}, [&] { return heard->events.size() > 1; });
    EXPECT_EQ(heard->types().back(), kivo_net_Match::EVENT_CLOSED);
    EXPECT_EQ(t->state, kivo_net_Transport::STATE_IDLE);
  }
}

TEST_F(Global, ABadReplyEndsTheSearchAndNothingGoesToABadAddress) {
  struct Row {
    const char* name;
    std::string payload;
    const char* never;  // an address text the trace must not hold
  };
  const std::pair<int32_t, int32_t> ok{LOOPBACK, 4000};
  auto reply = [&](std::pair<int32_t, int32_t> partner, int index = 0) {
    // The same address fills the partner's private and public slots, so the transport meets the
    // bad one whichever it chooses. Both of our own slots hold a usable address, which leaves the
    // partner or the index as the only bad part.
    return foundPayload(index, PEER_SID, {ok, ok, partner, partner});
  };
  const std::vector<Row> rows = {
      {"truncated", reply({LOOPBACK, 4001}).substr(0, 20), nullptr},
      {"index 7", reply({LOOPBACK, 4001}, 7), nullptr},
      {"index -1", reply({LOOPBACK, 4001}, -1), nullptr},
      {"broadcast partner", reply({ip(255, 255, 255, 255), 4001}), "255.255.255.255"},
      {"interface broadcast partner", reply({ip(127, 0, 0, 3), 4001}), "127.0.0.3"},
      {"multicast partner", reply({ip(224, 0, 0, 7), 4001}), "224.0.0.7"},
      {"zero partner", reply({0, 4001}), "0.0.0.0"},
      {"port 0", reply({LOOPBACK, 0}), "127.0.0.1:0 "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const size_t i = made.size();
    MatchServer__ref server(new MatchServer(MatchServer::Mode::Reply));
    server->reply = [&](const MatchRequestSeen&) { return row.payload; };
    kivo_net_GlobalTransport* t = make(server->where());
    search(i);
    run(20, {server.get()}, [&] { return !logs[i]->events.empty(); });
    // Exactly one error is expected, the same one a lost server gives, so a bad reply neither
    // retries nor reports twice.
    ASSERT_EQ(logs[i]->types(), (std::vector<int>{kivo_net_Transport::EVENT_ERROR}));
    EXPECT_EQ(logs[i]->events[0].text, kivo_net_Transport::SERVER_LOST->toUtf8());
    EXPECT_EQ(t->state, kivo_net_Transport::STATE_IDLE);
    EXPECT_FALSE(t->peer->isOpen);
    EXPECT_FALSE(t->server->isOpen);
    if (row.never) {
      // The leading space ties the search to the start of an address in the trace. The file
      // collects the traffic of all rows so far, which works because each row looks for a
      // different address.
      EXPECT_EQ(traced().find(std::string(" ") + row.never), std::string::npos) << traced();
    }
  }
}

TEST_F(Global, APartnerThatNeverGreetsSendsTheTransportBackToTheServer) {
  MatchServer__ref server(new MatchServer(MatchServer::Mode::Reply));
  // A bound socket that is never made to answer, so greetings have somewhere to arrive but nothing
  // comes back.
  RawSocket mute;
  server->reply = [&](const MatchRequestSeen& r) {
    std::pair<int32_t, int32_t> me{r.privateAddress, r.privatePort}, it{LOOPBACK, mute.local.port};
    return foundPayload(0, PEER_SID, {me, me, it, it});
  };
  kivo_net_GlobalTransport* t = make(server->where());
  search(0);
  int frames = run(10, {server.get()}, [&] { return t->state == kivo_net_Transport::STATE_CONNECTING; });
  ASSERT_EQ(t->state, kivo_net_Transport::STATE_CONNECTING);
  // Read while the peer connection is still the one just opened, to serve as the base for the
  // time-out check below.
  const int opened = t->peer->openTick;
  frames += run(500, {server.get()}, [&] { return server->requests.size() >= 2; });
  ASSERT_EQ(server->requests.size(), 2u);
  // The peer gets the same limit as the silent server: 360 ticks pass and the next one gives up.
  EXPECT_EQ(t->tick, opened + 361);  // asked again on the tick of the peer's time-out
  // Going back to the server is not reported to the listener; from outside, the search simply
  // continues.
  EXPECT_TRUE(logs[0]->events.empty());
  run(3, {server.get()}, [&] { return t->state == kivo_net_Transport::STATE_CONNECTING; });
  EXPECT_EQ(t->state, kivo_net_Transport::STATE_CONNECTING);  // the server answered again
  // Shows that greetings really were sent, so the time-out came from the partner's silence.
  EXPECT_FALSE(mute.drain().empty());
}

TEST_F(Global, DatagramsFromAnyoneButTheServerAreDropped) {
  MatchServer__ref server(new MatchServer(MatchServer::Mode::Silent));
  kivo_net_GlobalTransport* t = make(server->where());
  search(0);
  RawSocket forger;
  // The forged datagrams carry the correct session id, which leaves the sender's address as the
  // only reason to drop them.
  const int sid = t->server->sessionId;
  for (int i = 0; i < 100; ++i) {
    forger.send(encode(sid, 0, 0, {}), IFADDR, t->localAddress->port);
    forger.send(closeDatagram(sid), IFADDR, t->localAddress->port);
    kivo_Platform::runPosted();
  }
  // Each of the 100 rounds sends one well-formed datagram and one close, and every one must be
  // counted.
  EXPECT_EQ(t->droppedDatagrams, 200);
  EXPECT_TRUE(t->server->isOpen);
  // The server is never stepped here, so nothing genuine arrives. A forged datagram that counted
  // as heard would move this tick and put off the time-out.
  EXPECT_EQ(t->server->lastReceiveTick, t->server->openTick + 180);
}

// In a match, the partner's own address and port with another session id: not the partner.
// A record the match would take and a close are both dropped, and the match goes on as it was;
// the same record under the partner's session id is delivered.
TEST_F(Global, ThePartnerAddressWithAnotherSessionIdIsNotThePartner) {
  MatchServer__ref server(new MatchServer(MatchServer::Mode::Reply));
  Endpoint__ref partner(new Endpoint());
  const int32_t pp = partner->where()->port;
  server->reply = [&](const MatchRequestSeen& r) {
    std::pair<int32_t, int32_t> mePrivate{r.privateAddress, r.privatePort}, mePublic{r.publicAddress, r.publicPort};
    return foundPayload(0, PEER_SID, {mePrivate, mePublic, {LOOPBACK, pp}, {IFADDR, 9999}});
  };
  partner->onUnknown = [&](int sid, const kivo_net_UDPAddress* from) {
    return sid == PEER_SID ? partner->connect(from, sid) : nullptr;
  };
  partner->onDelivered = [](const Endpoint::Delivered& d) {
    if (d.type == 3) d.connection->send(3, nullptr);
  };
  kivo_net_GlobalTransport* t = make(server->where());
  search(0);
  run(20, {server.get(), partner.get()}, [&] { return matchOf(0) != nullptr; });
  ASSERT_TRUE(matchOf(0));
  // Lets the greeting exchange settle first, so the counters saved below do not change through
  // leftover traffic.
  run(3, {partner.get()}, [] { return false; });
  run(2, {}, [] { return false; });  // takes what the partner sent last; it sends no more
  EventLog__ref heard(new EventLog());
  matchOf(0)->addListener(heard.get());
  kivo_net_UDPConnection* peer = t->peer.get();
  // Sends raw bytes through the partner's real socket, so the source address and port are genuine
  // and only the contents differ.
  auto fromPartner = [&](const std::string& bytes) {
    native_udp_send(partner->socket->descriptor, reinterpret_cast<const int8_t*>(bytes.data()), int32_t(bytes.size()),
                    kv_udp_endpoint{IFADDR, t->localAddress->port});
  };
  // Saved before the forged traffic, so the checks can show that it changed neither the received
  // records nor the time-out clock.
  const int heardAt = peer->lastReceiveTick, received = peer->receiveCount, dropped = t->droppedDatagrams;
  // The ids are 0x5A5B, 0xDA5A and 0x5B5A, which differ from 0x5A5A in the lowest bit, the highest
  // bit and the upper byte. A comparison of only part of the id would let at least one through.
  // The mask keeps the sum within 16 bits.
  for (int other : {PEER_SID ^ 1, PEER_SID ^ 0x8000, (PEER_SID + 0x100) & 0xFFFF}) {
    // The counters are the ones the peer expects next, so the record would be accepted if its
    // session id were ignored.
    fromPartner(encode(other, peer->sendBase, peer->receiveCount, {{4, "forged"}}));
    fromPartner(closeDatagram(other));
  }
  run(3, {}, [] { return false; });
  EXPECT_TRUE(heard->events.empty());
  EXPECT_EQ(t->state, kivo_net_Transport::STATE_IN_MATCH);
  EXPECT_TRUE(peer->isOpen);
  EXPECT_EQ(peer->receiveCount, received);
  EXPECT_EQ(peer->lastReceiveTick, heardAt);
  // Three ids with two datagrams each make six drops.
  EXPECT_EQ(t->droppedDatagrams - dropped, 6);
  // The counterpart to the forged records: built the same way, but with the right id, it must
  // arrive. Without it, the drops above could have another cause.
  fromPartner(encode(PEER_SID, peer->sendBase, peer->receiveCount, {{4, "real"}}));
  run(1, {}, [] { return false; });
  ASSERT_EQ(heard->types(), (std::vector<int>{kivo_net_Match::EVENT_DATA}));
  EXPECT_EQ(heard->events[0].text, "real");
}

TEST_F(Global, TwoDevicesMeetThroughTheServer) {
  MatchServer__ref server(new MatchServer(MatchServer::Mode::Pair));
  make(server->where());
  make(server->where());
  make(server->where());
  search(0);
  search(1, 8);  // another match value: never paired with the others
  // Gives the first two requests time to reach the server before the third, so transport 0 is the
  // one waiting and becomes player 0.
  run(5, {server.get()}, [] { return false; });
  search(2);
  run(40, {server.get()}, [&] { return matchOf(0) && matchOf(2); });
  ASSERT_TRUE(matchOf(0) && matchOf(2));
  EXPECT_EQ(matchOf(0)->localIndex, 0);
  EXPECT_EQ(matchOf(2)->localIndex, 1);
  EXPECT_EQ(made[1]->state, kivo_net_Transport::STATE_SEARCHING);
  // Both sides must list the same names in the same order, not each with itself first.
  for (int i = 0; i < 2; ++i) EXPECT_TRUE((*matchOf(0)->playerNames)[i]->equals((*matchOf(2)->playerNames)[i].get()));

  // More data than any reader takes: the queue refuses, and the match ends as lost.
  EventLog__ref over(new EventLog());
  matchOf(2)->addListener(over.get());
  // Stops as soon as the receiving side gives up; 40 is only a bound against an endless loop.
  for (int i = 0; i < 40 && made[2]->state == kivo_net_Transport::STATE_IN_MATCH; ++i) {
    matchOf(0)->send(message(std::string(255, char(i))).get());
    kivo_Platform::runPosted();
  }
  // The queued records and the final event reach the listener through posted work, so a few more
  // frames are needed after the sending stops.
  run(5, {}, [] { return false; });
  ASSERT_FALSE(over->events.empty());
  EXPECT_EQ(over->types().back(), kivo_net_Match::EVENT_LOST);
  // Sixteen data events plus the closing lost event make 17, so records accepted before the
  // overflow are still delivered, ahead of the loss.
  EXPECT_EQ(over->events.size(), 17u);  // sixteen queued records fill the queue
  EXPECT_EQ(made[2]->state, kivo_net_Transport::STATE_IDLE);
  // The other side hears the close.
  ASSERT_EQ(made[0]->state, kivo_net_Transport::STATE_IDLE);
  // The transport's own log still holds only the match event; the end of a match is not reported
  // there as an error.
  EXPECT_EQ(logs[0]->events.size(), 1u);
}

}  // namespace
