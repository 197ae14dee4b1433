// The one exception of the clay renderer: bad descriptions and failed writes, with a
// single-line message that names the file and line where there is one.
#pragma once

#include <stdexcept>
#include <string>

namespace clay {

class ClayError : public std::runtime_error {
 public:
  explicit ClayError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace clay
