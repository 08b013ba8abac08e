#pragma once
// The global transport's fixed values: where the match server is and how the client text is
// joined.

#include <cstdint>

#include "runtime/String.h"

class kivo_net_GlobalTransportConstants {
 public:
  kivo_net_GlobalTransportConstants() = delete;

  static constexpr int32_t SERVER_PORT = 35499;
  // The server's dotted IPv4 address: the KV_MATCH_SERVER setting, else loopback.
  static lang_String__ref serverAddress();
  // Joins the parts of the client text.
  static const lang_String__ref SEPARATOR;
};
