/*
 * Queues outgoing messages as ready-made records behind a reserved header in one buffer, and sends
 * that whole buffer whenever update finds it due. receive uses the peer's counters to drop
 * acknowledged records from the front of the queue and to hand the owner just the messages it has
 * not had yet. sendBase is the number of the oldest queued message and receiveCount the number of
 * the next one expected. open must come first, since it makes the buffers and resets the counters;
 * a time-out, a bad datagram, a full queue or a close ends the channel.
 */
#include "framework/net/UDPConnection.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "framework/net/Transport.h"
#include "runtime/IllegalArgumentException.h"

namespace {

// Offset just past `records` well-formed records from off, or -1 when one overruns limit.
int32_t skipRecords(const int8_t* bytes, int32_t off, int32_t limit, int32_t records) {
  for (int32_t k = 0; k < records; ++k) {
    if (limit - off < 2) return -1;
    const int32_t n = bytes[off + 1] & 0xFF;
    // Comparing the room left keeps off from passing limit. With off 12, limit 17 and a length
    // byte of 3, exactly 3 bytes remain, so the record fits and off becomes 17.
    if (limit - off - 2 < n) return -1;
    off += 2 + n;
  }
  return off;
}

}  // namespace

kivo_net_UDPConnection::kivo_net_UDPConnection(kivo_net_Transport* owner)
    : owner(owner), remote(new kivo_net_UDPAddress()) {}

int32_t kivo_net_UDPConnection::now() const { return owner->tick; }

bool kivo_net_UDPConnection::matches(int32_t sid, const kivo_net_UDPAddress* from) const {
  return isOpen && sessionId == sid && remote->address == from->address && remote->port == from->port;
}

void kivo_net_UDPConnection::open(kivo_net_NetworkInfo* info, kivo_net_UDPSocket* s, const kivo_net_UDPAddress* address,
                                  int32_t sid) {
  // The buffers are made at the first open and reused when the connection is opened again.
  if (!outgoing) {
    outgoing = kivo_net_Message__ref(new kivo_net_Message());
    outgoing->allocate(MAX_DATAGRAM);
    delivery = kivo_net_Message__ref(new kivo_net_Message());
  }
  isOpen = true;
  networkInfo = info;
  socket = s;
  remote->copyFrom(address);
  sessionId = sid & 0xFFFF;
  state = STATE_OPEN;
  nextSendTick = 0;
  pendingBytes = sendBase = pendingCount = receiveCount = 0;
  const int64_t rate = info ? info->rate : 0;
  // A rate of 8 gives 8192 / 30 = 273. No info, or a rate below 1, means no limit; from 1 upwards
  // the result is at least 34, so update never divides by zero.
  bitsPerTick = rate < 1 ? INT_MAX : static_cast<int32_t>(std::min<int64_t>(rate * 1024 / 30, INT_MAX));
  // Set ahead of the clock, so the first datagram may take up to 360 ticks after the open; later
  // gaps may last 180.
  lastReceiveTick = now() + TIMEOUT_TICKS;
  openTick = now();
  ++generation;
  outgoing->clear();
  // The session id is written once here; sendDatagram fills in the rest of the header at each
  // sending.
  outgoing->writeShort(sessionId);
  outgoing->setPosition(HEADER);
}

void kivo_net_UDPConnection::send(int32_t type, kivo_net_Message* payload) {
  const int32_t n = payload ? payload->remaining() : 0;
  if (n > MAX_PAYLOAD) kv_throw<lang_IllegalArgumentException>(std::string_view("message longer than 255 bytes"));
  if (state != STATE_OPEN) return;
  // 14 is the header plus the record's type and length bytes. With 1800 bytes pending, a payload
  // of 234 just fits in 2048 and one of 235 ends the connection.
  if (pendingBytes + 14 + n > MAX_DATAGRAM) {
    lost();
    return;
  }
  outgoing->writeByte(type);
  outgoing->writeByte(n);
  if (n > 0) outgoing->writeBytes(payload->data.get(), payload->position, n);
  // The first message in an empty queue goes out at the next update instead of waiting for the
  // keep-alive; later ones join the resend already scheduled.
  if (pendingBytes == 0) nextSendTick = 0;
  pendingBytes += n + 2;
  ++pendingCount;
}

void kivo_net_UDPConnection::update() {
  if (state != STATE_OPEN) return;
  if (now() - lastReceiveTick > TIMEOUT_TICKS) {
    // Closed before the owner is told, so its handler sees a closed connection and may open it
    // again.
    close(false);
    owner->onConnectionClosed(this, false);
    return;
  }
  if (nextSendTick > now()) return;
  sendDatagram(outgoing->position);
  int32_t interval = KEEP_ALIVE_TICKS;
  if (pendingCount > 0) {
    // With 300 bytes pending and 273 bits per tick, 340 * 8 / 273 gives 9 ticks; the clamp holds
    // the result between 4 and 10.
    interval = std::clamp((pendingBytes + 40) * 8 / bitsPerTick, MIN_RESEND_TICKS, MAX_RESEND_TICKS);
  }
  nextSendTick = now() + interval;
}

// Rewrites the counters in place, then restores limit and position so that send goes on appending
// after the queued records.
void kivo_net_UDPConnection::sendDatagram(int32_t end) {
  outgoing->setPosition(2);
  outgoing->writeInt(receiveCount);
  outgoing->writeInt(sendBase);
  outgoing->writeShort(pendingCount);
  outgoing->position = 0;
  outgoing->limit = end;
  socket->send(outgoing.get(), remote.get());
  outgoing->limit = MAX_DATAGRAM;
  outgoing->position = end;
}

void kivo_net_UDPConnection::receive(kivo_net_Message* datagram) {
  if (state != STATE_OPEN) return;
  // The 2 adds back the session id, which the caller has already read.
  const int32_t size = datagram->remaining() + 2;
  if (size < HEADER) {
    // Only the exact close ends the channel; other short datagrams are noise.
    if (size == CLOSE_SIZE && (datagram->readShort() & 0xFFFF) == CLOSE_MARK) {
      close(false);
      owner->onConnectionClosed(this, true);
    }
    return;
  }
  const int32_t ack = datagram->readInt();
  const int32_t first = datagram->readInt();
  const int32_t count = datagram->readShort();
  const int8_t* bytes = datagram->data->data;
  const int32_t records = datagram->position;
  const int32_t recordsEnd = count < 0 ? -1 : skipRecords(bytes, records, datagram->limit, count);
  // The peer cannot acknowledge more than was queued, and may not skip ahead: with receiveCount 5,
  // a first of 7 would mean 5 and 6 are missing. An older ack or first is normal for a late
  // datagram.
  if (recordsEnd < 0 || ack > sendBase + pendingCount || first > receiveCount) {
    lost();
    return;
  }
  // Only a datagram that passed the checks proves the peer alive.
  lastReceiveTick = now();
  if (ack > sendBase) acknowledge(ack);
  const int32_t end = first + count;
  if (end > receiveCount) {
    // With first 3, count 4 and receiveCount 5, messages 3 and 4 are skipped as repeats, and 5 and
    // 6 are delivered.
    const int32_t fresh = skipRecords(bytes, records, recordsEnd, receiveCount - first);
    // With nothing queued, the acknowledgement goes out at the next update; otherwise the
    // scheduled resend carries it.
    if (pendingCount == 0) nextSendTick = 0;
    deliver(datagram->data.get(), fresh, recordsEnd - fresh);
  } else if (end == receiveCount && count > 0) {
    // A pure repeat suggests that the peer missed our acknowledgement, so it is sent again soon.
    nextSendTick = 0;
  }
}

void kivo_net_UDPConnection::acknowledge(int32_t ack) {
  const int32_t k = ack - sendBase;
  if (k == pendingCount) {
    outgoing->position = HEADER;
    pendingCount = 0;
  } else {
    int8_t* bytes = outgoing->data->data;
    // With sendBase 10, three messages pending and ack 12, two records are dropped and the third
    // moves up to the header. The ranges may overlap, hence memmove.
    const int32_t from = skipRecords(bytes, HEADER, outgoing->position, k);
    const int32_t remaining = outgoing->position - from;
    std::memmove(bytes + HEADER, bytes + from, static_cast<size_t>(remaining));
    outgoing->position = HEADER + remaining;
    pendingCount -= k;
  }
  pendingBytes = outgoing->position - HEADER;
  sendBase = ack;
}

void kivo_net_UDPConnection::deliver(Array<int8_t>* bytes, int32_t offset, int32_t length) {
  const int32_t opened = generation;
  // delivery wraps the caller's buffer; keep the array alive across the handlers.
  ArrayRef<int8_t> keep(bytes);
  // Rechecked after each handler: once the channel is closed or reopened, the remaining records
  // belong to the old session and must not raise the new receiveCount.
  while (state == STATE_OPEN && generation == opened && length >= 2) {
    const int32_t type = (*bytes)[offset] & 0xFF;
    const int32_t n = (*bytes)[offset + 1] & 0xFF;
    if (n + 2 > length) break;
    delivery->wrap(keep, offset + 2, n);
    // Counted before the handler runs, so a handler that throws never sees it twice.
    ++receiveCount;
    owner->onMessage(this, type, delivery.get());
    offset += n + 2;
    length -= n + 2;
  }
}

// Builds the close in the outgoing buffer, which overwrites the queued messages, so it fits only a
// connection that is ending.
void kivo_net_UDPConnection::sendClose() {
  outgoing->clear();
  outgoing->writeShort(sessionId);
  outgoing->writeShort(CLOSE_MARK);
  outgoing->flip();
  socket->send(outgoing.get(), remote.get());
  outgoing->clear();
}

void kivo_net_UDPConnection::close(bool notifyRemote) {
  if (state != STATE_OPEN) return;
  // Must precede the reset of remote below, which wipes the address the close is sent to.
  if (notifyRemote) sendClose();
  state = STATE_CLOSED;
  isOpen = false;
  networkInfo = nullptr;
  remote->set(0, 0);
}

void kivo_net_UDPConnection::lost() {
  close(true);
  owner->onConnectionClosed(this, false);
}
