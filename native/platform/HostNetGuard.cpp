// The loopback guard: with KV_NET_GUARD set nothing may leave the machine.

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "native/platform/State.h"
#include "native/platform/host.h"

// Fails closed: a value that does not plainly say off (a typo, "enabled", "2") turns it on.
bool kvplat_net_guard() {
  std::string v = kvplat_setting("KV_NET_GUARD");
  std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return !(v.empty() || v == "0" || v == "false" || v == "no" || v == "off");
}

bool kvplat_ipv4_is_loopback(uint32_t address_host_order) { return (address_host_order >> 24) == 127; }

bool kvplat_host_is_loopback(const std::string& host) {
  std::string h = host;
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  std::transform(h.begin(), h.end(), h.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (!h.empty() && h.back() == '.') h.pop_back();
  if (h == "localhost") return true;
  // Only literal addresses in their standard form; a name would need a resolver.
  struct in_addr v4;
  if (inet_pton(AF_INET, h.c_str(), &v4) == 1) return kvplat_ipv4_is_loopback(ntohl(v4.s_addr));
  struct in6_addr v6;
  if (inet_pton(AF_INET6, h.c_str(), &v6) == 1) {
    if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
    if (IN6_IS_ADDR_V4MAPPED(&v6)) return v6.s6_addr[12] == 127;
  }
  return false;
}
