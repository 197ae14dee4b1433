// The message of the runtime error an action raises, for comparing messages exactly.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

inline std::string raisedMessage(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "(nothing raised)";
}
