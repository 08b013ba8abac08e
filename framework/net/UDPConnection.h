#pragma once
// One reliable, ordered channel of small typed messages to one remote address, sharing its
// owner's socket with other channels under a 16-bit session id.
//
// Datagram: session id (2), ack = our receiveCount (4), first = our sendBase (4), count = our
// pendingCount (2), then count records of type (1), length n (1) and n bytes. Every pending
// message is resent in one datagram at a paced interval until acknowledged; a 12-byte header
// is the acknowledgement and, after 30 quiet ticks, the keep-alive. A close is the session id
// and 0xDEAD. Time is the owner's tick.

#include <cstdint>

#include "framework/core/Base.h"
#include "framework/net/Message.h"
#include "framework/net/NetworkInfo.h"
#include "framework/net/UDPAddress.h"
#include "framework/net/UDPSocket.h"

KV_REF(kivo_net_UDPConnection);
class kivo_net_Transport;

class kivo_net_UDPConnection : public kivo_Base {
  KV_CLASS(kivo_net_UDPConnection, kivo_Base)

 public:
  static constexpr int32_t MAX_DATAGRAM = 2048;
  static constexpr int32_t HEADER = 12;
  static constexpr int32_t MAX_PAYLOAD = 255;
  static constexpr int32_t CLOSE_SIZE = 4;
  static constexpr int32_t CLOSE_MARK = 0xDEAD;
  static constexpr int32_t TIMEOUT_TICKS = 180;
  static constexpr int32_t KEEP_ALIVE_TICKS = 30;
  static constexpr int32_t MIN_RESEND_TICKS = 4;
  static constexpr int32_t MAX_RESEND_TICKS = 10;

  static constexpr int32_t STATE_NEW = 0;
  static constexpr int32_t STATE_OPEN = 1;
  static constexpr int32_t STATE_CLOSED = 2;

  // The owner makes, holds and outlives its connections.
  explicit kivo_net_UDPConnection(kivo_net_Transport* owner);

  void open(kivo_net_NetworkInfo* info, kivo_net_UDPSocket* socket, const kivo_net_UDPAddress* address,
            int32_t sessionId);
  // Queues payload's remaining bytes as one message (payload is not consumed). A payload above
  // 255 bytes throws lang_IllegalArgumentException and changes nothing; a full queue ends the
  // connection as lost. Ignored unless open.
  void send(int32_t type, kivo_net_Message* payload);
  // Once per tick: the time-out, then the datagram when one is due.
  void update();
  // A datagram from remote with this session id, positioned just after the session id.
  void receive(kivo_net_Message* datagram);
  // Ends the connection; with notifyRemote the close datagram goes out first. Pending messages
  // are lost. The owner is not told: callers do that. Nothing when not open.
  void close(bool notifyRemote);

  // Open, with this session id and this remote (address and port).
  bool matches(int32_t sid, const kivo_net_UDPAddress* from) const;

  kivo_net_Transport* owner;
  kivo_net_NetworkInfo__ref networkInfo;
  kivo_net_UDPSocket__ref socket;
  const kivo_net_UDPAddress__ref remote;
  int32_t sessionId = 0;
  bool isOpen = false;
  kivo_net_Message__ref delivery;
  int32_t state = STATE_NEW;
  int32_t bitsPerTick = 0;
  int32_t nextSendTick = 0;
  kivo_net_Message__ref outgoing;
  int32_t pendingBytes = 0;
  int32_t sendBase = 0;
  int32_t pendingCount = 0;
  int32_t lastReceiveTick = 0;
  int32_t receiveCount = 0;
  // The owner's tick at the last open, and how many opens there were (a handler may close and
  // reopen a pooled connection in the middle of a delivery).
  int32_t openTick = 0;
  int32_t generation = 0;

 private:
  int32_t now() const;
  void sendDatagram(int32_t end);
  void acknowledge(int32_t ack);
  void deliver(Array<int8_t>* bytes, int32_t offset, int32_t length);
  void sendClose();
  void lost();
};
