#pragma once
// Intrusive handle to a reference-counted object of the object model.
// A new object has count 0; the first handle that takes it makes it 1.

#include <cstddef>
#include <type_traits>
#include <utility>

template <class T>
class Ref {
 public:
  using element_type = T;

  constexpr Ref() noexcept = default;
  constexpr Ref(std::nullptr_t) noexcept {}
  Ref(T* p) noexcept : p_(p) {
    if (p_) p_->retain();
  }
  Ref(const Ref& o) noexcept : Ref(o.p_) {}
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& o) noexcept : Ref(o.get()) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(Ref<U>&& o) noexcept : p_(o.detach()) {}

  ~Ref() {
    if (p_) p_->release();
  }

  Ref& operator=(const Ref& o) noexcept {
    reset(o.p_);
    return *this;
  }
  Ref& operator=(Ref&& o) noexcept {
    if (this != &o) {
      T* old = std::exchange(p_, std::exchange(o.p_, nullptr));
      if (old) old->release();
    }
    return *this;
  }
  Ref& operator=(T* p) noexcept {
    reset(p);
    return *this;
  }
  Ref& operator=(std::nullptr_t) noexcept {
    reset();
    return *this;
  }

  // Takes the new object before letting go of the old one: the old object's destructor may
  // reach this handle again, and self-assignment must keep the object alive.
  void reset(T* p = nullptr) noexcept {
    if (p) p->retain();
    T* old = std::exchange(p_, p);
    if (old) old->release();
  }

  // Takes over a reference the caller already holds (no count change).
  [[nodiscard]] static Ref adopt(T* p) noexcept {
    Ref r;
    r.p_ = p;
    return r;
  }

  // Gives up the pointer without releasing it; the caller now owns that reference.
  [[nodiscard]] T* detach() noexcept { return std::exchange(p_, nullptr); }

  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  T& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }

  template <class U>
  bool operator==(const Ref<U>& o) const noexcept {
    return p_ == o.get();
  }
  bool operator==(std::nullptr_t) const noexcept { return p_ == nullptr; }
  template <class U>
  bool operator==(U* o) const noexcept {
    return p_ == o;
  }

 private:
  T* p_ = nullptr;
};

// Checked downcast: null when the object is not a U.
template <class U, class T>
Ref<U> kv_cast(const Ref<T>& r) noexcept {
  return Ref<U>(dynamic_cast<U*>(r.get()));
}
template <class U, class T>
Ref<U> kv_cast(T* p) noexcept {
  return Ref<U>(dynamic_cast<U*>(p));
}

// Declares class X and its handle type X__ref.
#define KV_REF(X) \
  class X;        \
  using X##__ref = Ref<X>
