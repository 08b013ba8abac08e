#pragma once
// The device's interface address and broadcast address (0 when there is no network), and the
// link rate the transports pace their resends by.

#include <cstdint>

#include "runtime/Object.h"

KV_REF(kivo_net_NetworkInfo);

class kivo_net_NetworkInfo : public lang_Object {
  KV_CLASS(kivo_net_NetworkInfo, lang_Object)

 public:
  // The one instance, made on first use, with address and broadcast refreshed on every call.
  static kivo_net_NetworkInfo__ref get();

  int32_t address = 0;
  int32_t broadcast = 0;
  int32_t rate = 64;
  int32_t secondRate = 64;  // kept alongside rate; nothing reads it
};
