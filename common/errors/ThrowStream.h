// The builder of every error the module raises: text appended with <<, then
// raise() throws std::runtime_error carrying exactly that text.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "common/errors/TextAppend.h"

namespace Quor {

class ThrowStream {
 public:
  explicit ThrowStream(std::string_view first = {}) : text_(first) {}

  template <class T>
  ThrowStream& operator<<(const T& value) {
    AppendText(text_, value);
    return *this;
  }

  [[noreturn]] void raise() {
    std::string text = std::move(text_);
    throw std::runtime_error(text);
  }

 private:
  std::string text_;
};

}  // namespace Quor
