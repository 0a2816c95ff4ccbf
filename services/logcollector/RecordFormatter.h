// The collector's output: one readable line or one JSON object per record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/logcollector/LogRecordParser.h"

namespace QuorCollector {

class RecordFormatter {
 public:
  // "2024-05-01T10:20:30.123456Z Warning /path/to/app: text". Lines of a
  // multi-line text after the first are indented, so every record starts at
  // the beginning of a line.
  static std::string Readable(const ParsedLogRecord& record);
  // {"time":...,"micros":...,"level":...,"exe":...,"text":...}
  static std::string Json(const ParsedLogRecord& record);

  // "malformed record: <why>: <printable bytes>", or as JSON
  // {"error":"malformed record: <why>","raw":"<printable bytes>"}.
  static std::string Malformed(const std::string& why, std::string_view raw, bool json);

  // ISO-8601 UTC with microseconds: "1970-01-01T00:00:00.000001Z".
  static std::string IsoTime(uint64_t micros);
  // Printable ASCII as is, "\" doubled, every other byte as "\xNN"; long
  // inputs are cut after kPrintableLimit bytes and their size is added.
  static std::string Printable(std::string_view bytes);
  // The inside of a JSON string (no quotes). Invalid UTF-8 becomes U+FFFD.
  static std::string JsonString(std::string_view text);

  static constexpr size_t kPrintableLimit = 256;
};

}  // namespace QuorCollector
