#pragma once
// Receiving in tests: the next datagram that fits, waiting (boundedly) for delivery.

#include <poll.h>

#include "native/Udp.h"

inline int32_t receiveSoon(int32_t fd, int8_t* bytes, int32_t capacity, kv_udp_endpoint& from) {
  for (int tries = 0; tries < 200; ++tries) {
    int32_t n = native_udp_receive(fd, bytes, capacity, from);
    if (n >= 0) return n;
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, 10);
  }
  return -1;
}
