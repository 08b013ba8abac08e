#pragma once
// Pairs two devices of one game on the local network without a server. A searching device
// broadcasts an advertisement (magic, version, game id, match value, its session id) every 50
// ticks from its connection socket; a device that hears a matching one joins it on a pooled
// connection with that session id: join (1), accepted (2), confirmed (3), start (4). The
// advertiser becomes player 0. Data then travels as message 5.
//
// Joins that cross (both devices answer each other's advertisement) are settled by comparing
// (session id, address, port): the lower side withdraws its own join and answers the other.

#include <cstdint>

#include "framework/net/Match.h"
#include "framework/net/NetworkInfo.h"
#include "framework/net/Transport.h"
#include "framework/net/UDPAddress.h"
#include "framework/net/UDPConnection.h"
#include "framework/net/UDPSocket.h"

KV_REF(kivo_net_LocalTransport);

class kivo_net_LocalTransport : public kivo_net_Transport {
  KV_CLASS(kivo_net_LocalTransport, kivo_net_Transport)

 public:
  static constexpr int32_t DISCOVERY_PORT = 35497;
  static constexpr int32_t POOL_SIZE = 8;
  static constexpr int32_t ADVERTISE_TICKS = 50;
  // A connection that has not become the handshake's within this long is given up, so fake
  // advertisers or joiners cannot hold the pool.
  static constexpr int32_t HALF_OPEN_TICKS = 90;
  static constexpr int32_t MAGIC = static_cast<int32_t>(0xFACE2009u);
  static constexpr int32_t VERSION = 2;
  static constexpr int32_t MSG_JOIN = 1;
  static constexpr int32_t MSG_ACCEPTED = 2;
  static constexpr int32_t MSG_CONFIRMED = 3;
  static constexpr int32_t MSG_START = 4;
  static constexpr int32_t MSG_DATA = 5;
  static constexpr int32_t JOIN_SIZE = 10;
  static constexpr int32_t NEVER = 2147483647;

  // The program's one local transport; the first call's gameId holds.
  static kivo_net_LocalTransport__ref getInstance(lang_String* gameId);

  // A transport of its own (tests run several in one process). gameId must have fewer than 256
  // units (lang_IllegalArgumentException).
  explicit kivo_net_LocalTransport(lang_String* gameId);

  void findMatch(kivo_net_MatchRequest* request) override;
  void leave() override;
  void onMessage(kivo_net_UDPConnection* connection, int32_t type, kivo_net_Message* payload) override;
  void onConnectionClosed(kivo_net_UDPConnection* connection, bool byRemote) override;
  bool sendData(kivo_net_Match* match, kivo_net_Message* payload) override;

  bool openSockets();

  const kivo_net_UDPSocket__ref connectionSocket;
  const kivo_net_UDPSocket__ref discoverySocket;
  const kivo_net_UDPAddress__ref broadcastAddress;
  // The handshake's connection from state 3, the match's from state 4.
  kivo_net_UDPConnection__ref peer;
  int32_t ownSessionId = 0;
  int32_t nextAdvertiseTick = NEVER;
  int32_t connectionCount = 0;
  bool connectionsChanged = false;
  ArrayRef<kivo_net_UDPConnection__ref> connections;
  // Where the discovery socket listens; tests move it off the fixed port (and point
  // broadcastAddress where their listener is).
  int32_t discoveryPort = DISCOVERY_PORT;

 protected:
  void step() override;
  void closeSockets() override;

 private:
  void compact();
  kivo_net_UDPConnection* find(int32_t sid, const kivo_net_UDPAddress* from) const;
  kivo_net_UDPConnection* findTo(const kivo_net_UDPAddress* remote, bool joinedOnly) const;
  kivo_net_UDPConnection* take(const kivo_net_UDPAddress* remote, int32_t sid);
  void drop(kivo_net_UDPConnection* c);
  void dropAll(const kivo_net_UDPConnection* except);
  void handleAdvertisement(kivo_net_Message* m, const kivo_net_UDPAddress* from);
  void handleJoin(kivo_net_UDPConnection* c, kivo_net_Message* payload);
  void advertise();
  void startMatch(kivo_net_UDPConnection* c, int32_t localIndex);
  bool inSubnet(int32_t address) const;
  void setJoined(const kivo_net_UDPConnection* c, bool value);

  // joinSent[i]: we sent our own join on connections[i] (kept in step with compaction).
  bool joinSent[POOL_SIZE] = {};
};
