#include "framework/net/HTTP.h"

#include <deque>

#include "framework/core/Platform.h"
#include "native/Http.h"
#include "runtime/IllegalArgumentException.h"
#include "runtime/IllegalStateException.h"

// Never freed: a worker may still be finishing while the program exits.
kivo_Lock* const kivo_HTTP::transferLock = [] {
  auto* lock = new kivo_Lock();
  lock->retain();
  return lock;
}();

namespace {

const lang_String__ref NO_WORKER_THREAD = lang_String::literal(u"no worker thread");

// The exchanges waiting for the worker, in start order, and the worker while one runs.
struct WorkQueue {
  kivo_Lock__ref lock = new kivo_Lock();
  std::deque<kivo_HTTP__ref> waiting;
  kivo_Thread__ref worker;
};

WorkQueue& workQueue() {
  static WorkQueue* q = new WorkQueue();  // never freed, like the transfer lock
  return *q;
}

}  // namespace

class kivo_HTTP::Worker : public lang_Object {
 public:
  void run() override { kivo_HTTP::drain(); }
};

kivo_HTTP__ref kivo_HTTP::create(kivo_net_HTTPRequest* request, kivo_net_HTTPResponse* response) {
  // Held first, so that a new object passed beside a null one is freed by the throw.
  kivo_net_HTTPRequest__ref keepRequest(request);
  kivo_net_HTTPResponse__ref keepResponse(response);
  if (!request || !response) kv_throw<lang_IllegalArgumentException>(std::string_view("request and response"));
  return new kivo_HTTP(request, response);
}

void kivo_HTTP::start() {
  int32_t expected = STATE_CREATED;
  if (!state.compare_exchange_strong(expected, STATE_STARTED)) kv_throw<lang_IllegalStateException>();
  native_http_init();  // here, on the main thread, before any worker exists
  WorkQueue& q = workQueue();
  kivo_Thread__ref spawn;
  {
    kivo_LockGuard g(q.lock.get());
    q.waiting.push_back(this);
    if (!q.worker) {
      q.worker = new kivo_Thread(new Worker());
      spawn = q.worker;
    }
    thread = q.worker;
  }
  if (spawn && spawn->start() != 0) {
    // No thread to be had: everything waiting fails, through the main thread as usual.
    std::deque<kivo_HTTP__ref> failed;
    {
      kivo_LockGuard g(q.lock.get());
      failed.swap(q.waiting);
      q.worker = nullptr;
    }
    for (kivo_HTTP__ref& job : failed) {
      job->response->reset();
      job->response->setError(NO_WORKER_THREAD.get());
      complete(std::move(job));
    }
  }
}

void kivo_HTTP::drain() {
  WorkQueue& q = workQueue();
  for (;;) {
    kivo_HTTP__ref job;
    {
      kivo_LockGuard g(q.lock.get());
      if (q.waiting.empty()) {
        q.worker = nullptr;
        return;
      }
      job = std::move(q.waiting.front());
      q.waiting.pop_front();
    }
    {
      kivo_LockGuard g(transferLock);
      job->transfer();
    }
    complete(std::move(job));
  }
}

void kivo_HTTP::transfer() {
  lang_String__ref url = request->getUrl();
  lang_String__ref agent = request->getUserAgent();
  ArrayRef<int8_t> body = request->getBody();
  native_http_request r{url.get(), request->getMethod() != kivo_net_HTTPRequest::METHOD_GET, agent.get(), body.get(),
                        request->getMaxResponseBytes()};
  native_http_reply reply;
  response->reset();
  native_http_perform(r, reply);
  response->setStatus(reply.status);
  response->setContentType(reply.contentType.get());
  response->setData(reply.body.get());
  if (!reply.error.empty()) response->setError(lang_String::fromUtf8(reply.error).get());
}

void kivo_HTTP::complete(kivo_HTTP__ref job) {
  kivo_HTTP* raw = job.get();
  raw->state.store(STATE_TRANSFERRED);
  raw->handedOver = std::move(job);
  kivo_Platform::post(raw);  // the post queue's lock orders these writes before the completion
}

void kivo_HTTP::run() {
  if (state.load() != STATE_TRANSFERRED || !handedOver) return;
  kivo_HTTP__ref self = std::move(handedOver);
  struct ReleaseThread {
    kivo_HTTP* http;
    ~ReleaseThread() { http->thread = nullptr; }
  } release{this};
  fireEvent(response->getStatus() == 200 ? EVENT_DONE : EVENT_FAILED, nullptr);
}
