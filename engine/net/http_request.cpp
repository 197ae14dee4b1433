/*
 * Creates requests and works out cancellation; hasOwner is needed because a weak_ptr never set
 * also counts as expired.
 */
#include "engine/net/http_request.h"

namespace engine {

HttpRequest* HttpRequest::create() {
  return newAutoreleased<HttpRequest>();
}

void HttpRequest::setOwner(std::weak_ptr<const void> value) {
  owner = std::move(value);
  hasOwner = true;
}

bool HttpRequest::isCancelled() const {
  return cancelled || (hasOwner && owner.expired());
}

}  // namespace engine
