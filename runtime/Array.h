#pragma once
// Fixed-length, reference-counted arrays. Storage is owned (zero-filled, handles start null, in
// the same allocation as the array), adopted from a malloc block (freed with free) or borrowed
// (never freed). A length below 1 has no storage; a negative length makes an empty array.

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <new>
#include <type_traits>

#include "runtime/Arena.h"
#include "runtime/Object.h"

void kv_throw_index_out_of_bounds(int32_t index, int32_t length);

template <class T>
class Array : public lang_Object {
 public:
  static lang_Class* classObject() {
    static lang_Class c("Array", lang_Object::classObject());
    return &c;
  }
  lang_Class* getClass() const override { return classObject(); }

  enum class Storage : uint8_t { Owned, Adopted, Borrowed };

  // From the arena's memory when one is given and the array is small enough.
  static Ref<Array> make(int32_t length, kv_Arena* arena = nullptr) {
    const int32_t n = length > 0 ? length : 0;
    if (n == 0) return kv_Arena::make<Array>(arena, nullptr, 0, Storage::Owned);
    // One block, the elements after the array: half the allocations of two.
    constexpr size_t at = (sizeof(Array) + alignof(T) - 1) / alignof(T) * alignof(T);
    const size_t bytes = at + sizeof(T) * static_cast<size_t>(n);
    void* block = arena ? arena->allocate(bytes, alignof(Array) > alignof(T) ? alignof(Array) : alignof(T)) : nullptr;
    const bool fromArena = block != nullptr;
    if (!fromArena) block = ::operator new(bytes);
    T* elements = reinterpret_cast<T*>(static_cast<char*>(block) + at);
    std::uninitialized_value_construct_n(elements, n);
    Array* a = ::new (block) Array(elements, n, Storage::Owned);
    if (fromArena) a->markArenaMade();
    return kv_first_handle(a);
  }
  // Every array's memory, block or not, came from the global operator new.
  static void operator delete(void* p) noexcept { ::operator delete(p); }
  static Ref<Array> of(std::initializer_list<T> values) {
    Ref<Array> a = make(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (const T& v : values) a->data[i++] = v;
    return a;
  }
  // Takes over a block from malloc; it is freed with free.
  static Ref<Array> adopt(T* block, int32_t length)
    requires std::is_trivially_copyable_v<T>
  {
    return kv_first_handle(new Array(block, length > 0 ? length : 0, Storage::Adopted));
  }
  // Wraps storage that outlives the array (static data); never freed.
  static Ref<Array> borrow(T* data, int32_t length) {
    return kv_first_handle(new Array(data, length > 0 ? length : 0, Storage::Borrowed));
  }

  ~Array() override {
    if (storage == Storage::Owned) {
      if (data) std::destroy_n(data, length);
    } else if (storage == Storage::Adopted) {
      std::free(data);
    }
  }

  // Unchecked element access: the caller keeps the index in range.
  T& operator[](int32_t i) noexcept { return data[i]; }
  const T& operator[](int32_t i) const noexcept { return data[i]; }
  // Checked element access: throws lang_IndexOutOfBoundsException.
  T& at(int32_t i) {
    if (i < 0 || i >= length) kv_throw_index_out_of_bounds(i, length);
    return data[i];
  }
  T* begin() noexcept { return data; }
  T* end() noexcept { return data + length; }

  T* const data;
  const int32_t length;
  const Storage storage;

 private:
  friend class kv_Arena;
  Array(T* d, int32_t n, Storage s) noexcept : data(d), length(n), storage(s) {}

};

template <class T>
using ArrayRef = Ref<Array<T>>;
