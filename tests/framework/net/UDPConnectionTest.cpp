// The connection against a scripted peer that speaks its datagrams byte by byte, with the ticks
// driven here, and two connections through the impairment relay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/net/UDPConnection.h"
#include "support/Expect.h"
#include "support/TransportPeers.h"

namespace {

using namespace kvnet;

// The session id that opens each datagram. The handwritten datagrams below start with its bytes,
// 12 34, so that they count as meant for this connection.
constexpr int SID = 0x1234;

kivo_net_Message__ref bytes(const std::string& s) { return message(s); }

// One connection of an Endpoint, talking to a raw peer socket.
struct Scripted : ::testing::Test {
  Endpoint__ref side{new Endpoint()};
  RawSocket peer;
  kivo_net_UDPConnection* c = nullptr;
  std::vector<std::pair<int, Wire>> seen;  // (tick, datagram) the peer received

  void SetUp() override { c = side->connect(peer.where().get(), SID); }

  // Runs the side one tick at a time and empties the peer's socket after each, so a datagram is
  // recorded with the tick that sent it. What fromPeer sends just waits in the side's socket until
  // the next step reads it.
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      side->stepOnce();
      for (const Datagram& d : peer.drain()) seen.push_back({side->tick, decode(d.bytes)});
    }
  }
  void fromPeer(const std::string& datagram) { peer.send(datagram, side->where()); }
  std::vector<int> ticksSeen() const {
    std::vector<int> t;
    for (auto& s : seen) t.push_back(s.first);
    return t;
  }
};

TEST_F(Scripted, IdleSendsAHeaderEveryThirtyTicksAndAMessageEveryFourUntilAcked) {
  step(61);
  // The first header goes out on the first tick, the next ones 30 ticks apart. With no records a
  // datagram is the bare 12-byte header.
  EXPECT_EQ(ticksSeen(), (std::vector<int>{1, 31, 61}));
  for (auto& [tick, w] : seen) {
    EXPECT_EQ(w.size, 12u);
    EXPECT_EQ(w.sid, SID);
    EXPECT_EQ(w.count, 0);
  }
  seen.clear();
  c->send(7, bytes("hello").get());
  step(12);  // ticks 62..73
  // A queued message does not wait for the idle header due at tick 91: it goes out on the next
  // tick, then again every 4 ticks while no ack comes.
  EXPECT_EQ(ticksSeen(), (std::vector<int>{62, 66, 70}));
  EXPECT_EQ(seen[0].second.records, (std::vector<Record>{{7, "hello"}}));
  // first is the sequence number of the first record in the datagram, so the resend still starts
  // at record 0.
  EXPECT_EQ(seen[2].second.first, 0);
  // Acked: the resend already due still goes out; with nothing pending the next is 30 later.
  fromPeer(encode(SID, 1, 0, {}));
  seen.clear();
  step(31);  // ticks 74..104
  EXPECT_EQ(ticksSeen(), (std::vector<int>{74, 104}));
  EXPECT_EQ(c->pendingBytes, 0);
  // The ack is read in tick 74 before that tick sends, so the datagram already starts at record 1
  // and carries none.
  EXPECT_EQ(seen[0].second.first, 1);
}

TEST_F(Scripted, NewRecordsAreAckedAtOnceAndARepeatDeliversNothingButAnAck) {
  step(1);
  seen.clear();
  const std::string two = encode(SID, 0, 0, {{1, "a"}, {2, "bc"}});
  fromPeer(two);
  step(1);
  EXPECT_EQ(side->payloads(), (std::vector<std::string>{"a", "bc"}));
  ASSERT_EQ(seen.size(), 1u);
  // The ack is the number of records received so far, which is also the number of the next one
  // expected. It goes out in the tick of arrival, long before the next idle header is due.
  EXPECT_EQ(seen[0].second.ack, 2);
  // Overlapping resend: only the new record is delivered.
  const std::string overlap = encode(SID, 0, 1, {{2, "bc"}, {3, "d"}});
  // The datagram starts at record 1 while two have been received, so its first record is skipped
  // and "d", record 2, is delivered.
  fromPeer(overlap);
  step(1);
  EXPECT_EQ(side->payloads(), (std::vector<std::string>{"a", "bc", "d"}));
  // Nothing new (it ends where we are): delivered nothing, acked at once.
  fromPeer(overlap);
  step(1);
  EXPECT_EQ(side->payloads().size(), 3u);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[2].first, side->tick);
  EXPECT_EQ(seen[2].second.ack, 3);
}

// A record costs its payload plus 2 bytes, and the 12-byte header counts against the limit. Seven
// messages of 255 take 7 * 257 = 1799. With 233 more, the queue holds 2034, and the empty message
// makes 2036 + 12 = 2048, which fits; with 234 it comes to 2049, which does not.
TEST_F(Scripted, QueueTakesExactlyTwoThousandFortyEightBytes) {
  struct Row {
    int lastPayload;  // after seven 255-byte messages (1799 pending bytes)
    bool fits;
  };
  for (Row row : {Row{233, true}, Row{234, false}}) {
    SCOPED_TRACE(row.lastPayload);
    // Each row opens a connection under an id of its own, so the bytes queued by the row before do
    // not count.
    c = side->connect(peer.where().get(), SID + row.lastPayload);
    for (int i = 0; i < 7; ++i) c->send(1, bytes(std::string(255, 'x')).get());
    c->send(1, bytes(std::string(size_t(row.lastPayload), 'y')).get());
    EXPECT_EQ(c->pendingBytes, 1799 + row.lastPayload + 2);
    peer.drain();
    side->closed.clear();
    c->send(2, bytes("").get());
    EXPECT_EQ(c->isOpen, row.fits);
    if (row.fits) {
      EXPECT_EQ(c->pendingBytes, 2036);
      EXPECT_TRUE(side->closed.empty());
    } else {
      // Overflowing the queue ends the connection inside send(): no step has run, yet the owner
      // has been told and the close datagram has reached the peer.
      ASSERT_EQ(side->closed.size(), 1u);
      EXPECT_FALSE(side->closed[0].byRemote);
      std::vector<Datagram> out = peer.drain();
      ASSERT_EQ(out.size(), 1u);
      EXPECT_TRUE(decode(out[0].bytes).isClose);
    }
  }
}

// An oversized payload is a caller's error that throws before the queue is touched and leaves the
// connection open, unlike a full queue, which closes it.
TEST_F(Scripted, PayloadAbove255IsRefusedAndNothingIsQueued) {
  KV_EXPECT_THROW(c->send(1, bytes(std::string(256, 'x')).get()), lang_IllegalArgumentException);
  EXPECT_EQ(c->pendingCount, 0);
  EXPECT_TRUE(c->isOpen);
  c->send(1, bytes(std::string(255, 'x')).get());
  EXPECT_EQ(c->pendingBytes, 257);
}

TEST_F(Scripted, PartialAcksLeaveOnlyTheUnackedBytesPending) {
  for (const char* p : {"one", "three", "fives"}) c->send(1, bytes(p).get());
  step(1);
  fromPeer(encode(SID, 1, 0, {}));
  step(1);
  EXPECT_EQ(c->sendBase, 1);
  EXPECT_EQ(c->pendingCount, 2);
  // "one" took 3 + 2 bytes and is gone; "three" and "fives" take 5 + 2 each.
  EXPECT_EQ(c->pendingBytes, 7 + 7);
  seen.clear();
  // Resends come every 4 ticks, so four steps are sure to contain one.
  step(4);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().second.first, 1);
  EXPECT_EQ(seen.back().second.records, (std::vector<Record>{{1, "three"}, {1, "fives"}}));
  fromPeer(encode(SID, 3, 0, {}));
  step(1);
  EXPECT_EQ(c->pendingBytes, 0);
}

// The peer's view after setup: we sent two messages and it acked one; it sent us one.
TEST_F(Scripted, DatagramChecks) {
  struct Row {
    const char* name;
    std::string datagram;
    bool staysOpen;
    bool closeSent;  // lost: we tell the peer
    bool byRemote;
  };
  // At this point acks from 0 to 2 and a first of 0 or 1 are possible. The third row's count,
  // 0xFFFF, is taken as -1. In the fourth, 12 header bytes, 2 record bytes and "abc" make 17, and
  // the cut to 16 takes the last payload byte. Broken datagrams that are long enough for a header
  // end the connection; shorter ones that are no close are ignored.
  const std::vector<Row> rows = {
      {"ack beyond what was sent", encode(SID, 3, 1, {}), false, true, false},
      {"first beyond what was received", encode(SID, 1, 2, {{1, "z"}}), false, true, false},
      {"negative count", encode(SID, 1, 1, {}, -1 & 0xFFFF), false, true, false},
      {"record past the end", encode(SID, 1, 1, {{1, "abc"}}).substr(0, 16), false, true, false},
      {"old ack", encode(SID, 0, 1, {}), true, false, false},
      {"close", closeDatagram(SID), false, false, true},
      {"seven bytes of junk", std::string("\x12\x34junk!", 7), true, false, false},
      {"four bytes, not a close", std::string("\x12\x34\xBE\xEF", 4), true, false, false},
      {"eleven bytes", encode(SID, 1, 1, {}).substr(0, 11), true, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    side->closed.clear();
    side->delivered.clear();
    c = side->connect(peer.where().get(), SID);
    c->send(1, bytes("m0").get());
    c->send(1, bytes("m1").get());
    // Acks m0 and brings the first record, p0, which sets up sendBase 1 and receiveCount 1.
    fromPeer(encode(SID, 1, 0, {{9, "p0"}}));
    step(1);
    ASSERT_EQ(c->sendBase, 1);
    ASSERT_EQ(c->receiveCount, 1);
    side->delivered.clear();
    const int alive = c->lastReceiveTick;
    peer.drain();
    // Moves the tick past the one stored in alive, so that a wrongly refreshed lastReceiveTick
    // would differ from it.
    step(2);
    fromPeer(row.datagram);
    // Hands the datagram to the connection directly instead of stepping the side, so no regular
    // send can mix with what receive() itself sends. The session id has to be read off first,
    // because receive() starts after it.
    side->tick++;
    kivo_net_Message__ref m(new kivo_net_Message());
    m->allocate(4096);
    kivo_net_UDPAddress__ref from = side->socket->receive(m.get());
    ASSERT_TRUE(from);
    m->flip();
    m->readShort();
    c->receive(m.get());
    EXPECT_EQ(c->isOpen, row.staysOpen);
    std::vector<Datagram> out = peer.drain();
    EXPECT_EQ(!out.empty() && decode(out.back().bytes).isClose, row.closeSent);
    EXPECT_EQ(side->payloads().size(), 0u);
    if (row.staysOpen) {
      EXPECT_TRUE(side->closed.empty());
      // An ack older than sendBase is harmless: it does not move the base back.
      EXPECT_EQ(c->sendBase, 1);
      // Only a datagram that passed the checks counts as a sign of life.
      EXPECT_EQ(c->lastReceiveTick, row.name == std::string("old ack") ? side->tick : alive);
    } else {
      ASSERT_EQ(side->closed.size(), 1u);
      EXPECT_EQ(side->closed[0].byRemote, row.byRemote);
    }
  }
}

TEST_F(Scripted, SilenceEndsTheConnectionAtTheStatedTicks) {
  // Never heard from: the first time-out is on the update at open + 361.
  step(360);
  EXPECT_TRUE(c->isOpen);
  peer.drain();
  step(1);
  EXPECT_FALSE(c->isOpen);
  ASSERT_EQ(side->closed.size(), 1u);
  EXPECT_FALSE(side->closed[0].byRemote);
  EXPECT_TRUE(peer.drain().empty());  // no close datagram for a silent peer

  // Heard at tick T: closed on the update at T + 181; junk in between keeps nothing alive.
  c = side->connect(peer.where().get(), SID + 1);
  const int opened = side->tick;
  step(10);
  fromPeer(encode(SID + 1, 0, 0, {}));
  step(1);
  const int heard = side->tick;
  for (int i = 0; i < 179; ++i) {
    // 12 35 is SID + 1, so the junk is addressed to this connection and is ignored for its
    // content, not for a foreign id.
    fromPeer(std::string("\x12\x35junk!", 7));
    step(1);
  }
  EXPECT_TRUE(c->isOpen);
  step(1);
  EXPECT_TRUE(c->isOpen);
  EXPECT_EQ(side->tick, heard + 180);
  step(1);
  EXPECT_FALSE(c->isOpen);
  EXPECT_GT(heard, opened);
}

// All three records arrive in one datagram, so the delivery loop has to look at isOpen again after
// each handler call.
TEST_F(Scripted, AHandlerThatClosesStopsTheDelivery) {
  side->onDelivered = [this](const Endpoint::Delivered&) { c->close(true); };
  fromPeer(encode(SID, 0, 0, {{1, "a"}, {1, "b"}, {1, "c"}}));
  step(1);
  EXPECT_EQ(side->payloads(), (std::vector<std::string>{"a"}));
  EXPECT_FALSE(c->isOpen);
}

// Two connections through the relay: every message of both sides arrives exactly once and in
// order, the queue drains, and the pacing stays in its bounds.
struct Link : RelayedPair {
  explicit Link(uint32_t seed) : RelayedPair(seed, SID) {}
};

// Makes n messages of 1 to 255 random bytes, the same for the same seed, so a failing row can be
// repeated. The first byte counts up, wrapping after 256, so that neighbours differ even at length
// 1.
std::vector<std::string> messages(uint32_t seed, int n) {
  std::mt19937 rng(seed);
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) {
    std::string s(1 + rng() % 255, '\0');
    for (char& ch : s) ch = char(rng());
    s[0] = char(i);
    out.push_back(s);
  }
  return out;
}

Relay::Impairment impair(double drop, double duplicate, int maxDelay) {
  Relay::Impairment im;
  im.drop = drop;
  im.duplicate = duplicate;
  im.maxDelay = maxDelay;
  return im;
}

// One message a tick while the queue has room, as a careful caller does: new messages join the
// queue while older ones are still in flight, so acknowledgements are often partial.
void feed(kivo_net_UDPConnection* c, const std::vector<std::string>& all, size_t& next) {
  // 14 is the 12-byte header plus the 2 bytes of a record. Sending past 2048 would close the
  // connection, so a 255-byte message waits until at most 1779 bytes are pending.
  if (next < all.size() && c->pendingBytes + 14 + int(all[next].size()) <= 2048) {
    c->send(1, bytes(all[next]).get());
    ++next;
  }
}

TEST(UDPConnectionRelay, ExactlyOnceInOrderUnderImpairment) {
  struct Row {
    const char* name;
    uint32_t seed;
    Relay::Impairment impairment;
    int messages;
  };
  std::vector<Row> rows = {
      {"clean", 1, impair(0, 0, 0), 40},
      {"10% loss", 2, impair(0.1, 0, 0), 60},
      {"50% loss", 3, impair(0.5, 0, 0), 30},
      {"duplicate everything", 4, impair(0, 1.0, 0), 40},
      {"reordering", 5, impair(0, 0, 3), 40},
      {"jitter up to 100 ticks", 6, impair(0, 0, 100), 30},
      {"duplicate and reorder with loss", 7, impair(0.2, 0.3, 8), 40},
      {"long run with loss", 8, impair(0.25, 0, 0), 400},
  };
  Row acks{"no acks for 100 ticks", 9, impair(0, 0, 0), 30};
  // Drops datagrams without records from tick 5 to tick 104. An ack that rides on a datagram with
  // records still gets through.
  acks.impairment.dropIf = [](int, const Wire& w, int tick) { return w.records.empty() && tick >= 5 && tick < 105; };
  rows.push_back(acks);
  Row first{"first copy of every fifth message lost", 10, impair(0, 0, 0), 40};
  // Loses a datagram for each record numbered 0, 5, 10 and so on that has not been seen before in
  // that direction; the 1000 keeps the two directions apart. Since it stops at the first such
  // record, a datagram holding records 0 to 5 is lost twice, once for 0 and once for 5, and then
  // passes.
  first.impairment.dropIf = [seen = std::vector<int>()](int direction, const Wire& w, int) mutable {
    for (size_t k = 0; k < w.records.size(); ++k) {
      const int seq = (direction & 1) * 1000 + w.first + int(k);
      if (seq % 5 == 0 && std::find(seen.begin(), seen.end(), seq) == seen.end()) {
        seen.push_back(seq);
        return true;
      }
    }
    return false;
  };
  rows.push_back(first);

  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Link link(row.seed);
    link.relay.impairment = row.impairment;
    const std::vector<std::string> toB = messages(row.seed, row.messages),
                                   toA = messages(row.seed + 99, row.messages / 2);
    size_t nextB = 0, nextA = 0;
    // The bound stops a link that never finishes; the checks after the loop then report what is
    // missing.
    for (int t = 0; t < 20000; ++t) {
      feed(link.ca, toB, nextB);
      feed(link.cb, toA, nextA);
      link.step();
      for (kivo_net_UDPConnection* c : {link.ca, link.cb}) {
        // The outgoing message keeps room for the header and then the unacked records back to
        // back, so its position and pendingBytes must move together on each send and each ack.
        ASSERT_EQ(c->pendingBytes, c->outgoing->position - kivo_net_UDPConnection::HEADER);
        const int wait = c->nextSendTick - link.tick;
        // The next send may be at most 10 ticks away while records are unacked and 30 when there
        // are none, whatever the link loses.
        ASSERT_LE(wait, c->pendingCount > 0 ? 10 : 30);
      }
      // Delivery alone is not the end: the last ack may still be lost, so both queues have to be
      // empty too.
      const bool done = nextB == toB.size() && nextA == toA.size() && link.ca->pendingCount == 0 &&
                        link.cb->pendingCount == 0 && link.b->delivered.size() == toB.size() &&
                        link.a->delivered.size() == toA.size();
      if (done) break;
    }
    EXPECT_TRUE(link.a->closed.empty() && link.b->closed.empty());
    EXPECT_EQ(link.b->payloads(), toB);
    EXPECT_EQ(link.a->payloads(), toA);
    EXPECT_EQ(link.ca->pendingBytes, 0);
    EXPECT_EQ(link.cb->pendingBytes, 0);
  }
}

TEST(UDPConnectionRelay, IdleLinkLivesOnKeepAlivesAndDiesOnTheTickAfterABlackHole) {
  Link link(11);
  link.relay.impairment.maxDelay = 20;
  for (int t = 0; t < 1000; ++t) link.step();
  EXPECT_TRUE(link.ca->isOpen && link.cb->isOpen);
  link.relay.impairment.blackHoleFrom = link.tick + 1;
  const int heardA = link.ca->lastReceiveTick, heardB = link.cb->lastReceiveTick;
  int closedA = 0, closedB = 0;
  for (int t = 0; t < 400 && !(closedA && closedB); ++t) {
    link.step();
    if (!closedA && !link.ca->isOpen) closedA = link.tick;
    if (!closedB && !link.cb->isOpen) closedB = link.tick;
  }
  // Datagrams already held by the relay may still land after the black hole starts.
  EXPECT_GE(closedA, heardA + 181);
  // A datagram held for the full maxDelay of 20 can push the last sign of life that far past
  // heardA, and the time-out with it.
  EXPECT_LE(closedA, heardA + 181 + 20);
  EXPECT_GE(closedB, heardB + 181);
  ASSERT_EQ(link.a->closed.size(), 1u);
  EXPECT_FALSE(link.a->closed[0].byRemote);
}

TEST(UDPConnectionRelay, ACutDatagramEndsTheChannelAsLostWithNothingPastTheCut) {
  Link link(12);
  // Direction 1 runs from b to a. With it cut off no ack reaches a, which therefore keeps
  // resending.
  link.relay.impairment.dropIf = [](int direction, const Wire&, int) { return direction == 1; };
  link.ca->send(1, bytes("first").get());
  link.step();
  ASSERT_EQ(link.b->payloads(), (std::vector<std::string>{"first"}));
  link.relay.impairment.truncate = 1.0;
  // Datagrams shorter than the 12-byte header are ignored by a connection and would not end it, so
  // they are dropped here. What arrives at b is cut behind the header, among the records.
  link.relay.impairment.dropIf = [](int direction, const Wire& w, int) { return direction == 1 || w.size < 12; };
  link.ca->send(1, bytes(std::string(200, 'q')).get());
  for (int t = 0; t < 200 && link.cb->isOpen; ++t) link.step();
  EXPECT_FALSE(link.cb->isOpen);
  ASSERT_EQ(link.b->closed.size(), 1u);
  EXPECT_FALSE(link.b->closed[0].byRemote);
  EXPECT_EQ(link.b->payloads().size(), 1u);
}

TEST(UDPConnectionRelay, ADuplicatedCloseIsHarmless) {
  Link link(13);
  link.relay.impairment.duplicate = 1.0;
  link.step();
  link.ca->close(true);
  link.step();
  link.step();
  EXPECT_FALSE(link.cb->isOpen);
  // The close arrives twice, but the second copy finds the connection already closed and reports
  // nothing more.
  ASSERT_EQ(link.b->closed.size(), 1u);
  EXPECT_TRUE(link.b->closed[0].byRemote);
}

}  // namespace
