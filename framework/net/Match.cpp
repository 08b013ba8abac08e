/*
 * Carries a running match's payloads both ways: send copies a payload into outgoing and hands that
 * to the transport, while received stores arriving bytes in the queue and fires EVENT_DATA over
 * the stored copy, which stays unread until read takes it.
 */
#include "framework/net/Match.h"

#include "framework/net/Transport.h"
#include "runtime/Throwable.h"

kivo_net_Match::kivo_net_Match(int32_t localIndex, lang_String* player0, lang_String* player1,
                               kivo_net_MatchRequest* request, kivo_net_Transport* transport)
    : localIndex(localIndex),
      playerNames(Array<lang_String__ref>::make(2)),
      request(request),
      transport(transport),
      queue(new kivo_net_MessageQueue(QUEUE_CAPACITY)),
      incoming(new kivo_net_Message()),
      outgoing(new kivo_net_Message()) {
  (*playerNames)[0] = player0;
  (*playerNames)[1] = player1;
  outgoing->allocate(MAX_MESSAGE + 1);
}

bool kivo_net_Match::send(kivo_net_Message* payload) {
  const int32_t n = payload->remaining();
  if (!active || n > MAX_MESSAGE) return false;
  outgoing->clear();
  // Copies from payload's position without moving it, so the caller's message is not consumed.
  if (n > 0) outgoing->writeBytes(payload->data.get(), payload->position, n);
  outgoing->flip();
  return transport->sendData(this, outgoing.get());
}

bool kivo_net_Match::read(kivo_net_Message* view) { return queue->take(view); }

bool kivo_net_Match::received(kivo_net_Message* data) {
  if (!queue->put(data)) return false;
  // Must follow put, which sets lastRecord; put leaves data's position alone, so remaining() is
  // still the record's length.
  incoming->wrap(queue->data, queue->lastRecord(), data->remaining());
  // A listener's failure is its own: the message is queued, and the records after it in the
  // same datagram must still arrive.
  try {
    fireEvent(EVENT_DATA, incoming.get());
  } catch (lang_Throwable* e) {
    lang_Throwable__ref drop(e);
  }
  return true;
}
