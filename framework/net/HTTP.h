#pragma once
// An HTTP exchange carried out on the HTTP worker. The caller builds a request and an empty
// response, makes a kivo_HTTP for them, tags it, adds its listener and starts it:
//
//   kivo_HTTP__ref http = kivo_HTTP::create(request, new kivo_net_HTTPResponse());
//   http->setTag(KIND);
//   http->addListener(this);
//   http->start();
//
// Started exchanges are performed in the order they were started, one at a time in the whole
// program, by one worker thread that runs while any are waiting. Each finished exchange goes back
// to the main thread through the platform's post queue; the next frame step fires EVENT_DONE
// (status 200) or EVENT_FAILED (any other status, 0 when the transfer did not complete) to its
// listeners, with a null event object. Between start and the event, the request and response
// belong to the worker.

#include <atomic>

#include "framework/core/Lock.h"
#include "framework/core/Thread.h"
#include "framework/net/HTTPConnection.h"

KV_REF(kivo_HTTP);

class kivo_HTTP : public kivo_net_HTTPConnection {
  KV_CLASS(kivo_HTTP, kivo_net_HTTPConnection)

 public:
  static constexpr int32_t EVENT_FAILED = 1;
  static constexpr int32_t EVENT_CANCELLED = 2;  // never fired; listeners take it as a failure
  static constexpr int32_t EVENT_DONE = 3;

  static constexpr int32_t STATE_CREATED = 0;
  static constexpr int32_t STATE_STARTED = 1;      // waiting for or running on the worker
  static constexpr int32_t STATE_TRANSFERRED = 2;  // its completion is posted or done

  // Held by the worker for the whole of each transfer.
  static kivo_Lock* const transferLock;

  // Throws lang_IllegalArgumentException for a null request or response. Does not start.
  static kivo_HTTP__ref create(kivo_net_HTTPRequest* request, kivo_net_HTTPResponse* response);

  // Queues the exchange for the worker (main thread). Throws lang_IllegalStateException when it
  // was started before; the running exchange is not disturbed.
  void start() override;
  // The completion on the main thread, called by the post queue: fires the event once.
  void run() override;

  int32_t getState() const noexcept { return state.load(); }

  std::atomic<int32_t> state{STATE_CREATED};
  // The worker thread that carries the exchange; null before start and after completion.
  kivo_Thread__ref thread;

 private:
  class Worker;

  kivo_HTTP(kivo_net_HTTPRequest* request, kivo_net_HTTPResponse* response)
      : kivo_net_HTTPConnection(request, response) {}

  // On the worker: performs the transfer into the response.
  void transfer();
  // On the worker: marks the exchange transferred and hands it to the main thread.
  static void complete(kivo_HTTP__ref job);
  // The worker's loop: takes exchanges in order until none waits.
  static void drain();

  // The worker's reference, moved in before posting and dropped by the completion, so that the
  // last reference never goes on the worker.
  kivo_HTTP__ref handedOver;
};
