/*
 * Counts references from the creator's initial one; autorelease leaves the count unchanged and
 * passes that reference to the pool.
 */
#include "engine/core/ref.h"

#include <cassert>

#include "engine/core/autorelease_pool.h"

namespace engine {

void Ref::retain() {
  assert(referenceCount > 0);
  ++referenceCount;
}

void Ref::release() {
  assert(referenceCount > 0);
  if (--referenceCount == 0) delete this;
}

Ref* Ref::autorelease() {
  AutoreleasePool::getInstance().addObject(this);
  return this;
}

}  // namespace engine
