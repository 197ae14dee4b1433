// The pool of deferred releases, drained by the director at the end of every frame.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Ref;

class AutoreleasePool {
 public:
  static AutoreleasePool& getInstance();

  void addObject(Ref* object);
  // Releases every object added so far; objects autoreleased while draining wait for the next one.
  void clear();
  bool contains(const Ref* object) const;
  size_t size() const { return objects.size(); }

 private:
  std::vector<Ref*> objects;
};

}  // namespace engine
