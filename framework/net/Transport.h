#pragma once
// The common base of the local and the global transport. A transport runs on the main thread
// only while it is posted: findMatch posts it when it opens its sockets, and every run step
// posts it again, except in the idle state, where the step closes the sockets instead.
// `tick` counts run steps; it is the only clock the connections know.
//
// Events of the transport: EVENT_MATCH (the new kivo_net_Match) and EVENT_ERROR (a text).

#include <cstdint>

#include "framework/core/EventSource.h"
#include "framework/net/MatchRequest.h"
#include "framework/net/Message.h"
#include "framework/net/NetworkInfo.h"
#include "framework/net/UDPAddress.h"
#include "framework/net/UDPSocket.h"

KV_REF(kivo_net_Transport);
KV_REF(kivo_net_UDPConnection);
KV_REF(kivo_net_Match);

class kivo_net_Transport : public kivo_EventSource {
  KV_CLASS(kivo_net_Transport, kivo_EventSource)

 public:
  static constexpr int32_t EVENT_MATCH = 1;
  static constexpr int32_t EVENT_ERROR = 2;

  static constexpr int32_t STATE_MADE = 0;
  static constexpr int32_t STATE_IDLE = 1;
  static constexpr int32_t STATE_SEARCHING = 2;
  static constexpr int32_t STATE_CONNECTING = 3;
  static constexpr int32_t STATE_IN_MATCH = 4;

  // The texts that name the two kinds for create().
  static const lang_String__ref LOCAL;
  static const lang_String__ref GLOBAL;
  // The error texts of EVENT_ERROR.
  static const lang_String__ref NO_NETWORK;
  static const lang_String__ref SOCKET_FAILED;
  static const lang_String__ref SERVER_LOST;

  // The one local or global transport (made on first use; a later gameId is ignored), or null
  // for any other type.
  static kivo_net_Transport__ref create(lang_String* type, lang_String* gameId);

  virtual void findMatch(kivo_net_MatchRequest* request);
  virtual void leave();
  // From a connection, for every message it delivers. payload aliases the receive buffer.
  virtual void onMessage(kivo_net_UDPConnection* connection, int32_t type, kivo_net_Message* payload);
  virtual void onConnectionClosed(kivo_net_UDPConnection* connection, bool byRemote);
  // The match's data to its partner (at most 255 bytes); false when it could not be queued.
  virtual bool sendData(kivo_net_Match* match, kivo_net_Message* payload);

  // Ends a running match: the transports live for the whole program, tests make their own.
  ~kivo_net_Transport() override;

  // One run step: tick, then the transport's receiving and updating, then the re-post or the
  // close. A failure inside the step is dropped; the step still ends the same way.
  void run() override;

  int32_t state = STATE_MADE;
  int32_t tick = 0;
  // What both transports keep: the game's text, the receive and send buffers, the interface
  // while the sockets are open, our own address (with the bound port), the last request and
  // the last match.
  lang_String__ref gameId;
  const kivo_net_Message__ref receiveBuffer;
  const kivo_net_Message__ref sendBuffer;
  kivo_net_NetworkInfo__ref networkInfo;
  const kivo_net_UDPAddress__ref localAddress;
  kivo_net_MatchRequest__ref request;
  kivo_net_Match__ref match;
  // Datagrams that matched no connection (wrong session id or sender) and opened none.
  int32_t droppedDatagrams = 0;

 protected:
  explicit kivo_net_Transport(lang_String* gameId);
  // Every waiting datagram of socket (a bounded number per step) into receiveBuffer; one of at
  // least 4 bytes goes to dispatch(sid, sender) positioned after its session id, and counts as
  // dropped unless dispatch says a connection took it. A failure drops only that datagram.
  template <typename F>
  void receiveAll(kivo_net_UDPSocket* socket, F&& dispatch);
  // The body of a run step (after tick += 1).
  virtual void step();
  // Closes every socket and forgets the network (state 1 at the end of a step).
  virtual void closeSockets();
  // Runs body; an exception of the object model is dropped. False when one was.
  template <typename F>
  static bool guarded(F&& body);
  // Fires the match's end: 3 when the peer closed it, 2 when it was lost.
  static void endMatch(kivo_net_Match* match, bool byRemote);
  void fail(lang_String* text);
};

#include "runtime/Throwable.h"

template <typename F>
void kivo_net_Transport::receiveAll(kivo_net_UDPSocket* socket, F&& dispatch) {
  // A flood on the socket must not hold the frame.
  constexpr int32_t MOST_PER_STEP = 256;
  for (int32_t i = 0; i < MOST_PER_STEP; ++i) {
    receiveBuffer->clear();
    kivo_net_UDPAddress* from = socket->receive(receiveBuffer.get()).get();
    if (!from) return;
    receiveBuffer->flip();
    bool taken = false;
    if (receiveBuffer->remaining() >= 4) {
      guarded([&] { taken = dispatch(receiveBuffer->readShort() & 0xFFFF, from); });
    }
    if (!taken) ++droppedDatagrams;
  }
}

template <typename F>
bool kivo_net_Transport::guarded(F&& body) {
  try {
    body();
    return true;
  } catch (lang_Throwable* e) {
    lang_Throwable__ref drop(e);
    return false;
  }
}
