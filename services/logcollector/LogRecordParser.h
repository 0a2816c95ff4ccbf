// Reads one log record of the wire format (common/logging/LogRecord.h) back
// into its fields, or says precisely why it cannot.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace QuorCollector {

struct ParsedLogRecord {
  char levelLetter = 'D';  // E, W, D, P or R; a record without "_l" is Debug
  std::string exePath;     // unescaped
  uint64_t micros = 0;     // since 1970-01-01 00:00 UTC
  std::string text;
};

struct ParseOutcome {
  std::optional<ParsedLogRecord> record;
  std::string error;  // why the record is malformed, when there is no record
};

class LogRecordParser {
 public:
  // Never throws for any input.
  static ParseOutcome parse(std::string_view raw);

  // The word printed for a level letter ("Error", "Warning", ...).
  static std::string_view LevelWord(char letter);
};

}  // namespace QuorCollector
