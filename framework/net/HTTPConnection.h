#pragma once
// One HTTP exchange as an event source: the request, the response it fills, and a tag the caller
// uses to tell its own exchanges apart. Listeners hear the outcome on the main thread.

#include "framework/core/EventSource.h"
#include "framework/net/HTTPRequest.h"
#include "framework/net/HTTPResponse.h"

KV_REF(kivo_net_HTTPConnection);

class kivo_net_HTTPConnection : public kivo_EventSource {
  KV_CLASS(kivo_net_HTTPConnection, kivo_EventSource)

 public:
  kivo_net_HTTPConnection(kivo_net_HTTPRequest* request, kivo_net_HTTPResponse* response)
      : request(request), response(response) {}

  void setTag(int32_t t) noexcept { tag = t; }
  int32_t getTag() const noexcept { return tag; }
  kivo_net_HTTPRequest__ref getRequest() const { return request; }
  kivo_net_HTTPResponse__ref getResponse() const { return response; }

  // Starts the exchange; its outcome arrives later as an event.
  virtual void start() = 0;

  int32_t tag = 0;
  kivo_net_HTTPRequest__ref request;
  kivo_net_HTTPResponse__ref response;
};
