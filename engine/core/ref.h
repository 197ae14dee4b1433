// Reference counting for every engine object, with a deferred release through the
// autorelease pool. Factories return objects already autoreleased: whoever keeps one
// attaches it to the scene graph or retains it in the same frame.
#pragma once

#include <utility>

namespace engine {

class Ref {
 public:
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;

  void retain();
  // Deletes the object when the count reaches zero.
  void release();
  // Hands one reference to the current autorelease pool, released at the end of the frame.
  Ref* autorelease();
  unsigned getReferenceCount() const { return referenceCount; }
  virtual ~Ref() = default;

 protected:
  Ref() = default;

 private:
  unsigned referenceCount = 1;
};

// new T(args...) handed to the autorelease pool: the usual body of a create().
template <class T, class... Args>
T* newAutoreleased(Args&&... args) {
  T* object = new T(std::forward<Args>(args)...);
  object->autorelease();
  return object;
}

// The tail of a create() whose init can fail: autoreleases on success, deletes otherwise.
template <class T>
T* autoreleaseIf(T* object, bool initialised) {
  if (!initialised) {
    delete object;
    return nullptr;
  }
  object->autorelease();
  return object;
}

}  // namespace engine
