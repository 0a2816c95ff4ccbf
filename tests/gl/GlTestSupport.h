// Helpers of the OpenGL backend's tests.
#pragma once

#include <functional>
#include <string>

namespace QuorTest {

// The text of what the action throws; "" when it throws nothing.
inline std::string ThrownText(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

}  // namespace QuorTest
