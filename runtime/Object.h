#pragma once
// Root of the object model: a virtual destructor, an atomic reference count and a native-peer
// word. Objects live on the heap and are reached through handles (Ref<T>).

#include <atomic>
#include <cstdint>

#include "runtime/Ref.h"

class lang_Class;
KV_REF(lang_Object);
KV_REF(lang_String);

// Called when an object whose native-peer word is set loses its last reference; it receives the
// peer together with the reference the word held.
using kv_dispose_callback = void (*)(lang_Object* peer);
void kv_set_dispose_callback(kv_dispose_callback callback) noexcept;
kv_dispose_callback kv_get_dispose_callback() noexcept;
// The callback in force before platform initialisation installs its own: releases the peer.
void kv_release_peer(lang_Object* peer) noexcept;

class lang_Object {
 public:
  lang_Object() noexcept = default;
  lang_Object(const lang_Object&) = delete;
  lang_Object& operator=(const lang_Object&) = delete;
  virtual ~lang_Object();

  // Frees platform resources (GL buffers, AL sources); empty by default.
  virtual void dispose();
  virtual lang_Class* getClass() const;
  // Identity by default.
  virtual int32_t hashCode();
  virtual bool equals(lang_Object* other);
  // "<class>@<hash in hex>" by default.
  virtual lang_String__ref toString();
  // Listener callback of the event model; empty by default.
  virtual void handleEvent(int32_t type, lang_Object* source, lang_Object* event);
  // Called by a thread's entry and by the main thread's post queue; empty by default.
  virtual void run();

  static lang_Class* classObject();

  void retain() noexcept { count_.fetch_add(1, std::memory_order_relaxed); }
  // The same for an object no other thread can reach yet (made by this thread and not handed
  // on): no locked instruction. Handing it on later goes through whatever synchronises the hand-over.
  void retainUnshared() noexcept { count_.store(count_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }
  void release() noexcept;
  int32_t referenceCount() const noexcept { return count_.load(std::memory_order_relaxed); }

  // The native-peer word holds its own reference to the peer (null when none).
  lang_Object* nativePeer() const noexcept { return peer_.load(std::memory_order_acquire); }
  void setNativePeer(lang_Object* peer) noexcept;

  int32_t identityHash() const noexcept;

  // Set by kv_Arena on an object it made: the last release gives the memory back to the arena.
  void markArenaMade() noexcept { arenaMade_ = true; }

 private:
  std::atomic<int32_t> count_{0};
  bool arenaMade_ = false;
  std::atomic<lang_Object*> peer_{nullptr};
};

// The first handle of an object just made (kv_first_handle(new X(...))), taken without a locked
// instruction: nothing else can see the object yet.
template <class T>
Ref<T> kv_first_handle(T* made) noexcept {
  made->retainUnshared();
  return Ref<T>::adopt(made);
}

#include "runtime/Class.h"
