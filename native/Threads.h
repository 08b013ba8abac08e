#pragma once
// Thread and lock natives over POSIX threads.

#include <cstdint>

#include "runtime/Object.h"

// A recursive mutex on the heap; the result is its address (the lock's int64 word).
int64_t native_mutex_create();
void native_mutex_lock(int64_t mutex);
void native_mutex_unlock(int64_t mutex);
// Frees a mutex made by native_mutex_create; 0 is ignored.
void native_mutex_destroy(int64_t mutex);

// Starts a detached thread that calls runnable->run() once and ends. The thread keeps a
// reference to the runnable until run returns. Returns 0 or pthread_create's error code.
int native_thread_start(lang_Object* runnable);
// The body of a started thread: runs the object; an exception of the model that escapes run is
// printed and ends the thread, never the process.
void native_thread_body(lang_Object* runnable);
void native_thread_noop(lang_Object* object);

// Threads started and not yet finished (test mode waits on it between frames).
int32_t native_threads_in_flight();
// Blocks until no started thread is running, or the timeout passes; true when none runs.
bool native_threads_wait_idle(int32_t timeout_ms);
