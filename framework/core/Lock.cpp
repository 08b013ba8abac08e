/*
 * Ties a native mutex to a reference-counted object: created with it, destroyed with it.
 */
#include "framework/core/Lock.h"

#include "native/Threads.h"

kivo_Lock::kivo_Lock() : mutex(native_mutex_create()) {}

kivo_Lock::~kivo_Lock() { native_mutex_destroy(mutex); }

void kivo_Lock::lock() { native_mutex_lock(mutex); }

void kivo_Lock::unlock() { native_mutex_unlock(mutex); }
