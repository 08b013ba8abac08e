// Network availability: the script's override, then KV_NET_AVAILABLE, then (outside the loopback
// guard) whether any interface but loopback is up.

#include <ifaddrs.h>
#include <net/if.h>

#include <string>

#include "native/platform/State.h"
#include "native/platform/host.h"
#include "native/platform/netstatus.h"

namespace {

// A negative value means no override; 1 forces available and 0 unavailable.
int netOverride = -1;

bool anyInterfaceUp() {
  struct ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool up = false;
  for (struct ifaddrs* i = list; i && !up; i = i->ifa_next) {
    // An entry may carry no address, and its family could not be read below.
    if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK)) continue;
    if (!(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_RUNNING)) continue;
    up = i->ifa_addr->sa_family == AF_INET || i->ifa_addr->sa_family == AF_INET6;
  }
  // The loop ends through its condition, not a return, so the list is freed on every path.
  freeifaddrs(list);
  return up;
}

}  // namespace

namespace kvplat {

void netAvailableOverride(int value) { netOverride = value; }

}  // namespace kvplat

int netstatus_get_availability(bool* available) {
  if (!available) return NETSTATUS_FAILURE;
  // KV_NET_AVAILABLE means available only as exactly "1"; other non-empty text means unavailable.
  // Under the guard the answer is true without looking at the interfaces.
  if (netOverride >= 0) {
    *available = netOverride == 1;
  } else if (std::string v = kvplat_setting("KV_NET_AVAILABLE"); !v.empty()) {
    *available = v == "1";
  } else {
    *available = kvplat_net_guard() || anyInterfaceUp();
  }
  return NETSTATUS_SUCCESS;
}
