// The one error type of the baker: a single-line message that names what failed and why.
// Stages throw it; the baker prints it prefixed with the product and carries on with the rest.
#pragma once

#include <stdexcept>
#include <string>

namespace bake {

class BakeError : public std::runtime_error {
 public:
  explicit BakeError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace bake
