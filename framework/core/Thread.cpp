/*
 * Starting hands native_thread_start only the target, not this object.
 */
#include "framework/core/Thread.h"

#include "native/Threads.h"

int32_t kivo_Thread::start() { return native_thread_start(target.get()); }
