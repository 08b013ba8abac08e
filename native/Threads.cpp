#include "native/Threads.h"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "runtime/Runtime.h"

int64_t native_mutex_create() {
  auto* m = static_cast<pthread_mutex_t*>(std::calloc(1, sizeof(pthread_mutex_t)));
  if (!m) return 0;
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(m, &attr);
  pthread_mutexattr_destroy(&attr);
  return static_cast<int64_t>(reinterpret_cast<intptr_t>(m));
}

void native_mutex_lock(int64_t mutex) {
  if (mutex) pthread_mutex_lock(reinterpret_cast<pthread_mutex_t*>(static_cast<intptr_t>(mutex)));
}

void native_mutex_unlock(int64_t mutex) {
  if (mutex) pthread_mutex_unlock(reinterpret_cast<pthread_mutex_t*>(static_cast<intptr_t>(mutex)));
}

void native_mutex_destroy(int64_t mutex) {
  if (!mutex) return;
  auto* m = reinterpret_cast<pthread_mutex_t*>(static_cast<intptr_t>(mutex));
  pthread_mutex_destroy(m);
  std::free(m);
}

namespace {

// Never destroyed: a detached thread may still be ending while the program exits.
std::mutex& flight_mutex = *new std::mutex();
std::condition_variable& flight_idle = *new std::condition_variable();
int32_t in_flight = 0;

void flight_end() {
  std::lock_guard<std::mutex> g(flight_mutex);
  if (--in_flight == 0) flight_idle.notify_all();
}

void* thread_entry(void* arg) {
  auto* runnable = static_cast<lang_Object*>(arg);
  native_thread_body(runnable);
  if (runnable) runnable->release();  // the reference native_thread_start took
  flight_end();
  return nullptr;  // returning, not pthread_exit: no forced unwind through the run code
}

}  // namespace

int native_thread_start(lang_Object* runnable) {
  if (runnable) runnable->retain();
  {
    std::lock_guard<std::mutex> g(flight_mutex);
    ++in_flight;
  }
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // Detached: the threads are never joined, and a joinable one would keep its stack.
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t t;
  int rc = pthread_create(&t, &attr, thread_entry, runnable);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    if (runnable) runnable->release();
    flight_end();
  }
  return rc;
}

void native_thread_body(lang_Object* runnable) {
  if (!runnable) return;
  try {
    runnable->run();
  } catch (lang_Throwable* e) {
    lang_Throwable__ref guard(e);
    std::printf("%s\n", guard->toString()->toUtf8().c_str());
    std::fflush(stdout);
  }
}

void native_thread_noop(lang_Object*) {}

int32_t native_threads_in_flight() {
  std::lock_guard<std::mutex> g(flight_mutex);
  return in_flight;
}

bool native_threads_wait_idle(int32_t timeout_ms) {
  std::unique_lock<std::mutex> g(flight_mutex);
  return flight_idle.wait_for(g, std::chrono::milliseconds(timeout_ms), [] { return in_flight == 0; });
}
