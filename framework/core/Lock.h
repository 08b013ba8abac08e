#pragma once
// A recursive lock: the thread that holds it may lock it again and unlocks it as many times.

#include "framework/core/Base.h"

KV_REF(kivo_Lock);

class kivo_Lock : public kivo_Base {
  KV_CLASS(kivo_Lock, kivo_Base)

 public:
  kivo_Lock();
  ~kivo_Lock() override;

  void lock();
  void unlock();

  int64_t mutex = 0;  // address of the native mutex
};

// Holds a kivo_Lock for a scope.
class kivo_LockGuard {
 public:
  explicit kivo_LockGuard(kivo_Lock* lock) : lock_(lock) { lock_->lock(); }
  ~kivo_LockGuard() { lock_->unlock(); }
  kivo_LockGuard(const kivo_LockGuard&) = delete;
  kivo_LockGuard& operator=(const kivo_LockGuard&) = delete;

 private:
  kivo_Lock* lock_;
};
