#pragma once
// The machine's network interfaces, as the local-address walk and the device identifier see
// them. The source can be replaced, so both walks can be tested against a fixed list.

#include <cstdint>
#include <string>
#include <vector>

// One entry of the interface list: an IPv4 address or a link-layer address of one interface.
struct kv_ifaddr {
  enum Family { IPv4, Link, Other };
  std::string name;
  unsigned flags = 0;  // IFF_UP, IFF_LOOPBACK, IFF_BROADCAST, ...
  Family family = Other;
  uint32_t address = 0;    // IPv4, host order
  uint32_t broadcast = 0;  // IPv4, host order, when flags has IFF_BROADCAST
  std::vector<uint8_t> link;  // link-layer address
};

using kv_ifaddr_source = std::vector<kv_ifaddr> (*)();
// Null restores the system's list (getifaddrs).
void kv_set_interface_source(kv_ifaddr_source source) noexcept;
std::vector<kv_ifaddr> kv_list_interfaces();

// The first IPv4 address of an interface that is up and not loopback, with its broadcast
// address when the interface has one; false (both 0) when there is none.
bool kv_pick_local_address(const std::vector<kv_ifaddr>& list, int32_t& address, int32_t& broadcast);
// The first link-layer address of at least 6 bytes, not all zero, of an interface that is not
// loopback; empty when there is none.
std::vector<uint8_t> kv_pick_hardware_address(const std::vector<kv_ifaddr>& list);
