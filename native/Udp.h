#pragma once
// Non-blocking IPv4 UDP sockets and the interface walk behind the match transport. Addresses
// are ints in host order; they are turned to network order at the socket.
//
// Loopback guard (KV_NET_GUARD=1, set by every test run): nothing is sent outside
// 127.0.0.0/8 (such datagrams are dropped and traced), and the interface natives report
// 127.0.0.1 and 127.255.255.255. KV_NET_IFADDR and KV_NET_BROADCAST (dotted addresses)
// override what the interface natives report in any mode.

#include <cstdint>
#include <string>

struct kv_udp_endpoint {
  int32_t address = 0;
  int32_t port = 0;
};

// A non-blocking socket with 16 KiB buffers, SO_BROADCAST and SO_REUSEADDR when asked, bound
// to local. Returns its descriptor, and local.port holds the port actually bound; -1 on any
// failure, with nothing left open.
int32_t native_udp_open(kv_udp_endpoint& local, bool broadcast, bool reuse);
// One datagram of the n bytes; the outcome is not reported.
void native_udp_send(int32_t descriptor, const int8_t* bytes, int32_t n, const kv_udp_endpoint& to);
// The next datagram that fits in capacity bytes: its length, with sender filled in. -1 when
// nothing is waiting or on error. A datagram larger than capacity is dropped, never cut short.
int32_t native_udp_receive(int32_t descriptor, int8_t* bytes, int32_t capacity, kv_udp_endpoint& sender);
// Closes a descriptor that is not -1 and sets it to -1.
void native_udp_close(int32_t& descriptor);

// Whether a datagram may go to the address now: always, unless the guard is on and the address
// is outside 127.0.0.0/8.
bool kv_udp_destination_allowed(int32_t address);

// The local IPv4 address and its broadcast address (both 0 when there is none).
void native_net_interface_info(int32_t& address, int32_t& broadcast);
inline void native_udp_local_address(int32_t& address, int32_t& broadcast) {
  native_net_interface_info(address, broadcast);
}
// The match server's dotted address from the settings (KV_MATCH_SERVER), or fallback.
std::string native_net_match_server(const char* fallback);
// Runs once before the first network information is made; nothing to prepare here.
void native_net_init();
void native_udp_local_address_probe();
