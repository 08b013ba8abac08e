#include "framework/net/GlobalTransportConstants.h"

#include "native/Udp.h"

const lang_String__ref kivo_net_GlobalTransportConstants::SEPARATOR = lang_String::literal(u"|");

lang_String__ref kivo_net_GlobalTransportConstants::serverAddress() {
  return lang_String::fromUtf8(native_net_match_server("127.0.0.1"));
}
