#pragma once
// An IPv4 address (host order: a.b.c.d is a*2^24 + b*2^16 + c*2^8 + d) and a port, with its
// text form "a.b.c.d:port" and its 8-byte wire form (short 4, the address bytes most
// significant first, short port).

#include <cstdint>

#include "framework/net/Message.h"
#include "runtime/String.h"

KV_REF(kivo_net_UDPAddress);

// The system headers define these names as macros; the class keeps its own constants.
#pragma push_macro("INADDR_ANY")
#pragma push_macro("INADDR_LOOPBACK")
#pragma push_macro("INADDR_BROADCAST")
#undef INADDR_ANY
#undef INADDR_LOOPBACK
#undef INADDR_BROADCAST

class kivo_net_UDPAddress : public lang_Object {
  KV_CLASS(kivo_net_UDPAddress, lang_Object)

 public:
  static constexpr int32_t INADDR_ANY = 0;
  static constexpr int32_t INADDR_LOOPBACK = 0x7F000001;
  static constexpr int32_t INADDR_BROADCAST = static_cast<int32_t>(0xFFFFFFFFu);

  kivo_net_UDPAddress() noexcept = default;
  kivo_net_UDPAddress(int32_t address, int32_t port) noexcept : address(address), port(port) {}

  void set(int32_t a, int32_t p) noexcept {
    address = a;
    port = p;
  }
  void copyFrom(const kivo_net_UDPAddress* other) noexcept { set(other->address, other->port); }

  static lang_String__ref format(const kivo_net_UDPAddress* a);
  // The dotted address (no port): the first four numbers become the address bytes, most
  // significant first; further numbers are ignored. Throws lang_NumberFormatException for a
  // token that is not a number from 0 to 255.
  static int32_t parse(lang_String* text);

  void write(kivo_net_Message* m) const;
  void read(kivo_net_Message* m);

  bool equals(lang_Object* other) override;
  int32_t hashCode() override { return address * 31 + port; }
  lang_String__ref toString() override { return format(this); }

  int32_t address = 0;
  int32_t port = 0;
};

#pragma pop_macro("INADDR_BROADCAST")
#pragma pop_macro("INADDR_LOOPBACK")
#pragma pop_macro("INADDR_ANY")
