#pragma once
// What a caller asks a transport for: the transports copy these fields into their messages and
// never read meaning into them. code and subcode travel as one byte each.

#include <cstdint>

#include "runtime/Object.h"

KV_REF(kivo_net_MatchRequest);

class kivo_net_MatchRequest : public lang_Object {
  KV_CLASS(kivo_net_MatchRequest, lang_Object)

 public:
  int32_t code = 0;
  int32_t subcode = 0;
  int32_t matchValue = 0;
  int32_t param1 = 0;
  int32_t param2 = 0;
};
