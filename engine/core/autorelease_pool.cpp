/*
 * Queues raw pointers, each owed one release per time it was added.
 */
#include "engine/core/autorelease_pool.h"

#include <algorithm>

#include "engine/core/ref.h"

namespace engine {

AutoreleasePool& AutoreleasePool::getInstance() {
  static AutoreleasePool pool;
  return pool;
}

void AutoreleasePool::addObject(Ref* object) {
  objects.push_back(object);
}

void AutoreleasePool::clear() {
  std::vector<Ref*> draining;
  // Swapped out first: a release may add objects, and growing the looped vector would invalidate
  // its iterators.
  draining.swap(objects);
  for (Ref* object : draining)
    object->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
  return std::find(objects.begin(), objects.end(), object) != objects.end();
}

}  // namespace engine
