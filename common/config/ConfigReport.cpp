/*
 * Collects tab-indented entries and sends them together.
 */
#include "common/config/ConfigReport.h"

namespace Quor {

void ConfigReport::add(LogLevel level, std::string_view text) {
  text_.append(static_cast<size_t>(depth_), '\t');
  text_ += text;
  if (level < level_) level_ = level;
}

void ConfigReport::emit() const noexcept {
  // A warning or error is sent even when the settings did not change.
  if (level_ == LogLevel::Debug && noChanges_) return;
  if (!text_.empty()) SendLog(level_, text_);
}

}  // namespace Quor
