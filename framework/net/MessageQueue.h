#pragma once
// The match's ring of received data messages: each record is a length byte and the bytes. A
// record may run past `capacity` into the spare bytes; the next one starts at 0 again. Unread
// records are never overwritten: put refuses instead.

#include <cstdint>

#include "framework/net/Message.h"

KV_REF(kivo_net_MessageQueue);

class kivo_net_MessageQueue : public lang_Object {
  KV_CLASS(kivo_net_MessageQueue, lang_Object)

 public:
  static constexpr int32_t SPARE = 256;

  explicit kivo_net_MessageQueue(int32_t capacity);

  // Stores msg's remaining bytes (at most 255; msg is not consumed). False, storing nothing,
  // when the record would reach unread data or is too long.
  bool put(const kivo_net_Message* msg);
  // Wraps view over the oldest unread record without copying, and marks it read: the bytes stay
  // valid until a later put may reuse them. False when the queue is empty.
  bool take(kivo_net_Message* view);
  // Offset of the payload of the record put last (for handing it out before anyone reads it).
  int32_t lastRecord() const noexcept { return lastOffset; }

  const int32_t capacity;
  const ArrayRef<int8_t> data;
  int32_t count = 0;
  int32_t readIndex = 0;
  int32_t writeIndex = 0;

 private:
  int32_t lastOffset = 0;
};
