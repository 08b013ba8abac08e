#pragma once
// One non-blocking IPv4 UDP socket. `bound` holds the address it is bound to, with the port the
// system actually chose; `sender` is overwritten by every receive (copy it to keep it).
// The sender is whoever sent the datagram: callers check it against the peer they expect.

#include <cstdint>

#include "framework/net/Message.h"
#include "framework/net/UDPAddress.h"

KV_REF(kivo_net_UDPSocket);

class kivo_net_UDPSocket : public lang_Object {
  KV_CLASS(kivo_net_UDPSocket, lang_Object)

 public:
  kivo_net_UDPSocket();
  // Closes a socket that is still open.
  ~kivo_net_UDPSocket() override;

  bool isBound() const noexcept { return bound->port > 0; }
  int32_t getLocalPort() const noexcept { return bound->port; }

  // Binds to bindAddress (port 0: any free port); false on failure, leaving the socket closed.
  bool open(const kivo_net_UDPAddress* bindAddress, bool broadcast, bool reuseAddress);
  // One datagram into m's bytes [position, limit): the position advances by its length and
  // `sender` is returned. Null, at once, when nothing is waiting; a datagram that does not fit
  // is dropped.
  kivo_net_UDPAddress__ref receive(kivo_net_Message* m);
  // m's bytes [position, limit) as one datagram; the outcome is not reported.
  void send(const kivo_net_Message* m, const kivo_net_UDPAddress* to);
  void close();

  const kivo_net_UDPAddress__ref bound;
  int32_t descriptor = -1;
  const kivo_net_UDPAddress__ref sender;
};
