#include "native/Interfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <atomic>

namespace {

std::vector<kv_ifaddr> systemInterfaces() {
  std::vector<kv_ifaddr> list;
  struct ifaddrs* all = nullptr;
  if (getifaddrs(&all) != 0) return list;
  for (struct ifaddrs* i = all; i; i = i->ifa_next) {
    if (!i->ifa_addr) continue;
    kv_ifaddr e;
    e.name = i->ifa_name ? i->ifa_name : "";
    e.flags = i->ifa_flags;
    if (i->ifa_addr->sa_family == AF_INET) {
      e.family = kv_ifaddr::IPv4;
      e.address = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
      if ((i->ifa_flags & IFF_BROADCAST) && i->ifa_broadaddr) {
        e.broadcast = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_broadaddr)->sin_addr.s_addr);
      }
    } else if (i->ifa_addr->sa_family == AF_PACKET) {
      e.family = kv_ifaddr::Link;
      const auto* ll = reinterpret_cast<const sockaddr_ll*>(i->ifa_addr);
      size_t n = std::min<size_t>(ll->sll_halen, sizeof ll->sll_addr);
      e.link.assign(ll->sll_addr, ll->sll_addr + n);
    }
    list.push_back(std::move(e));
  }
  freeifaddrs(all);
  return list;
}

std::atomic<kv_ifaddr_source> source{&systemInterfaces};

}  // namespace

void kv_set_interface_source(kv_ifaddr_source s) noexcept { source.store(s ? s : &systemInterfaces); }

std::vector<kv_ifaddr> kv_list_interfaces() { return source.load()(); }

bool kv_pick_local_address(const std::vector<kv_ifaddr>& list, int32_t& address, int32_t& broadcast) {
  address = 0;
  broadcast = 0;
  for (const kv_ifaddr& e : list) {
    // A down interface or any loopback address (not only 127.0.0.1) cannot reach a peer.
    if (e.family != kv_ifaddr::IPv4 || !(e.flags & IFF_UP) || (e.flags & IFF_LOOPBACK)) continue;
    if ((e.address >> 24) == 127) continue;
    address = static_cast<int32_t>(e.address);
    if (e.flags & IFF_BROADCAST) broadcast = static_cast<int32_t>(e.broadcast);
    return true;
  }
  return false;
}

std::vector<uint8_t> kv_pick_hardware_address(const std::vector<kv_ifaddr>& list) {
  for (const kv_ifaddr& e : list) {
    // The loopback's all-zero address comes first on Linux; it identifies nothing.
    if (e.family != kv_ifaddr::Link || (e.flags & IFF_LOOPBACK) || e.link.size() < 6) continue;
    if (std::all_of(e.link.begin(), e.link.end(), [](uint8_t b) { return b == 0; })) continue;
    return e.link;
  }
  return {};
}
