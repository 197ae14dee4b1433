// An owning smart pointer for Ref objects: retains what it holds, releases on reset.
//
// Taking a raw pointer is spelled out, so that an object changing hands is visible where it
// happens: RefPtr<T>(p) (or `ref = p`) shares an object someone else holds, such as a factory's
// autoreleased one, and adds a reference; RefPtr<T>::adopt(new T) takes over the reference a
// `new` object starts with, with no release to remember.
#pragma once

#include <cstddef>
#include <utility>

#include "engine/core/ref.h"

namespace engine {

template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(std::nullptr_t) {}
  explicit RefPtr(T* p) : ptr(p) {
    if (ptr) ptr->retain();
  }
  static RefPtr adopt(T* p) {
    RefPtr owner;
    owner.ptr = p;
    return owner;
  }
  RefPtr(const RefPtr& other) : RefPtr(other.ptr) {}
  RefPtr(RefPtr&& other) noexcept : ptr(std::exchange(other.ptr, nullptr)) {}
  template <class U>
  RefPtr(const RefPtr<U>& other) : RefPtr(other.get()) {}
  ~RefPtr() { reset(); }

  RefPtr& operator=(const RefPtr& other) {
    RefPtr(other).swap(*this);
    return *this;
  }
  RefPtr& operator=(RefPtr&& other) noexcept {
    RefPtr(std::move(other)).swap(*this);
    return *this;
  }
  RefPtr& operator=(T* p) {
    RefPtr(p).swap(*this);
    return *this;
  }

  void reset() {
    if (T* old = std::exchange(ptr, nullptr)) old->release();
  }
  void swap(RefPtr& other) noexcept { std::swap(ptr, other.ptr); }

  T* get() const { return ptr; }
  T* operator->() const { return ptr; }
  T& operator*() const { return *ptr; }
  explicit operator bool() const { return ptr != nullptr; }
  operator T*() const { return ptr; }

 private:
  T* ptr = nullptr;
};

}  // namespace engine
