/*
 * Finds another device on the local network by UDP broadcast and runs a match of two with it. Each
 * step reads at most one advertisement, hands incoming datagrams to their connections, updates
 * those and advertises when due. A device answers an advertisement with a join, and the messages
 * that follow move state from searching through connecting to in match. The methods share state,
 * peer and a fixed pool of connections, so each change of state must leave peer and the
 * advertising tick in step with it. A search needs open sockets, which findMatch sees to first.
 */
#include "framework/net/LocalTransport.h"

#include <tuple>
#include <utility>

#include "framework/core/Platform.h"
#include "native/Time.h"
#include "runtime/IllegalArgumentException.h"

namespace {

// The string8 form of a text: each unit's low byte.
bool sameString8(const lang_String* wire, const lang_String* mine) {
  if (wire->count != mine->count) return false;
  std::u16string_view a = wire->view(), b = mine->view();
  for (size_t i = 0; i < a.size(); ++i) {
    // Both sides are cut to their low bytes, so U+0141 on one side equals U+0041 on the other.
    if ((a[i] & 0xFF) != (b[i] & 0xFF)) return false;
  }
  return true;
}

// Orders devices by session id, then address, then port. The unsigned casts keep addresses with
// the top bit set above the others, so both devices reach the same order.
std::tuple<uint32_t, uint32_t, uint32_t> key(int32_t sid, const kivo_net_UDPAddress* a) {
  return {static_cast<uint32_t>(sid), static_cast<uint32_t>(a->address), static_cast<uint32_t>(a->port)};
}

}  // namespace

kivo_net_LocalTransport__ref kivo_net_LocalTransport::getInstance(lang_String* gameId) {
  // Only the first call's gameId is used. If the constructor throws, the instance stays unset and
  // the next call tries again.
  static const kivo_net_LocalTransport__ref instance(new kivo_net_LocalTransport(gameId));
  return instance;
}

kivo_net_LocalTransport::kivo_net_LocalTransport(lang_String* id)
    : kivo_net_Transport(id),
      connectionSocket(new kivo_net_UDPSocket()),
      discoverySocket(new kivo_net_UDPSocket()),
      broadcastAddress(new kivo_net_UDPAddress()),
      connections(Array<kivo_net_UDPConnection__ref>::make(POOL_SIZE)) {
  if (gameId->count > 255) kv_throw<lang_IllegalArgumentException>(std::string_view("game id longer than 255"));
  // The pool is filled once; connections are reopened in place, never replaced.
  for (auto& c : *connections) c = kivo_net_UDPConnection__ref(new kivo_net_UDPConnection(this));
  state = STATE_IDLE;
}

bool kivo_net_LocalTransport::openSockets() {
  if (connectionSocket->descriptor >= 0 && discoverySocket->descriptor >= 0) return true;
  kivo_net_NetworkInfo__ref info = kivo_net_NetworkInfo::get();
  if (!info || info->address == 0 || info->broadcast == 0) {
    fail(NO_NETWORK.get());
    return false;
  }
  kivo_net_UDPAddress__ref own(new kivo_net_UDPAddress(info->address, 0));
  kivo_net_UDPAddress__ref any(new kivo_net_UDPAddress(kivo_net_UDPAddress::INADDR_ANY, discoveryPort));
  if (!connectionSocket->open(own.get(), true, false) || !discoverySocket->open(any.get(), false, true)) {
    // Closes both, so that a later call starts afresh and not with one socket left open.
    connectionSocket->close();
    discoverySocket->close();
    fail(SOCKET_FAILED.get());
    return false;
  }
  // The connection socket was opened with port 0, so its real port is known only now. step
  // compares senders with this address to skip our own broadcasts.
  localAddress->set(info->address, connectionSocket->getLocalPort());
  broadcastAddress->set(info->broadcast, DISCOVERY_PORT);
  networkInfo = info;
  nextAdvertiseTick = NEVER;
  kivo_Platform::post(this);
  return true;
}

void kivo_net_LocalTransport::closeSockets() {
  connectionSocket->close();
  discoverySocket->close();
  networkInfo = nullptr;
}

void kivo_net_LocalTransport::findMatch(kivo_net_MatchRequest* r) {
  // A new search ends the running match; its listeners hear it as lost.
  if (match && match->active) {
    // Holds the old match through endMatch, whatever happens to the member meanwhile.
    kivo_net_Match__ref old = match;
    leave();
    endMatch(old.get(), false);
  }
  if (!openSockets()) return;
  state = STATE_SEARCHING;
  request = r ? kivo_net_MatchRequest__ref(r) : kivo_net_MatchRequest__ref(new kivo_net_MatchRequest());
  // Zero makes the advertisement due at the next step.
  nextAdvertiseTick = 0;
  // Sixteen bits, because the advertisement carries the id as a short.
  ownSessionId = static_cast<int32_t>(native_current_time_millis() & 0xFFFF);
  // Must come before dropAll: with no peer, onConnectionClosed merely marks the pool as changed.
  peer = nullptr;
  dropAll(nullptr);
}

void kivo_net_LocalTransport::leave() {
  state = STATE_IDLE;
  if (match) match->active = false;
  // Cleared before dropAll, so that closing the peer's connection does not come back here through
  // onConnectionClosed and end the match a second time.
  peer = nullptr;
  nextAdvertiseTick = NEVER;
  dropAll(nullptr);
}

bool kivo_net_LocalTransport::sendData(kivo_net_Match* m, kivo_net_Message* payload) {
  if (m != match.get() || state != STATE_IN_MATCH || !peer) return false;
  peer->send(MSG_DATA, payload);
  // Read again after the send: a match that ended during it gives false.
  return state == STATE_IN_MATCH;
}

void kivo_net_LocalTransport::step() {
  // At most one advertisement per step.
  guarded([this] {
    receiveBuffer->clear();
    kivo_net_UDPAddress* from = discoverySocket->receive(receiveBuffer.get()).get();
    if (!from || from->equals(localAddress.get())) return;
    receiveBuffer->flip();
    handleAdvertisement(receiveBuffer.get(), from);
  });
  if (connectionsChanged) compact();
  receiveAll(connectionSocket.get(), [this](int32_t sid, const kivo_net_UDPAddress* from) {
    kivo_net_UDPConnection* c = find(sid, from);
    // Only a full datagram opens a connection for a joining device, never a stray close.
    if (!c && state == STATE_SEARCHING && sid == ownSessionId &&
        receiveBuffer->remaining() + 2 >= kivo_net_UDPConnection::HEADER) {
      // A joining device opens its connection under the id we advertised, so its first datagram
      // carries ownSessionId. With the pool full this stays null and the datagram is refused.
      c = take(from, sid);
    }
    if (c) c->receive(receiveBuffer.get());
    return c != nullptr;
  });
  if (connectionsChanged) compact();
  for (int32_t i = 0; i < connectionCount; ++i) {
    kivo_net_UDPConnection* c = (*connections)[i].get();
    guarded([&] {
      // A connection that has not become the peer within HALF_OPEN_TICKS gives its place back.
      // Dropping it only marks the pool, so the indexes of this loop stay valid.
      if (c->isOpen && c != peer.get() && tick - c->openTick > HALF_OPEN_TICKS) {
        drop(c);
        return;
      }
      c->update();
    });
  }
  if (tick >= nextAdvertiseTick && state == STATE_SEARCHING) {
    nextAdvertiseTick = tick + ADVERTISE_TICKS;
    guarded([this] { advertise(); });
  }
}

void kivo_net_LocalTransport::advertise() {
  kivo_net_Message* m = receiveBuffer.get();
  m->clear();
  m->writeInt(MAGIC);
  m->writeByte(VERSION);
  m->writeString(gameId.get());
  m->writeInt(request->matchValue);
  m->writeShort(ownSessionId);
  m->flip();
  // Sent from the connection socket, so the sender address a receiver sees is the one its join
  // must go to.
  connectionSocket->send(m, broadcastAddress.get());
}

void kivo_net_LocalTransport::handleAdvertisement(kivo_net_Message* m, const kivo_net_UDPAddress* from) {
  // The 12 is magic 4, version 1, string length 1, match value 4 and session id 2; the game id's
  // own bytes come on top.
  if (state != STATE_SEARCHING || m->remaining() < 12 + gameId->count) return;
  if (m->readInt() != MAGIC || m->readByte() != VERSION) return;
  if (!sameString8(m->readString().get(), gameId.get()) || m->readInt() != request->matchValue) return;
  const int32_t sid = m->readShort() & 0xFFFF;
  // One connection per sender, and only senders of our own subnet.
  if (!inSubnet(from->address) || findTo(from, false)) return;
  // The connection takes the advertiser's session id, not ours.
  kivo_net_UDPConnection* c = take(from, sid);
  if (!c) return;
  // Must follow take, which clears the flag for the slot.
  setJoined(c, true);
  kivo_net_Message* join = sendBuffer.get();
  join->clear();
  join->writeByte(request->subcode);
  join->writeByte(request->code);
  join->writeInt(request->matchValue);
  join->writeInt(request->param2);
  join->flip();
  c->send(MSG_JOIN, join);
  // Puts our own advertisement off by a full interval, leaving time for the join to be answered.
  nextAdvertiseTick = tick + ADVERTISE_TICKS;
}

bool kivo_net_LocalTransport::inSubnet(int32_t address) const {
  if (!networkInfo) return false;
  const uint32_t own = static_cast<uint32_t>(networkInfo->address);
  const uint32_t broadcast = static_cast<uint32_t>(networkInfo->broadcast);
  // A broadcast ending in 0x00FF plus one ends in 0x0100; the xor gives 0x01FF and the shift
  // 0x00FF.
  const uint32_t host = (broadcast ^ (broadcast + 1)) >> 1;  // the broadcast's trailing ones
  const uint32_t a = static_cast<uint32_t>(address);
  const uint32_t network = own & ~host;
  // With host 0 the network equals our own address, so the last test is waived.
  return (a & ~host) == network && a != broadcast && (host == 0 || a != network);
}

// The advertiser gets JOIN and sends ACCEPTED, the joiner replies CONFIRMED, the advertiser sends
// START and begins as player 0, and the joiner begins as player 1 on START. A case that breaks out
// of the switch drops the connection; one that returns keeps it or has dealt with it.
void kivo_net_LocalTransport::onMessage(kivo_net_UDPConnection* c, int32_t type, kivo_net_Message* payload) {
  const bool fromPeer = c == peer.get();
  switch (type) {
    case MSG_JOIN:
      if (state == STATE_SEARCHING) {
        handleJoin(c, payload);
      } else if (!fromPeer) {
        drop(c);
      }
      return;
    case MSG_ACCEPTED:
      if (state != STATE_SEARCHING) break;
      c->send(MSG_CONFIRMED, nullptr);
      nextAdvertiseTick = NEVER;
      state = STATE_CONNECTING;
      peer = c;
      return;
    case MSG_CONFIRMED:
      if (state != STATE_CONNECTING || !fromPeer) break;
      c->send(MSG_START, nullptr);
      startMatch(c, 0);
      return;
    case MSG_START:
      if (state != STATE_CONNECTING || !fromPeer) break;
      startMatch(c, 1);
      return;
    case MSG_DATA:
      if (state != STATE_IN_MATCH || !fromPeer) break;
      if (!match->received(payload)) {
        // Acknowledged yet unread would be lost unseen: end the match instead.
        kivo_net_Match__ref m = match;
        // Leaves first, so that listeners called by endMatch find the transport idle and may start
        // a new search.
        leave();
        endMatch(m.get(), false);
      }
      return;
    default:
      break;
  }
  drop(c);
}

void kivo_net_LocalTransport::handleJoin(kivo_net_UDPConnection* c, kivo_net_Message* payload) {
  if (payload->remaining() < JOIN_SIZE) {
    drop(c);
    return;
  }
  payload->readByte();
  payload->readByte();
  if (payload->readInt() != request->matchValue) {
    drop(c);
    return;
  }
  // Our own join to the same device still open: both answered each other's advertisement.
  if (kivo_net_UDPConnection* mine = findTo(c->remote.get(), true)) {
    // Both devices compare the same two keys from opposite ends, so they keep the same connection.
    // With ids 5 here and 9 there, this side drops its own join and accepts the other's; the other
    // side sees 9 against 5, drops the incoming one and waits for ACCEPTED. Both keep the
    // connection with id 5.
    if (key(ownSessionId, localAddress.get()) < key(mine->sessionId, mine->remote.get())) {
      if (mine == c) {
        // With equal session ids both joins share one connection, so only its role changes: it now
        // counts as the other's join.
        setJoined(c, false);
      } else {
        drop(mine);
      }
    } else {
      if (mine != c) drop(c);
      return;
    }
  }
  c->send(MSG_ACCEPTED, nullptr);
  nextAdvertiseTick = NEVER;
  state = STATE_CONNECTING;
  peer = c;
}

void kivo_net_LocalTransport::startMatch(kivo_net_UDPConnection* c, int32_t localIndex) {
  state = STATE_IN_MATCH;
  peer = c;
  dropAll(c);
  lang_String__ref own = kivo_net_UDPAddress::format(localAddress.get());
  lang_String__ref other = kivo_net_UDPAddress::format(c->remote.get());
  // Player 0's address comes first on both devices, so both build the match with the same order of
  // players.
  match = kivo_net_Match__ref(localIndex == 0 ? new kivo_net_Match(0, own.get(), other.get(), request.get(), this)
                                              : new kivo_net_Match(1, other.get(), own.get(), request.get(), this));
  kivo_net_Match__ref started = match;
  fireEvent(EVENT_MATCH, started.get());
}

// Losing the peer while connecting resumes the search with an advertisement at once; losing it in
// a match ends the match. Other connections only leave a gap for compact.
void kivo_net_LocalTransport::onConnectionClosed(kivo_net_UDPConnection* c, bool byRemote) {
  connectionsChanged = true;
  if (c != peer.get()) return;
  if (state == STATE_CONNECTING) {
    state = STATE_SEARCHING;
    peer = nullptr;
    nextAdvertiseTick = 0;
  } else if (state == STATE_IN_MATCH) {
    kivo_net_Match__ref m = match;
    leave();
    endMatch(m.get(), byRemote);
  }
}

void kivo_net_LocalTransport::drop(kivo_net_UDPConnection* c) {
  if (!c->isOpen) return;
  c->close(true);
  onConnectionClosed(c, false);
}

void kivo_net_LocalTransport::dropAll(const kivo_net_UDPConnection* except) {
  for (auto& c : *connections) {
    if (c.get() != except) drop(c.get());
  }
}

// Moves the open connections to the front, each with its joinSent flag. With slots open, closed,
// open, closed, the third swaps with the second and the count becomes 2. Only handles move, so
// pointers to connections stay valid.
void kivo_net_LocalTransport::compact() {
  int32_t open = 0;
  for (int32_t i = 0; i < POOL_SIZE; ++i) {
    if (!(*connections)[i]->isOpen) continue;
    if (i != open) {
      std::swap((*connections)[i], (*connections)[open]);
      std::swap(joinSent[i], joinSent[open]);
    }
    ++open;
  }
  connectionCount = open;
  connectionsChanged = false;
}

kivo_net_UDPConnection* kivo_net_LocalTransport::find(int32_t sid, const kivo_net_UDPAddress* from) const {
  // Scans the whole pool, as connectionCount may be out of date until compact runs.
  for (int32_t i = 0; i < POOL_SIZE; ++i) {
    if ((*connections)[i]->matches(sid, from)) return (*connections)[i].get();
  }
  return nullptr;
}

kivo_net_UDPConnection* kivo_net_LocalTransport::findTo(const kivo_net_UDPAddress* remote, bool joinedOnly) const {
  for (int32_t i = 0; i < POOL_SIZE; ++i) {
    kivo_net_UDPConnection* c = (*connections)[i].get();
    if (c->isOpen && c->remote->equals(const_cast<kivo_net_UDPAddress*>(remote)) && (!joinedOnly || joinSent[i])) {
      return c;
    }
  }
  return nullptr;
}

kivo_net_UDPConnection* kivo_net_LocalTransport::take(const kivo_net_UDPAddress* remote, int32_t sid) {
  // Closes the gaps first, so that the slot at connectionCount is a closed one. A full pool gives
  // null, which callers must expect.
  if (connectionsChanged) compact();
  if (connectionCount >= POOL_SIZE) return nullptr;
  const int32_t i = connectionCount++;
  kivo_net_UDPConnection* c = (*connections)[i].get();
  joinSent[i] = false;
  c->open(networkInfo.get(), connectionSocket.get(), remote, sid);
  return c;
}

void kivo_net_LocalTransport::setJoined(const kivo_net_UDPConnection* c, bool value) {
  // Looks the connection up by pointer, because compact may have moved it to another index.
  for (int32_t i = 0; i < POOL_SIZE; ++i) {
    if ((*connections)[i].get() == c) joinSent[i] = value;
  }
}
