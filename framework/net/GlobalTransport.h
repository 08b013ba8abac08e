#pragma once
// Finds a partner through a match server: a match request (message 1) goes to the server on
// one connection; the server answers with this device's player index, a session id and both
// players' private and public addresses (message 2); the devices then greet each other (3)
// on a second connection over the same socket and exchange data (4).
//
// The server's reply decides where we send, so it is checked whole before the server
// connection is closed, and a partner address that is not one plain unicast host is refused.

#include <cstdint>

#include "framework/net/Match.h"
#include "framework/net/NetworkInfo.h"
#include "framework/net/Transport.h"
#include "framework/net/UDPAddress.h"
#include "framework/net/UDPConnection.h"
#include "framework/net/UDPSocket.h"

KV_REF(kivo_net_GlobalTransport);

class kivo_net_GlobalTransport : public kivo_net_Transport {
  KV_CLASS(kivo_net_GlobalTransport, kivo_net_Transport)

 public:
  static constexpr int32_t MAGIC = 0x19732531;
  static constexpr int32_t VERSION = 2;
  static constexpr int32_t MSG_REQUEST = 1;
  static constexpr int32_t MSG_FOUND = 2;
  static constexpr int32_t MSG_HELLO = 3;
  static constexpr int32_t MSG_DATA = 4;
  static constexpr int32_t FOUND_SIZE = 35;

  // The program's one global transport; the first call's gameId holds.
  static kivo_net_GlobalTransport__ref getInstance(lang_String* gameId);

  // A transport of its own (tests run several in one process).
  explicit kivo_net_GlobalTransport(lang_String* gameId);

  void findMatch(kivo_net_MatchRequest* request) override;
  void leave() override;
  void onMessage(kivo_net_UDPConnection* connection, int32_t type, kivo_net_Message* payload) override;
  void onConnectionClosed(kivo_net_UDPConnection* connection, bool byRemote) override;
  bool sendData(kivo_net_Match* match, kivo_net_Message* payload) override;

  bool openSocket();
  // The client text of the request: the application's two texts and a salted digest of the
  // device identifier (the raw identifier never leaves the device).
  static lang_String__ref clientText();

  const kivo_net_UDPSocket__ref socket;
  const kivo_net_UDPConnection__ref server;
  // The configured server address and port; tests point it at a stand-in.
  const kivo_net_UDPAddress__ref serverAddress;
  const kivo_net_UDPConnection__ref peer;
  // From the server's reply: player 0 private, player 0 public, player 1 private, player 1 public.
  const ArrayRef<kivo_net_UDPAddress__ref> players;

 protected:
  void step() override;
  void closeSockets() override;

 private:
  void matchFound(kivo_net_Message* payload);
  bool usableUnicast(const kivo_net_UDPAddress* a) const;
  void closeWithLoss(kivo_net_UDPConnection* c, bool byRemote);
};
