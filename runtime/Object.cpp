#include "runtime/Object.h"

#include <cstdio>

#include "runtime/Arena.h"
#include "runtime/String.h"

namespace {
std::atomic<kv_dispose_callback> disposeCallback{&kv_release_peer};
}

void kv_set_dispose_callback(kv_dispose_callback callback) noexcept {
  disposeCallback.store(callback ? callback : &kv_release_peer, std::memory_order_release);
}

kv_dispose_callback kv_get_dispose_callback() noexcept {
  return disposeCallback.load(std::memory_order_acquire);
}

void kv_release_peer(lang_Object* peer) noexcept {
  if (peer) peer->release();
}

lang_Object::~lang_Object() = default;

void lang_Object::release() noexcept {
  // The only handle left is the caller's: no other thread holds one to change the count or the
  // peer word, so neither needs a locked instruction. The acquire load orders this thread after
  // every other thread's release of its handle.
  if (count_.load(std::memory_order_acquire) == 1) {
    count_.store(0, std::memory_order_relaxed);
  } else if (count_.fetch_sub(1, std::memory_order_acq_rel) != 1) {
    return;
  }
  if (lang_Object* peer = peer_.load(std::memory_order_acquire)) {
    peer_.store(nullptr, std::memory_order_relaxed);
    kv_get_dispose_callback()(peer);
  }
  if (arenaMade_) {
    this->~lang_Object();
    kv_Arena::free(this);
    return;
  }
  delete this;
}

void lang_Object::setNativePeer(lang_Object* peer) noexcept {
  if (peer) peer->retain();
  if (lang_Object* old = peer_.exchange(peer, std::memory_order_acq_rel)) old->release();
}

void lang_Object::dispose() {}

lang_Class* lang_Object::getClass() const { return classObject(); }

lang_Class* lang_Object::classObject() {
  static lang_Class c("lang_Object", nullptr);
  return &c;
}

int32_t lang_Object::identityHash() const noexcept {
  return static_cast<int32_t>(reinterpret_cast<uintptr_t>(this));
}

int32_t lang_Object::hashCode() { return identityHash(); }

bool lang_Object::equals(lang_Object* other) { return other == this; }

lang_String__ref lang_Object::toString() {
  char buf[160];
  std::snprintf(buf, sizeof buf, "%s@%x", getClass()->name(), static_cast<unsigned>(hashCode()));
  return lang_String::fromLatin1(buf);
}

void lang_Object::handleEvent(int32_t, lang_Object*, lang_Object*) {}

void lang_Object::run() {}
