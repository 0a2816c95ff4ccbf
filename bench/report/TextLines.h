// The lines of a text, without their line ends, one at a time: what both the
// goal table and the frame chart read (a benchmark's output, a timeline).
#pragma once

#include <string_view>

namespace QuorBenchReport {

class TextLines {
 public:
  explicit TextLines(std::string_view text) : text_(text) {}
  // The next line into `line`; false after the last.
  bool next(std::string_view& line) {
    if (start_ >= text_.size()) return false;
    size_t end = text_.find('\n', start_);
    if (end == std::string_view::npos) end = text_.size();
    line = text_.substr(start_, end - start_);
    start_ = end + 1;
    return true;
  }

 private:
  std::string_view text_;
  size_t start_ = 0;
};

}  // namespace QuorBenchReport
