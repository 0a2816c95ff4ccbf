// The account of one load or set of the configuration, logged as one message.
#pragma once

#include <string>
#include <string_view>

#include "common/logging/LogStream.h"

namespace Quor {

class ConfigReport {
 public:
  // Appends one entry (callers end it with "\n"), preceded by one tab per
  // indentation level. The report's level becomes the most severe one seen.
  void add(LogLevel level, std::string_view text);
  void indent() noexcept { ++depth_; }
  void outdent() noexcept {
    if (depth_ > 0) --depth_;
  }
  void setNoChanges() noexcept { noChanges_ = true; }

  LogLevel level() const noexcept { return level_; }
  const std::string& text() const noexcept { return text_; }
  int depth() const noexcept { return depth_; }
  void setDepth(int depth) noexcept { depth_ = depth; }

  // Sends the whole text as one log message at the report's level; a report
  // that found nothing but "No changes" stays silent. Never throws.
  void emit() const noexcept;

 private:
  std::string text_;
  LogLevel level_ = LogLevel::Debug;
  int depth_ = 0;
  bool noChanges_ = false;
};

}  // namespace Quor
