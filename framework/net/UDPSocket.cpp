/*
 * Wraps a native UDP descriptor and moves datagrams straight between it and a message's byte
 * array. A negative descriptor means closed, and both send and receive then do nothing. Their byte
 * range comes from window, which turns down a message whose fields do not fit its array.
 */
#include "framework/net/UDPSocket.h"

#include "native/Udp.h"

namespace {

// The range a native call may touch; false when the message's fields would leave its array.
bool window(const kivo_net_Message* m, int8_t*& bytes, int32_t& n) {
  int32_t size = m->data ? m->data->length : 0;
  // These tests give 0 <= position <= limit <= size, so n is not negative; a message without an
  // array passes just with an empty range.
  if (m->position < 0 || m->position > m->limit || m->limit > size) return false;
  bytes = m->data ? m->data->data + m->position : nullptr;
  n = m->limit - m->position;
  return true;
}

}  // namespace

kivo_net_UDPSocket::kivo_net_UDPSocket()
    : bound(new kivo_net_UDPAddress()), sender(new kivo_net_UDPAddress()) {}

kivo_net_UDPSocket::~kivo_net_UDPSocket() { close(); }

bool kivo_net_UDPSocket::open(const kivo_net_UDPAddress* bindAddress, bool broadcast, bool reuseAddress) {
  // Reopening first gives up the descriptor held so far.
  close();
  kv_udp_endpoint local{bindAddress->address, bindAddress->port};
  descriptor = native_udp_open(local, broadcast, reuseAddress);
  if (descriptor < 0) return false;
  bound->set(local.address, local.port);
  return true;
}

kivo_net_UDPAddress__ref kivo_net_UDPSocket::receive(kivo_net_Message* m) {
  int8_t* bytes = nullptr;
  int32_t n = 0;
  if (descriptor < 0 || !window(m, bytes, n)) return nullptr;
  kv_udp_endpoint from;
  int32_t got = native_udp_receive(descriptor, bytes, n, from);
  // A result of 0 still counts as a datagram: the sender is returned and the position stays put.
  if (got < 0) return nullptr;
  m->position += got;
  sender->set(from.address, from.port);
  return sender;
}

void kivo_net_UDPSocket::send(const kivo_net_Message* m, const kivo_net_UDPAddress* to) {
  int8_t* bytes = nullptr;
  int32_t n = 0;
  if (descriptor < 0 || !to || !window(m, bytes, n)) return;
  native_udp_send(descriptor, bytes, n, kv_udp_endpoint{to->address, to->port});
}

void kivo_net_UDPSocket::close() { native_udp_close(descriptor); }
