/*
 * Initialises native networking once, then rereads the interface addresses into the one shared
 * instance on each call.
 */
#include "framework/net/NetworkInfo.h"

#include "native/Udp.h"

kivo_net_NetworkInfo__ref kivo_net_NetworkInfo::get() {
  static const kivo_net_NetworkInfo__ref instance = [] {
    native_net_init();
    return kivo_net_NetworkInfo__ref(new kivo_net_NetworkInfo());
  }();
  native_net_interface_info(instance->address, instance->broadcast);
  return instance;
}
