#pragma once
// A base for listeners of HTTP exchanges: the completion events of kivo_HTTP become onSuccess
// (status 200) and onFailure (anything else).

#include "framework/core/EventSource.h"
#include "framework/net/HTTPConnection.h"

KV_REF(kivo_net_HTTPListener);

class kivo_net_HTTPListener : public kivo_EventSource {
  KV_CLASS(kivo_net_HTTPListener, kivo_EventSource)

 public:
  // Event 3 calls onSuccess, events 1 and 2 onFailure, with the source connection; events from
  // other sources are ignored.
  void handleEvent(int32_t type, lang_Object* source, lang_Object* event) override;

  virtual void onFailure(kivo_net_HTTPConnection* connection) = 0;
  virtual void onSuccess(kivo_net_HTTPConnection* connection) = 0;
};
