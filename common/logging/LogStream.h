// The logging front end that every part of the module writes through. It
// depends on nothing but the text rules; the sink behind SendLog (the socket
// to the collector, the console, the side files) lives in SendLog.cpp above
// the socket layer, so the socket layer can log too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/errors/TextAppend.h"

namespace Quor {

enum class LogLevel : uint64_t { Error = 0, Warning = 1, Debug = 2, Perf = 3, Research = 4 };

// The one entry point: never throws and never blocks on the network.
void SendLog(LogLevel level, const std::string& text) noexcept;

// A message builder: sends its text on destruction unless the text is empty.
class LogStream {
 public:
  LogStream(LogLevel level, std::string_view first = {}) : level_(level), text_(first) {}
  LogStream(const LogStream&) = delete;
  LogStream& operator=(const LogStream&) = delete;
  ~LogStream() {
    if (!text_.empty()) SendLog(level_, text_);
  }

  template <class T>
  LogStream& operator<<(const T& value) {
    try {
      AppendText(text_, value);
    } catch (...) {
      // A value that cannot be printed must not take the caller down.
    }
    return *this;
  }

 private:
  LogLevel level_;
  std::string text_;
};

}  // namespace Quor
