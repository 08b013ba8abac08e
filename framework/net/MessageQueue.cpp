/*
 * Keeps variable-length records in one array, with put advancing writeIndex and take following the
 * same path with readIndex.
 */
#include "framework/net/MessageQueue.h"

#include <cstring>

kivo_net_MessageQueue::kivo_net_MessageQueue(int32_t capacity)
    : capacity(capacity), data(Array<int8_t>::make(capacity + SPARE)) {}

bool kivo_net_MessageQueue::put(const kivo_net_Message* msg) {
  const int32_t n = msg->remaining();
  if (n < 0 || n >= SPARE) return false;
  // The record takes [writeIndex, writeIndex + n]; unread data starts at readIndex.
  if (count > 0 && writeIndex <= readIndex && readIndex <= writeIndex + n) return false;
  (*data)[writeIndex] = static_cast<int8_t>(n);
  if (n > 0) std::memmove(data->data + writeIndex + 1, msg->data->data + msg->position, static_cast<size_t>(n));
  lastOffset = writeIndex + 1;
  ++count;
  writeIndex += n + 1;
  // Wraps only after a whole record: with capacity 4096, one starting at 4095 with 255 bytes ends
  // at 4350, inside the 4352 allocated.
  if (writeIndex >= capacity) writeIndex = 0;
  return true;
}

bool kivo_net_MessageQueue::take(kivo_net_Message* view) {
  if (count == 0) return false;
  // The mask restores lengths above 127, stored as negative bytes.
  const int32_t n = (*data)[readIndex] & 0xFF;
  view->wrap(data, readIndex + 1, n);
  --count;
  readIndex += n + 1;
  if (readIndex >= capacity) readIndex = 0;
  return true;
}
