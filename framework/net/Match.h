#pragma once
// A running match between this device and one partner. Received data messages are queued and
// announced as EVENT_DATA with a view of the queued copy (valid until it is taken and a later
// message reuses its bytes); EVENT_LOST and EVENT_CLOSED end the match.

#include <cstdint>

#include "framework/core/EventSource.h"
#include "framework/net/MatchRequest.h"
#include "framework/net/Message.h"
#include "framework/net/MessageQueue.h"

KV_REF(kivo_net_Match);
class kivo_net_Transport;

class kivo_net_Match : public kivo_EventSource {
  KV_CLASS(kivo_net_Match, kivo_EventSource)

 public:
  static constexpr int32_t EVENT_DATA = 1;
  static constexpr int32_t EVENT_LOST = 2;
  static constexpr int32_t EVENT_CLOSED = 3;
  static constexpr int32_t QUEUE_CAPACITY = 4096;
  static constexpr int32_t MAX_MESSAGE = 255;

  // The transport outlives its matches (transports live for the whole program).
  kivo_net_Match(int32_t localIndex, lang_String* player0, lang_String* player1, kivo_net_MatchRequest* request,
                 kivo_net_Transport* transport);

  // Queues payload's remaining bytes for the partner. False when the match is over or the
  // payload is longer than 255 bytes.
  bool send(kivo_net_Message* payload);
  // The oldest unread message, as a view (see take of kivo_net_MessageQueue); false when none.
  bool read(kivo_net_Message* view);

  // From the transport: a data message arrived. False when the queue refused it.
  bool received(kivo_net_Message* data);

  int32_t localIndex;
  const ArrayRef<lang_String__ref> playerNames;
  const kivo_net_MatchRequest__ref request;
  kivo_net_Transport* const transport;
  bool active = true;
  const kivo_net_MessageQueue__ref queue;
  const kivo_net_Message__ref incoming;
  const kivo_net_Message__ref outgoing;
};
