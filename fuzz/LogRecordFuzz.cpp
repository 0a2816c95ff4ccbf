// Any bytes a PUSH peer can send must parse or be reported, and print safely.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "services/logcollector/LogRecordParser.h"
#include "services/logcollector/RecordFormatter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view raw(reinterpret_cast<const char*>(data), size);
  auto outcome = QuorCollector::LogRecordParser::parse(raw);
  if (outcome.record) {
    (void)QuorCollector::RecordFormatter::Readable(*outcome.record);
    (void)QuorCollector::RecordFormatter::Json(*outcome.record);
  } else {
    (void)QuorCollector::RecordFormatter::Malformed(outcome.error, raw, false);
    (void)QuorCollector::RecordFormatter::Malformed(outcome.error, raw, true);
  }
  return 0;
}
